// The wedge sheet: tiles kept pixel for pixel in grid order under their
// labels, built from a manifest and PNG files on disk as a gather does.

#include <gtest/gtest.h>

#include "host/output/png_file.h"
#include "host/wedge/text_file_writing.h"
#include "host/wedge/tile_reading.h"
#include "host/wedge/wedge_gather.h"
#include "host/wedge/wedge_manifest.h"
#include "host/wedge/wedge_sheet.h"
#include "tests/support/temp_dir.h"

namespace {

// A tile of its own colour, with a mark in one corner so a flip shows.
Image tile(int width, int height, std::uint8_t shade)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = shade;
            // Green and blue hold the pixel's own column and row, so a tile shifted, cropped or
            // scaled on the sheet differs even where its shade is flat.
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = static_cast<std::uint8_t>(y);
            p[3] = 255;
        }
    }
    // The callers that compare pixels use shades from 0 to 150, so 255 in the bottom right corner
    // stands out from the rest of the tile.
    image.pixel(width - 1, height - 1)[0] = 255;
    return image;
}

// Compares all four channels exactly, with no tolerance. The cell is the top left pixel of the
// picture itself; the label lies above it and is not compared.
bool sameTile(const Image& sheet, const Image& picture, WedgeCell at)
{
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            for (int k = 0; k < 4; ++k) {
                if (sheet.pixel(at.x + x, at.y + y)[k] != picture.pixel(x, y)[k]) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The label's ink in the strip above a tile, as one string of 0s and 1s.
std::string ink(const Image& sheet, WedgeCell at, int width, int strip)
{
    std::string marks;
    // Covers the strip rows that end just above the picture: with a strip of 20, from at.y - 20 to
    // at.y - 1. Row by row, so equal strings mean the same ink in the same places.
    for (int y = at.y - strip; y < at.y; ++y) {
        for (int x = at.x; x < at.x + width; ++x) {
            marks += sheet.pixel(x, y)[0] == 235 ? '1' : '0';
        }
    }
    return marks;
}

TEST(WedgeSheet, KeepsEachTileWholeInGridOrderUnderItsOwnLabel)
{
    std::vector<WedgeTile> tiles;
    for (int k = 0; k < 5; ++k) {
        // Only the first label line changes with k; the second is the same on every tile, so
        // labels can differ only through the delay.
        tiles.push_back({tile(64, 30, static_cast<std::uint8_t>(20 * k)), {"delay=" + std::to_string(k), "cease=1"}});
    }
    Image sheet;
    std::string error;
    ASSERT_TRUE(composeWedgeSheet(tiles, 3, &sheet, &error)) << error;
    std::vector<std::string> labels;
    for (int k = 0; k < 5; ++k) {
        // The last argument matches the label lines each tile carries: two here, one in the gather
        // test below. A wrong count would look for the pictures at the wrong height.
        const WedgeCell at = wedgeTilePlace(k, 3, 64, 30, 2);
        EXPECT_TRUE(sameTile(sheet, tiles[static_cast<std::size_t>(k)].picture, at)) << "tile " << k;
        labels.push_back(ink(sheet, at, 64, 20));
        EXPECT_NE(labels.back().find('1'), std::string::npos) << "tile " << k << " has no label";
    }
    // Each later label is compared with the first only, which is enough to catch one label
    // repeated under every tile.
    for (int k = 1; k < 5; ++k) {
        EXPECT_NE(labels[static_cast<std::size_t>(k)], labels[0]) << "tile " << k << " has the first one's label";
    }
    // Five tiles in three columns make two rows. Tile 2 ends the first row and so gives the right
    // edge, tile 3 starts the second and gives the bottom; 4 more pixels follow each.
    EXPECT_EQ(sheet.width, wedgeTilePlace(2, 3, 64, 30, 2).x + 64 + 4);
    EXPECT_EQ(sheet.height, wedgeTilePlace(3, 3, 64, 30, 2).y + 30 + 4);
}

TEST(WedgeSheet, RefusesTilesOfDifferentSizesAndASheetTooLarge)
{
    Image sheet;
    std::string error;
    // One row of difference is enough to be refused, and the message gives both sizes.
    EXPECT_FALSE(composeWedgeSheet({{tile(40, 30, 0), {"a=1"}}, {tile(40, 31, 0), {"a=2"}}}, 2, &sheet, &error));
    EXPECT_NE(error.find("40x30 and 40x31"), std::string::npos) << error;
    // The pictures alone come to 1000 * 320 * 240 = 76.8 million pixels, laid out as 40 columns by
    // 25 rows, before any label is added.
    std::vector<WedgeTile> many(1000, WedgeTile{tile(320, 240, 0), {"a=1"}});
    EXPECT_FALSE(composeWedgeSheet(many, 40, &sheet, &error));
    EXPECT_NE(error.find("million"), std::string::npos) << error;
}

TEST(WedgeGather, BuildsTheSheetFromTheManifestsTilesAndNamesTheMissingOnes)
{
    ScopedTempDir dir;
    WedgeManifest manifest;
    manifest.columns = 2;
    std::vector<Image> pictures;
    for (int k = 0; k < 4; ++k) {
        pictures.push_back(tile(24, 16, static_cast<std::uint8_t>(50 * k)));
        const std::string path = dir.file("a=" + std::to_string(k) + ".png");
        std::string error;
        ASSERT_TRUE(writePng(path, pictures.back(), &error)) << error;
        manifest.tiles.push_back({path, {"a=" + std::to_string(k)}});
    }
    std::string error;
    // The gather is given only the folder, so the manifest has to be at the path manifestPath
    // makes from it.
    ASSERT_TRUE(writeTextFile(manifestPath(dir.path()), manifestText(manifest), &error)) << error;
    ASSERT_TRUE(gatherWedge(dir.path(), dir.file("sheet.png"), &error)) << error;
    Image sheet;
    ASSERT_TRUE(readTile(dir.file("sheet.png"), &sheet, &error)) << error;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(sameTile(sheet, pictures[static_cast<std::size_t>(k)], wedgeTilePlace(k, 2, 24, 16, 1))) << k;
    }

    // The manifest still lists all four tiles, so the gather has to notice by itself that two
    // files are gone.
    ASSERT_EQ(std::remove(dir.file("a=1.png").c_str()), 0);
    ASSERT_EQ(std::remove(dir.file("a=3.png").c_str()), 0);
    EXPECT_FALSE(gatherWedge(dir.path(), dir.file("again.png"), &error));
    EXPECT_NE(error.find("2 of 4 tiles"), std::string::npos) << error;
    EXPECT_NE(error.find(dir.file("a=1.png")), std::string::npos) << error;
    EXPECT_NE(error.find(dir.file("a=3.png")), std::string::npos) << error;
    // A new name is used because sheet.png is already there from the first gather; a refused
    // gather must leave no output file.
    EXPECT_FALSE(fileExists(dir.file("again.png")));
}

TEST(WedgeManifest, ReadsBackWhatIsWrittenAndRefusesOtherFiles)
{
    ScopedTempDir dir;
    WedgeManifest manifest;
    manifest.columns = 3;
    // The space inside "unit force=2" must survive the round trip as part of one label line, and a
    // tile with no label lines must stay a tile.
    manifest.tiles = {{"/a/x.png", {"delay=1", "unit force=2"}}, {"/a/y.png", {}}};
    std::string error;
    ASSERT_TRUE(writeTextFile(manifestPath(dir.path()), manifestText(manifest), &error)) << error;
    WedgeManifest read;
    ASSERT_TRUE(readWedgeManifest(manifestPath(dir.path()), &read, &error)) << error;
    EXPECT_EQ(read.columns, 3);
    ASSERT_EQ(read.tiles.size(), 2u);
    EXPECT_EQ(read.tiles[0].path, "/a/x.png");
    EXPECT_EQ(read.tiles[0].lines, manifest.tiles[0].lines);
    EXPECT_TRUE(read.tiles[1].lines.empty());

    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", "not a wedge's manifest"},
        {"a wedge\n", "not a wedge's manifest"},
        {"modeler-host wedge\ncolumns 0\ntile /x.png\n", "wedge.txt:2: wants columns N"},
        {"modeler-host wedge\ncolumns 2\nfile /x.png\n", "wedge.txt:3: wants columns N, frames ... or tile"},
        {"modeler-host wedge\nframes 5 4 0.1 2 0\ntile /x\n", "wedge.txt:2: wants frames FIRST LAST"},
        {"modeler-host wedge\ncolumns 2\n", "no tile"},
    };
    for (const Case& c : cases) {
        writeTextFile(manifestPath(dir.path()), c.text, &error);
        EXPECT_FALSE(readWedgeManifest(manifestPath(dir.path()), &read, &error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The folder does not exist, so this fails on opening the file and not on its contents, with a
    // message of its own.
    EXPECT_FALSE(readWedgeManifest(dir.file("none/wedge.txt"), &read, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace

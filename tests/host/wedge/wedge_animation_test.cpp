// The animated wedge sheet from frame files on disk: every session frame of
// the range composed anew, each tile showing its own variation's frame, into
// a GIF (with --gif-every's schedule) or a video.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/output/png_file.h"
#include "host/wedge/tile_reading.h"
#include "host/wedge/wedge_animation.h"
#include "host/wedge/wedge_gather.h"
#include "host/wedge/wedge_sheet.h"
#include "tests/host/support/gif_reader.h"
#include "tests/host/support/video_reading.h"
#include "tests/support/temp_dir.h"

namespace {

// The size of each tile's frame; the tests pass it to wedgeTilePlace to find a tile within the
// sheet.
constexpr int kWidth = 32, kHeight = 24;

// Tile `tile` at frame `frame`: one flat colour, unlike every other's.
std::uint8_t shade(int tile, long long frame) { return static_cast<std::uint8_t>(40 * tile + 10 * frame); }

// Red carries the value and green its complement, so a pixel identifies its tile and frame in two
// channels that move in opposite directions. The highest shade used is 100, for tile 1 at frame 6,
// so nothing wraps.
Image flat(std::uint8_t value)
{
    Image image(kWidth, kHeight);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = value;
        image.rgba[i + 1] = static_cast<std::uint8_t>(255 - value);
        image.rgba[i + 2] = 90;
        image.rgba[i + 3] = 255;
    }
    return image;
}

// Two variations' frame folders, frames 3 to 6, and their manifest.
WedgeManifest framesOnDisk(const ScopedTempDir& dir)
{
    WedgeManifest manifest;
    manifest.columns = 2;
    // Frames 3 to 6, both included, at 0.05 seconds each; the GIF test reads that back as a delay
    // of 5 hundredths.
    manifest.frames = {3, 6, 0.05, 1, 0};
    for (int tile = 0; tile < 2; ++tile) {
        const std::string folder = dir.file("v" + std::to_string(tile));
        mkdir(folder.c_str(), 0755);
        for (long long frame = 3; frame <= 6; ++frame) {
            std::string error;
            // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
            // returns a value. A failed write is reported and the test goes on.
            EXPECT_TRUE(writePng(tileFramePath(folder, frame), flat(shade(tile, frame)), &error)) << error;
        }
        manifest.tiles.push_back({folder, {"v=" + std::to_string(tile)}});
    }
    return manifest;
}

TEST(WedgeAnimation, AGifShowsEachFramesTilesInTurn)
{
    ScopedTempDir dir;
    const WedgeManifest manifest = framesOnDisk(dir);
    std::string error;
    ASSERT_TRUE(writeWedgeSheet(manifest, dir.file("sheet.gif"), &error)) << error;
    GifFrames gif;
    ASSERT_TRUE(readGif(dir.file("sheet.gif"), &gif, &error)) << error;
    ASSERT_EQ(gif.frames.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(gif.delaysCs[static_cast<std::size_t>(k)], 5) << k;
        for (int tile = 0; tile < 2; ++tile) {
            // Gives the tile's corner in the sheet; sampling five pixels in from it lands within
            // the tile's own picture.
            const WedgeCell at = wedgeTilePlace(tile, 2, kWidth, kHeight, 1);
            const std::uint8_t* p = gif.frames[static_cast<std::size_t>(k)].pixel(at.x + 5, at.y + 5);
            // Output frame k shows session frame 3 + k. For k = 2 and tile 1 the shade is 40 + 50
            // = 90, so red is 90 and green 165. A frame reused from the step before would be 10
            // off.
            EXPECT_EQ(p[0], shade(tile, 3 + k)) << "frame " << k << ", tile " << tile;
            EXPECT_EQ(p[1], 255 - shade(tile, 3 + k)) << "frame " << k << ", tile " << tile;
        }
    }
}

TEST(WedgeAnimation, AVideoHasAFramePerSessionFrameAndAPngTheLast)
{
    ScopedTempDir dir;
    const WedgeManifest manifest = framesOnDisk(dir);
    std::string error;
    ASSERT_TRUE(writeWedgeSheet(manifest, dir.file("sheet.mp4"), &error)) << error;
    VideoContents video;
    ASSERT_TRUE(readVideo(dir.file("sheet.mp4"), &video, &error)) << error;
    // One video frame for each of the session frames 3, 4, 5 and 6.
    EXPECT_EQ(video.frames.size(), 4u);
    EXPECT_EQ(video.codec, "h264");

    // The picture sheet of an animated wedge is its last frame.
    ASSERT_TRUE(writeWedgeSheet(manifest, dir.file("sheet.png"), &error)) << error;
    Image sheet;
    ASSERT_TRUE(readTile(dir.file("sheet.png"), &sheet, &error)) << error;
    for (int tile = 0; tile < 2; ++tile) {
        const WedgeCell at = wedgeTilePlace(tile, 2, kWidth, kHeight, 1);
        // Frame 6 gives 60 for tile 0 and 100 for tile 1.
        EXPECT_EQ(sheet.pixel(at.x + 5, at.y + 5)[0], shade(tile, 6)) << "tile " << tile;
    }
}

TEST(WedgeAnimation, AMissingFrameIsNamedAndLeavesNoSheet)
{
    ScopedTempDir dir;
    const WedgeManifest manifest = framesOnDisk(dir);
    // Frame 5 lies inside the range and only the second tile loses it, so the first frames can
    // still be composed before the gap is met. Even so, no partly written GIF may remain.
    ASSERT_EQ(std::remove(tileFramePath(dir.file("v1"), 5).c_str()), 0);
    std::string error;
    EXPECT_FALSE(writeWedgeSheet(manifest, dir.file("sheet.gif"), &error));
    EXPECT_NE(error.find(tileFramePath(dir.file("v1"), 5)), std::string::npos) << error;
    EXPECT_FALSE(fileExists(dir.file("sheet.gif")));

    WedgeManifest stills = manifest;
    // The tile folders still hold their frames, but the manifest now has a default frame range.
    // The refusal therefore comes from the manifest, not from what is on disk.
    stills.frames = WedgeFrames();
    EXPECT_FALSE(writeWedgeSheet(stills, dir.file("sheet.webm"), &error));
    EXPECT_NE(error.find("no frames for an animated sheet"), std::string::npos) << error;
}

}  // namespace

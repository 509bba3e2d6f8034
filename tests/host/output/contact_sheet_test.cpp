/*
 * Checks the sheet that gathers frames of a run into one picture: which frames it picks, where
 * each shrunk frame lands, how its pixels are averaged and how it is labelled. The tests build a
 * ContactSheet from a frame count, a cell limit, a column count, the frame size and a shrink
 * factor, feed it flat frames with add() and then read pixels of sheet() at the places cell()
 * gives. Labels are checked by readText, which turns pixels back into characters using the same
 * font.
 */
#include "host/output/contact_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "host/output/bitmap_font.h"

namespace {

// Green is the complement of red, so a test that checks both channels also notices channels that
// were swapped or mixed.
Image frameOfShade(int width, int height, std::uint8_t shade)
{
    Image image(width, height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = shade;
        image.rgba[i + 1] = static_cast<std::uint8_t>(255 - shade);
        image.rgba[i + 2] = 0;
        image.rgba[i + 3] = 255;
    }
    return image;
}

TEST(ContactSheet, PicksEvenlySpacedFramesFirstAndLastIncluded)
{
    const ContactSheet sheet(100, 12, 4, 64, 48, 2);
    ASSERT_EQ(sheet.frames().size(), 12u);
    EXPECT_EQ(sheet.frames().front(), 0);
    EXPECT_EQ(sheet.frames().back(), 99);
    EXPECT_EQ(sheet.frames()[1], 9);  // 99 / 11 = 9
    EXPECT_TRUE(sheet.wants(9));
    EXPECT_FALSE(sheet.wants(10));
    // Twelve cells are asked for but there are only three frames, so each frame is picked once and
    // none is repeated.
    const ContactSheet few(3, 12, 4, 64, 48, 2);
    EXPECT_EQ(few.frames(), (std::vector<long long>{0, 1, 2})) << "no more cells than frames";
}

// --frames: the sheet spreads over the frames kept, numbered as in the run.
TEST(ContactSheet, PicksFromTheFramesOfARangeOnly)
{
    // The last argument is the index of the first frame kept. The 100 frames run from 40 to 139,
    // and the middle pick is 99 / 2 = 49.5, rounded up to 50, hence 90.
    const ContactSheet range(100, 3, 4, 64, 48, 2, 40);
    EXPECT_EQ(range.frames(), (std::vector<long long>{40, 90, 139}));
    EXPECT_FALSE(range.wants(0));
    // With a single frame the first and the last are the same one, so there is no spacing to work
    // out.
    const ContactSheet one(1, 12, 4, 64, 48, 2, 7);
    EXPECT_EQ(one.frames(), (std::vector<long long>{7}));
}

TEST(ContactSheet, PlacesEachShrunkFrameInItsCellInRowOrder)
{
    // Frames of 40 x 20 shrunk by 2 make 20 x 10 cells; five of them in three columns need two
    // rows and leave one cell over.
    ContactSheet sheet(5, 5, 3, 40, 20, 2);
    for (long long i = 0; i < 5; ++i) {
        sheet.add(i, frameOfShade(40, 20, static_cast<std::uint8_t>(40 * i + 10)), 0.5 * i);
    }
    const Image& picture = sheet.sheet();
    const int gap = ContactSheet::kGap;
    // A gap stands before each column and each row, and one more closes the right and bottom
    // edges.
    EXPECT_EQ(picture.width, gap + 3 * (20 + gap));
    EXPECT_EQ(picture.height, gap + 2 * (10 + gap));
    for (int slot = 0; slot < 5; ++slot) {
        const ContactSheet::Cell c = sheet.cell(slot);
        EXPECT_EQ(c.x, gap + (slot % 3) * (20 + gap));
        EXPECT_EQ(c.y, gap + (slot / 3) * (10 + gap));
        const std::uint8_t* middle = picture.pixel(c.x + c.width / 2, c.y + c.height / 2);
        EXPECT_EQ(middle[0], 40 * slot + 10) << "cell " << slot;
        EXPECT_EQ(middle[1], 255 - (40 * slot + 10)) << "cell " << slot;
    }
    // The sixth cell of the grid is unused and stays the background.
    const std::uint8_t* empty = picture.pixel(gap + 2 * (20 + gap) + 10, gap + (10 + gap) + 5);
    // The frames have the shades 10, 50, 90, 130 and 170, so a red of 40 cannot come from any of
    // them.
    EXPECT_EQ(empty[0], 40);
}

TEST(ContactSheet, AveragesTheShrunkBlocks)
{
    // The whole 2 x 2 frame becomes one pixel, (0 + 100 + 200 + 100) / 4 = 100. Copying the top
    // left pixel instead of averaging would give 0.
    ContactSheet sheet(1, 1, 1, 2, 2, 2);
    Image checker(2, 2);
    const std::uint8_t values[4] = {0, 100, 200, 100};
    for (int i = 0; i < 4; ++i) {
        checker.rgba[i * 4] = values[i];
        checker.rgba[i * 4 + 3] = 255;
    }
    sheet.add(0, checker, 0);
    const ContactSheet::Cell c = sheet.cell(0);
    EXPECT_EQ(sheet.sheet().pixel(c.x, c.y)[0], 100);
}

// Reads the text at (x, y) back by matching each glyph cell against the font.
std::string readText(const Image& picture, int x, int y, int scale, int length)
{
    static const std::string kKnown = "0123456789.#=st: ";
    std::string text;
    for (int k = 0; k < length; ++k) {
        char found = '?';
        for (const char c : kKnown) {
            const auto& rows = *bitmap_font::glyph(c);
            bool same = true;
            for (int row = 0; same && row < bitmap_font::kGlyphHeight; ++row) {
                for (int column = 0; same && column < bitmap_font::kGlyphWidth; ++column) {
                    // One pixel per dot is sampled, its top left corner. Anything over 128 in red
                    // counts as ink, so the picture under the label has to be darker than that.
                    const bool ink = picture.pixel(x + (k * bitmap_font::kAdvance + column) * scale,
                                                   y + row * scale)[0] > 128;
                    // The highest of the glyph's bits is its leftmost column, so column 0 is
                    // reached by shifting right by kGlyphWidth - 1.
                    same = ink == ((rows[row] >> (bitmap_font::kGlyphWidth - 1 - column) & 1) == 1);
                }
            }
            if (same) {
                found = c;
                break;
            }
        }
        text += found;
    }
    return text;
}

TEST(ContactSheet, LabelsEachCellWithItsFrameNumberAndTime)
{
    // The picks are 0, 772 / 2 = 386 and 772, which gives labels with frame numbers of one and
    // three digits.
    ContactSheet sheet(773, 3, 3, 640, 480, 2);  // 320 x 240 cells: labels at twice the font's size
    const std::vector<double> times = {0, 3.5, 11.75};
    for (int slot = 0; slot < 3; ++slot) {
        sheet.add(sheet.frames()[slot], frameOfShade(640, 480, 30), times[slot]);
    }
    EXPECT_EQ(sheet.labelScale(), 2);
    const std::vector<std::string> expected = {"#0 t=0.000s", "#386 t=3.500s", "#772 t=11.750s"};
    for (int slot = 0; slot < 3; ++slot) {
        const ContactSheet::Cell c = sheet.cell(slot);
        EXPECT_EQ(readText(sheet.sheet(), c.x + 4, c.y + 4, 2, static_cast<int>(expected[slot].size())), expected[slot])
            << "cell " << slot;
        // The picture itself is untouched outside the label's plate.
        const ContactSheet::Cell plate = sheet.labelPlate(slot, expected[slot]);
        // One pixel past the plate's right edge, then one below its bottom edge, must still show
        // the frame's own shade of 30.
        EXPECT_EQ(sheet.sheet().pixel(c.x + plate.width + 1, c.y + 1)[0], 30);
        EXPECT_EQ(sheet.sheet().pixel(c.x + 1, c.y + plate.height + 1)[0], 30);
    }
}

}  // namespace

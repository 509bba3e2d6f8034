/*
 * Writes small GIFs with GifWriter and reads them back to check colours, delays, changed areas and
 * errors. Each writing test follows the same order: open() with the picture size, addFrame() for
 * each picture with its duration in seconds, then close() before the file is read. Two readers are
 * used: readGif gives whole pictures to compare with the originals, while giflib itself, held in a
 * DecodedGif, shows what is stored for each frame, such as its delay and the rectangle it covers.
 */
#include "host/output/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/host/support/gif_reader.h"
#include "tests/support/temp_dir.h"

namespace {

Image filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    return image;
}

// Owns the giflib handle and closes it when the scope ends, which also covers an ASSERT that
// leaves the test early. The handle stays null if opening failed, and then nothing is closed.
struct DecodedGif {
    GifFileType* gif = nullptr;
    ~DecodedGif()
    {
        int error = 0;
        if (gif != nullptr) {
            DGifCloseFile(gif, &error);
        }
    }
};

TEST(GifWriter, WritesEveryFrameWithItsColoursAndCarriesDelayRounding)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    auto writer = GifWriter::open(dir.file("a.gif"), 32, 24, &error);
    ASSERT_NE(writer, nullptr) << error;
    Image picture = filled(32, 24, 200, 40, 180);
    // The left half a second colour.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = 60;
            p[1] = 200;
            p[2] = 220;
        }
    }
    // At 1/60 s the running sum in hundredths is 1.67, 3.33, 5, 6.67, 8.33 and 10, which rounds to
    // 2, 3, 5, 7, 8 and 10. The delays are the differences: 2, 1, 2, 2, 1, 2. Rounding each frame
    // by itself would give six times 2, or 12 instead of 10.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(writer->addFrame(picture, 1.0 / 60.0, &error)) << error;
    }
    // The refused frame must leave the writer usable: close() still succeeds afterwards and the
    // file holds just the six good frames.
    EXPECT_FALSE(writer->addFrame(filled(8, 8, 0, 0, 0), 0.1, &error)) << "frame of the wrong size";
    ASSERT_TRUE(writer->close(&error)) << error;

    DecodedGif decoded;
    int code = 0;
    decoded.gif = DGifOpenFileName(dir.file("a.gif").c_str(), &code);
    ASSERT_NE(decoded.gif, nullptr) << GifErrorString(code);
    // DGifOpenFileName reads only the header; the images and their extension blocks are in
    // SavedImages once DGifSlurp has run.
    ASSERT_EQ(DGifSlurp(decoded.gif), GIF_OK);
    ASSERT_EQ(decoded.gif->ImageCount, 6);
    int totalCs = 0;
    for (int i = 0; i < decoded.gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, i, &control), GIF_OK);
        totalCs += control.DelayTime;
        EXPECT_GE(control.DelayTime, 1);
        EXPECT_LE(control.DelayTime, 2);
    }
    EXPECT_EQ(totalCs, 10) << "six 1/60 s frames last 0.1 s in all";

    const SavedImage& frame = decoded.gif->SavedImages[0];  // later ones repeat it: one pixel each
    // A frame's own colour map takes precedence over the one shared by the whole file, which may
    // be absent.
    const ColorMapObject* map = frame.ImageDesc.ColorMap != nullptr ? frame.ImageDesc.ColorMap : decoded.gif->SColorMap;
    ASSERT_NE(map, nullptr);
    // RasterBits holds palette indices, not colours. Stepping by 32 per row is right only because
    // the first frame covers the full width of the picture.
    const auto colourAt = [&](int x, int y) { return map->Colors[frame.RasterBits[y * 32 + x]]; };
    const GifColorType right = colourAt(30, 12);
    const GifColorType left = colourAt(2, 2);
    EXPECT_EQ(right.Red, 200);
    EXPECT_EQ(right.Green, 40);
    EXPECT_EQ(right.Blue, 180);
    EXPECT_EQ(left.Red, 60);
    EXPECT_EQ(left.Green, 200);
    EXPECT_EQ(left.Blue, 220);
}

// Gives the largest difference in red, green or blue over the rectangle from (x0, y0) up to but
// not including (x1, y1); alpha is ignored. A negative x1 or y1 stands for the picture's right or
// bottom edge, so the defaults compare everything. Both pictures must cover the rectangle.
int largestChannelError(const Image& a, const Image& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1)
{
    x1 = x1 < 0 ? a.width : x1;
    y1 = y1 < 0 ? a.height : y1;
    int worst = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c])));
            }
        }
    }
    return worst;
}

// Up to 256 colours, a frame comes back exactly, white included; a frame
// that changes only in part writes only that part, and still reads back whole.
TEST(GifWriter, FramesOfAtMost256ColoursComeBackExactlyAndOnlyTheirChangedPartIsWritten)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    Image first = filled(40, 30, 255, 255, 255);
    for (int k = 0; k < 250; ++k) {  // 250 shades in a strip, the rest white
        // The strip fills rows 0 to 5 and the first ten pixels of row 6.
        std::uint8_t* p = first.pixel(k % 40, k / 40);
        // Red alone makes the 250 shades distinct. Blue wraps around in the cast, for example 37 *
        // 7 = 259 becomes 3, which does no harm. With white that makes 251 colours.
        p[0] = static_cast<std::uint8_t>(k);
        p[1] = static_cast<std::uint8_t>(255 - k);
        p[2] = static_cast<std::uint8_t>(k * 7);
    }
    Image second = first;
    for (int y = 20; y < 24; ++y) {
        for (int x = 10; x < 15; ++x) {
            // The 5 x 4 block lies in the white area and adds one colour, (255, 9, 255), so the
            // second picture has 252 and still fits a palette of 256.
            second.pixel(x, y)[1] = 9;
        }
    }
    auto writer = GifWriter::open(dir.file("a.gif"), 40, 30, &error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->addFrame(first, 0.1, &error)) << error;
    ASSERT_TRUE(writer->addFrame(second, 0.1, &error)) << error;
    ASSERT_TRUE(writer->addFrame(second, 0.1, &error)) << error;  // unchanged
    ASSERT_TRUE(writer->close(&error)) << error;

    GifFrames read;
    ASSERT_TRUE(readGif(dir.file("a.gif"), &read, &error)) << error;
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(largestChannelError(read.frames[0], first), 0);
    EXPECT_EQ(largestChannelError(read.frames[1], second), 0);
    EXPECT_EQ(largestChannelError(read.frames[2], second), 0);

    // The file is opened again with giflib because the whole pictures from readGif do not tell how
    // small a patch was stored.
    DecodedGif decoded;
    int code = 0;
    decoded.gif = DGifOpenFileName(dir.file("a.gif").c_str(), &code);
    ASSERT_NE(decoded.gif, nullptr) << GifErrorString(code);
    ASSERT_EQ(DGifSlurp(decoded.gif), GIF_OK);
    const GifImageDesc& patch = decoded.gif->SavedImages[1].ImageDesc;
    EXPECT_EQ(patch.Left, 10);
    EXPECT_EQ(patch.Top, 20);
    EXPECT_EQ(patch.Width, 5);
    EXPECT_EQ(patch.Height, 4);
    // A frame with no change still has to exist to carry its delay, so it is stored as a single
    // pixel.
    EXPECT_EQ(decoded.gif->SavedImages[2].ImageDesc.Width * decoded.gif->SavedImages[2].ImageDesc.Height, 1);
}

// More colours than fit: the flat areas stay exact (no bands, white stays
// 255) and only the many-coloured part is approximated and dithered.
TEST(GifWriter, BeyondThePaletteOnlyTheManyColouredPartIsApproximated)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    std::string error;
    Image picture = filled(64, 64, 255, 255, 255);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            if (y < 16) {
                p[0] = 77, p[1] = 200, p[2] = 230;  // a flat face
            } else {
                // A smooth ramp of 1536 colours.
                p[0] = static_cast<std::uint8_t>(x * 8);
                p[1] = static_cast<std::uint8_t>((y - 16) * 5);
                p[2] = static_cast<std::uint8_t>(128 + x);
            }
        }
    }
    auto writer = GifWriter::open(dir.file("a.gif"), 64, 64, &error);
    ASSERT_NE(writer, nullptr) << error;
    ASSERT_TRUE(writer->addFrame(picture, 0.1, &error)) << error;
    ASSERT_TRUE(writer->close(&error)) << error;
    GifFrames read;
    ASSERT_TRUE(readGif(dir.file("a.gif"), &read, &error)) << error;
    ASSERT_EQ(read.frames.size(), 1u);
    EXPECT_EQ(largestChannelError(read.frames[0], picture, 32, 0, 64, 64), 0) << "the white half";
    EXPECT_EQ(largestChannelError(read.frames[0], picture, 0, 0, 32, 16), 0) << "the flat face";
    const int rampError = largestChannelError(read.frames[0], picture, 0, 16, 32, 64);
    EXPECT_GT(rampError, 0) << "1536 colours cannot all be exact";
    // A single pixel may be this far off because dithering trades accuracy at each pixel for the
    // right average around it, which the blocks below check.
    EXPECT_LE(rampError, 48);
    // Dithered, the ramp keeps its local shade: 4 x 4 blocks average out
    // close to the original.
    int worstBlock = 0;
    // The ramp starts at row 16 and is 32 wide, both multiples of 4, so no block takes in pixels
    // of the exact areas.
    for (int by = 16; by < 64; by += 4) {
        for (int bx = 0; bx < 32; bx += 4) {
            for (int c = 0; c < 3; ++c) {
                int shown = 0, wanted = 0;
                for (int y = by; y < by + 4; ++y) {
                    for (int x = bx; x < bx + 4; ++x) {
                        shown += read.frames[0].pixel(x, y)[c];
                        wanted += picture.pixel(x, y)[c];
                    }
                }
                // The sums cover 16 pixels, so dividing by 16 gives the error of the block's
                // average. The division drops the fraction: a difference of 143 counts as 8 and
                // still passes, 144 counts as 9 and fails.
                worstBlock = std::max(worstBlock, std::abs(shown - wanted) / 16);
            }
        }
    }
    EXPECT_LE(worstBlock, 8);
}

// A failed open() gives a null writer, and the message names the path that was asked for.
TEST(GifWriter, SaysWhenTheFileCannotBeCreated)
{
    std::string error;
    EXPECT_EQ(GifWriter::open("/nonexistent-dir/a.gif", 8, 8, &error), nullptr);
    EXPECT_NE(error.find("cannot create /nonexistent-dir/a.gif"), std::string::npos) << error;
}

}  // namespace

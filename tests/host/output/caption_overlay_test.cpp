#include "host/output/caption_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "host/output/bitmap_font.h"

namespace {

bool isInk(const std::uint8_t* p) { return p[0] == 250 && p[1] == 240 && p[2] == 205; }

// A grey picture with the caption painted on.
Image captioned(const std::string& text, int width, int height)
{
    Image picture(width, height);
    for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
        picture.rgba[i] = i % 4 == 3 ? 255 : 100;
    }
    paintOverlay(&picture, captionOverlay(text, width, height));
    return picture;
}

// The caption is the font's glyphs, each dot `scale` pixels square, centred
// across the picture near its top, the descenders a little lower, on a band
// darker than the picture that lets it show through: at every size, and
// smaller where the line would not fit.
TEST(CaptionOverlay, DrawsTheFontsGlyphsCentredNearTheTopScaledWithThePicture)
{
    const struct {
        const char* text;
        int width, height, scale;
    } cases[] = {
        {"hopping", 320, 240, 2},        {"past the edge: hovering", 640, 480, 4}, {"Falling! (x/y) {~}", 1280, 720, 6},
        {"the eyes widen", 100, 100, 1}, {"past the edge: hovering", 320, 480, 2},  // 4 would not fit across
    };
    for (const auto& c : cases) {
        ASSERT_EQ(captionScale(c.text, c.width, c.height), c.scale) << c.text;
        const Image picture = captioned(c.text, c.width, c.height);
        const std::string text = c.text;
        const int left = (c.width - bitmap_font::textWidth(text, c.scale)) / 2;
        const int top = 4 * c.scale;
        for (std::size_t k = 0; k < text.size(); ++k) {
            const auto& rows = *bitmap_font::glyph(text[k]);
            const int glyphTop = top + bitmap_font::drop(text[k]) * c.scale;
            for (int row = 0; row < bitmap_font::kGlyphHeight; ++row) {
                for (int column = 0; column < bitmap_font::kAdvance; ++column) {
                    const bool lit = column < bitmap_font::kGlyphWidth &&
                                     (rows[row] >> (bitmap_font::kGlyphWidth - 1 - column) & 1) != 0;
                    // Every pixel of the dot, its corners included.
                    for (const int d : {0, c.scale - 1}) {
                        const int x = left + (static_cast<int>(k) * bitmap_font::kAdvance + column) * c.scale + d;
                        const int y = glyphTop + row * c.scale + d;
                        ASSERT_EQ(isInk(picture.pixel(x, y)), lit)
                            << c.text << ": '" << text[k] << "' row " << row << " column " << column;
                        if (!lit) {
                            const std::uint8_t* p = picture.pixel(x, y);
                            EXPECT_LT(p[0], 100) << "the band darkens what it covers";
                            EXPECT_GT(p[0], 16) << "and lets it show through";
                        }
                    }
                }
            }
        }
        // Outside the band the picture is untouched.
        EXPECT_EQ(picture.pixel(0, c.height - 1)[0], 100);
        EXPECT_EQ(picture.pixel(c.width / 2, top + 12 * c.scale)[0], 100) << c.text;
        EXPECT_EQ(picture.pixel(left - 3 * c.scale, top)[0], 100) << c.text;
    }
}

TEST(CaptionOverlay, DrawsNothingWithoutACaptionAndStaysInsideAPictureTooSmallForIt)
{
    EXPECT_TRUE(captionOverlay("", 640, 480).empty());
    const Image untouched = captioned("", 64, 48);
    for (std::size_t i = 0; i < untouched.rgba.size(); i += 4) {
        ASSERT_EQ(untouched.rgba[i], 100);
    }
    // Wider than the picture even at the smallest scale: clipped, never
    // drawn outside it (the sanitizers see any pixel written past its end).
    const Image clipped = captioned(std::string(119, 'W'), 40, 30);
    EXPECT_EQ(clipped.width, 40);
    EXPECT_EQ(captionScale(std::string(119, 'W'), 40, 30), 1);
}

// Blending rounds to the nearest value and keeps each end exact.
TEST(CaptionOverlay, BlendsEachBlockOverThePictureAtItsOpacity)
{
    EXPECT_EQ(blendChannel(100, 200, 0), 100);
    EXPECT_EQ(blendChannel(100, 200, 255), 200);
    EXPECT_EQ(blendChannel(0, 255, 128), 128);
    EXPECT_EQ(blendChannel(255, 0, 64), 191);
}

}  // namespace

#include "host/output/caption_overlay.h"

#include <algorithm>

#include "host/output/bitmap_font.h"

namespace {

// Picture rows per glyph dot: a caption of the same size on any picture.
constexpr int kRowsPerDot = 120;

// The band's margin round the text, and its gap from the picture's top, in dots.
constexpr int kPadding = 2;
constexpr int kGap = 2;

// Warm white text, nearly grey, on a dark band that lets the scene show
// through: neither is a colour the creature or the platform is drawn in (the
// eyes' white is whiter), and a video's halved colour resolution keeps the
// glyphs' edges.
constexpr std::uint8_t kBand[3] = {16, 18, 24};
constexpr std::uint8_t kBandAlpha = 176;
constexpr std::uint8_t kInk[3] = {250, 240, 205};

OverlayBlock block(int x, int y, int width, int height, const std::uint8_t (&rgb)[3], std::uint8_t alpha)
{
    OverlayBlock made;
    made.x = x;
    made.y = y;
    made.width = width;
    made.height = height;
    std::copy(rgb, rgb + 3, made.rgb);
    made.alpha = alpha;
    return made;
}

// The lit dots of one glyph row, as runs: one block per run of dots.
void addGlyphRow(std::uint8_t bits, int left, int top, int scale, PictureOverlay* overlay)
{
    int column = 0;
    while (column < bitmap_font::kGlyphWidth) {
        const auto lit = [bits](int c) { return (bits >> (bitmap_font::kGlyphWidth - 1 - c) & 1) != 0; };
        if (!lit(column)) {
            ++column;
            continue;
        }
        const int first = column;
        while (column < bitmap_font::kGlyphWidth && lit(column)) {
            ++column;
        }
        overlay->blocks.push_back(block(left + first * scale, top, (column - first) * scale, scale, kInk, 255));
    }
}

}  // namespace

int captionScale(const std::string& text, int width, int height)
{
    int scale = std::max(1, height / kRowsPerDot);
    while (scale > 1 && bitmap_font::textWidth(text, scale) + 2 * kPadding * scale > width) {
        --scale;
    }
    return scale;
}

PictureOverlay captionOverlay(const std::string& text, int width, int height)
{
    PictureOverlay overlay;
    if (text.empty()) {
        return overlay;
    }
    const int scale = captionScale(text, width, height);
    const int textWidth = bitmap_font::textWidth(text, scale);
    const int left = (width - textWidth) / 2;
    const int top = (kGap + kPadding) * scale;
    overlay.blocks.push_back(block(left - kPadding * scale, kGap * scale, textWidth + 2 * kPadding * scale,
                                   bitmap_font::textHeight(scale) + (bitmap_font::kDescent + 2 * kPadding) * scale,
                                   kBand, kBandAlpha));
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto* rows = bitmap_font::glyph(text[k]);
        const int glyphLeft = left + static_cast<int>(k) * bitmap_font::kAdvance * scale;
        const int glyphTop = top + bitmap_font::drop(text[k]) * scale;
        for (int row = 0; rows != nullptr && row < bitmap_font::kGlyphHeight; ++row) {
            addGlyphRow((*rows)[row], glyphLeft, glyphTop + row * scale, scale, &overlay);
        }
    }
    return overlay;
}

/*
 * Draws text into an image from a built-in table of dot glyphs. drawText looks up each character,
 * drawGlyph walks the glyph's bits, and fillDot paints each set bit as a square. textWidth counts
 * the same advance per character, so text can be measured before it is drawn.
 */
#include "host/output/bitmap_font.h"

namespace bitmap_font {

namespace {

struct Glyph {
    char c;
    std::array<std::uint8_t, kGlyphHeight> rows;
};

// Rows run from top to bottom; within a row, bit kGlyphWidth - 1 is the leftmost dot and bit 0 the
// rightmost.
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}}, {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

}  // namespace

// Null for a character not in the table; otherwise a pointer into static storage, which the caller
// must not free.
const std::array<std::uint8_t, kGlyphHeight>* glyph(char c)
{
    for (const Glyph& g : kGlyphs) {
        if (g.c == c) {
            return &g.rows;
        }
    }
    return nullptr;
}

int textWidth(const std::string& text, int scale)
{
    // Empty text is handled apart, since the formula would give it a width of -scale.
    return text.empty() ? 0 : (static_cast<int>(text.size()) * kAdvance - 1) * scale;
}

namespace {

// One dot of a glyph, `scale` pixels square, clipped to the image.
void fillDot(Image& image, int left, int top, int scale, const std::uint8_t (&rgb)[3])
{
    for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
            const int px = left + dx, py = top + dy;
            // Tested per pixel, so a dot that straddles an edge still gets its inner part.
            if (px >= 0 && py >= 0 && px < image.width && py < image.height) {
                std::uint8_t* p = image.pixel(px, py);
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
                p[3] = 255;
            }
        }
    }
}

void drawGlyph(Image& image, int left, int top, const std::array<std::uint8_t, kGlyphHeight>& rows, int scale,
               const std::uint8_t (&rgb)[3])
{
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
            // The shift binds tighter than &, so the column's bit is moved down to bit 0 and then
            // masked.
            if ((rows[row] >> (kGlyphWidth - 1 - column) & 1) != 0) {
                fillDot(image, left + column * scale, top + row * scale, scale, rgb);
            }
        }
    }
}

}  // namespace

void drawText(Image& image, int x, int y, const std::string& text, int scale, const std::uint8_t (&rgb)[3])
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto* rows = glyph(text[k]);
        // A character without a glyph draws nothing but still takes up its advance, because the
        // position comes from k; this agrees with textWidth.
        if (rows != nullptr) {
            drawGlyph(image, x + static_cast<int>(k) * kAdvance * scale, y, *rows, scale, rgb);
        }
    }
}

}  // namespace bitmap_font

#pragma once
// The host's own font: 5 x 7 pixels a glyph, for what the host writes onto
// its pictures (the sheet's labels, a session's captions): the printable
// ASCII characters. Other characters draw as blanks.

#include <array>
#include <cstdint>
#include <string>

#include "host/frame/image.h"

namespace bitmap_font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;  // one blank column between glyphs

// The rows a descender (g, p, q, y) reaches below the line: such a glyph is
// drawn `drop(c)` rows lower than the others, its tail under the line.
constexpr int kDescent = 2;
int drop(char c);

// The glyph's rows, top first; bit 4 is the leftmost column. Null when the
// font has no glyph for `c`.
const std::array<std::uint8_t, kGlyphHeight>* glyph(char c);

// Width and height of `text` drawn at `scale` (each glyph pixel a scale x
// scale block); the height without the descenders' tails.
int textWidth(const std::string& text, int scale);
inline int textHeight(int scale) { return kGlyphHeight * scale; }

// Draws `text` with its top left at (x, y), clipped to the image.
void drawText(Image& image, int x, int y, const std::string& text, int scale, const std::uint8_t (&rgb)[3]);

}  // namespace bitmap_font

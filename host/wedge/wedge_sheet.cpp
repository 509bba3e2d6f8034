/*
 * Lays equally sized pictures out on one image, each below a strip of label text. Composing first
 * checks the sizes and finds the longest label, since that line count sets one strip height for
 * the whole sheet. It then allocates the sheet, fills the background and, tile by tile, asks
 * wedgeTilePlace for a position, copies the picture there and draws the strip upwards from it. The
 * size computed for the sheet and the positions from wedgeTilePlace must follow the same
 * arithmetic, or tiles would land outside the image.
 */
#include "host/wedge/wedge_sheet.h"

#include <algorithm>
#include <cctype>

#include "host/output/bitmap_font.h"

namespace {

constexpr int kGap = 4;  // pixels between and around the cells

// Twice the font's size once the tiles are wide enough for it.
int labelScale(int tileWidth) { return tileWidth >= 480 ? 2 : 1; }

// The spacing of 2 * scale follows each line, and stripHeight adds the same once more, so text
// that starts 2 * scale down has equal margins above the first line and below the last.
int lineHeight(int scale) { return bitmap_font::textHeight(scale) + 2 * scale; }

int stripHeight(int lines, int scale) { return lines * lineHeight(scale) + 2 * scale; }

void fill(Image& image, int x, int y, int width, int height, const std::uint8_t (&rgb)[3])
{
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            std::uint8_t* p = image.pixel(column, row);
            p[0] = rgb[0];
            p[1] = rgb[1];
            p[2] = rgb[2];
            p[3] = 255;
        }
    }
}

// The font has lower-case letters only; a label's line is cut to its tile.
std::string drawable(const std::string& line, int width, int scale)
{
    std::string text;
    for (const char c : line) {
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Takes a margin of 2 * scale off both sides, then gives one scale back because the last
    // character needs no spacing after it. The floor of 0 matters for very narrow tiles: a
    // negative count would turn into a huge length when cast.
    const int fits = std::max(0, (width - 4 * scale + scale) / (bitmap_font::kAdvance * scale));
    return text.substr(0, static_cast<std::size_t>(fits));
}

// Copies row by row, four bytes a pixel, because the sheet's rows are longer than the tile's. The
// cell is the picture's top left corner, not the strip's.
void copyTile(Image& sheet, const Image& tile, WedgeCell at)
{
    for (int y = 0; y < tile.height; ++y) {
        std::copy_n(tile.pixel(0, y), static_cast<std::size_t>(tile.width) * 4, sheet.pixel(at.x, at.y + y));
    }
}

// Works upwards from the picture's top edge. The height comes from the sheet's longest label, so a
// tile with fewer lines keeps blank plate under its text.
void drawStrip(Image& sheet, const WedgeTile& tile, WedgeCell at, int lines)
{
    const int scale = labelScale(tile.picture.width);
    const int height = stripHeight(lines, scale);
    const std::uint8_t plate[3] = {16, 16, 18};
    const std::uint8_t ink[3] = {235, 235, 235};
    fill(sheet, at.x, at.y - height, tile.picture.width, height, plate);
    for (std::size_t k = 0; k < tile.lines.size(); ++k) {
        const int y = at.y - height + 2 * scale + static_cast<int>(k) * lineHeight(scale);
        bitmap_font::drawText(sheet, at.x + 2 * scale, y, drawable(tile.lines[k], tile.picture.width, scale), scale,
                              ink);
    }
}

}  // namespace

// For 100x80 tiles in 3 columns, index 5 is column 2 of row 1: x = 4 + 2 * 104 = 212, and y = 4 +
// (strip + 84) + strip, the last term stepping over the tile's own strip.
WedgeCell wedgeTilePlace(int index, int columns, int tileWidth, int tileHeight, int lines)
{
    const int strip = stripHeight(lines, labelScale(tileWidth));
    WedgeCell cell;
    cell.x = kGap + (index % columns) * (tileWidth + kGap);
    cell.y = kGap + (index / columns) * (strip + tileHeight + kGap) + strip;
    return cell;
}

bool composeWedgeSheet(const std::vector<WedgeTile>& tiles, int columns, Image* sheet, std::string* error)
{
    if (tiles.empty() || columns < 1) {
        *error = "a wedge sheet needs at least one tile";
        return false;
    }
    const int width = tiles[0].picture.width, height = tiles[0].picture.height;
    std::size_t lines = 0;
    for (const WedgeTile& tile : tiles) {
        if (tile.picture.width != width || tile.picture.height != height) {
            *error = "the variations' pictures differ in size (" + std::to_string(width) + "x" +
                     std::to_string(height) + " and " + std::to_string(tile.picture.width) + "x" +
                     std::to_string(tile.picture.height) + ")";
            return false;
        }
        lines = std::max(lines, tile.lines.size());
    }
    const long long count = static_cast<long long>(tiles.size());
    // With fewer tiles than columns the sheet is only as wide as the tiles present. The row count
    // rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const long long used = std::min<long long>(columns, count);
    const long long rows = (count + columns - 1) / columns;
    const long long sheetWidth = kGap + used * (width + kGap);
    const long long sheetHeight = kGap +
                                  rows * (stripHeight(static_cast<int>(lines), labelScale(width)) + height + kGap);
    // Compared in 64 bits before the sizes are narrowed to int and the image is allocated. The
    // message divides by a decimal million, so the limit of 67108864 pixels reads as 67.
    if (sheetWidth * sheetHeight > kMaxWedgeSheetPixels) {
        *error = "the wedge sheet would be " + std::to_string(sheetWidth) + "x" + std::to_string(sheetHeight) +
                 " pixels, more than " + std::to_string(kMaxWedgeSheetPixels / 1000000) +
                 " million: give a smaller --size or fewer variations";
        return false;
    }
    *sheet = Image(static_cast<int>(sheetWidth), static_cast<int>(sheetHeight));
    const std::uint8_t background[3] = {40, 40, 44};
    fill(*sheet, 0, 0, sheet->width, sheet->height, background);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const WedgeCell at = wedgeTilePlace(static_cast<int>(k), columns, width, height, static_cast<int>(lines));
        copyTile(*sheet, tiles[k].picture, at);
        drawStrip(*sheet, tiles[k], at, static_cast<int>(lines));
    }
    return true;
}

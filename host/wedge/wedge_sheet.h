#pragma once
// The wedge sheet: one tile per variation in a grid, each under a strip that
// names its values, one line per slider, in the host's bitmap font. The
// tiles keep their pixels as drawn, unshrunk, so a tile on the sheet is the
// variation's own picture.

#include <string>
#include <vector>

#include "host/frame/image.h"

struct WedgeTile {
    Image picture;
    std::vector<std::string> lines;  // the label, one line per slider
};

// The biggest wedge sheet the host makes, as for a contact sheet.
constexpr long long kMaxWedgeSheetPixels = 64LL << 20;

// Tiles in grid order (row by row, `columns` to a row). False with `error`
// when the tiles differ in size or the sheet would be too large.
bool composeWedgeSheet(const std::vector<WedgeTile>& tiles, int columns, Image* sheet, std::string* error);

// Where tile `index` lies on a sheet of those tiles (its picture, below its strip).
struct WedgeCell {
    int x = 0, y = 0;
};
WedgeCell wedgeTilePlace(int index, int columns, int tileWidth, int tileHeight, int lines);

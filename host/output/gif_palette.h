#pragma once
// Reducing a picture (or part of one) to at most 256 colours for a GIF.
//
// A picture with 256 colours or fewer keeps every one of them exactly. With
// more, the colours covering the most pixels keep exact entries, so flat
// areas come out colour-exact (white stays 255, no bands across a face),
// and the remaining entries go to the rest of the colours, each new one the
// colour farthest from all entries so far, so no colour is left far off. Only pixels whose colour has no exact
// entry are dithered (Floyd-Steinberg), and their error spreads only onto
// other such pixels, never into the flat areas.

#include <array>
#include <cstdint>
#include <vector>

#include "host/frame/image.h"

struct IndexedPicture {
    std::vector<std::array<std::uint8_t, 3>> palette;  // 1 to 256 entries
    std::vector<std::uint8_t> indices;                 // one per pixel, rows top first
    int width = 0;
    int height = 0;
};

// The part of `image` at (x, y) of width x height, reduced as above.
IndexedPicture indexColours(const Image& image, int x, int y, int width, int height);

#pragma once
// Reading pixels back from the current OpenGL context, for every surface the
// host draws on: OpenGL hands rows over bottom first, a picture (Image) holds
// them top first, and this is the one place the rows are turned round.

#include <cstddef>
#include <cstdint>
#include <vector>

// The current read buffer's RGBA pixels in the rectangle whose bottom-left
// corner is (x, y) in OpenGL's window coordinates: rows top first, no padding
// between them.
std::vector<std::uint8_t> readPixelsTopRowFirst(int x, int y, int width, int height);

// `height` rows of `rowBytes` each, bottom first, copied to `topRowFirst`
// top first: one copy per row (a mapped pixel buffer's rows, say).
void copyRowsReversed(const std::uint8_t* bottomRowFirst, std::size_t rowBytes, int height, std::uint8_t* topRowFirst);

/*
 * Reads a rectangle of pixels in one call, then reverses the row order in place.
 */
#include "host/gl/pixel_read_back.h"

#include <GL/gl.h>

#include <algorithm>

std::vector<std::uint8_t> readPixelsTopRowFirst(int x, int y, int width, int height)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const auto row = [&](int r) { return pixels.begin() + static_cast<std::ptrdiff_t>(r * rowBytes); };
    // With height 5, rows 0 and 4 swap, then 1 and 3; the middle row stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(row(top), row(top + 1), row(bottom));
    }
    return pixels;
}

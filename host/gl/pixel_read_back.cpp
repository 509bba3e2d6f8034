#include "host/gl/pixel_read_back.h"

#include <GL/gl.h>

#include <cstring>

void copyRowsReversed(const std::uint8_t* bottomRowFirst, std::size_t rowBytes, int height, std::uint8_t* topRowFirst)
{
    for (int row = 0; row < height; ++row) {
        std::memcpy(topRowFirst + static_cast<std::size_t>(row) * rowBytes,
                    bottomRowFirst + static_cast<std::size_t>(height - 1 - row) * rowBytes, rowBytes);
    }
}

std::vector<std::uint8_t> readPixelsTopRowFirst(int x, int y, int width, int height)
{
    // OpenGL's rows land in a buffer kept from one frame to the next, and
    // each row is then copied once to its place: no pass swapping bytes.
    thread_local std::vector<std::uint8_t> bottomRowFirst;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    if (bottomRowFirst.size() < bytes) {
        bottomRowFirst.resize(bytes);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomRowFirst.data());
    std::vector<std::uint8_t> pixels(bytes);
    copyRowsReversed(bottomRowFirst.data(), rowBytes, height, pixels.data());
    return pixels;
}

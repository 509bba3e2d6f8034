#pragma once
// What the host draws over the model's picture (a session's caption): blocks
// of one colour, each blended over the picture with its own opacity, in the
// picture's pixels, top row first. Made once per frame and painted onto
// every picture taken of it (paintOverlay), and onto the window's view by
// the window itself, so all show the same.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/frame/image.h"

struct OverlayBlock {
    int x = 0, y = 0, width = 0, height = 0;  // clipped to the picture when painted
    std::uint8_t rgb[3] = {0, 0, 0};
    std::uint8_t alpha = 255;  // 255: the block's colour alone
};

struct PictureOverlay {
    std::vector<OverlayBlock> blocks;  // painted in order, later over earlier
    bool empty() const { return blocks.empty(); }
};

// One channel of `over` blended onto `under` at `alpha` of 255, rounded.
inline std::uint8_t blendChannel(std::uint8_t under, std::uint8_t over, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

inline void paintOverlay(Image* picture, const PictureOverlay& overlay)
{
    for (const OverlayBlock& block : overlay.blocks) {
        for (int y = std::max(block.y, 0); y < std::min(block.y + block.height, picture->height); ++y) {
            for (int x = std::max(block.x, 0); x < std::min(block.x + block.width, picture->width); ++x) {
                std::uint8_t* p = picture->pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    p[c] = blendChannel(p[c], block.rgb[c], block.alpha);
                }
            }
        }
    }
}

#pragma once
// Reading an animated GIF back into whole pictures, one per frame, as a
// viewer shows them (each frame drawn over the one before). For checking
// and measuring what the GIF writer made.

#include <string>
#include <vector>

#include "host/frame/image.h"

struct GifFrames {
    std::vector<Image> frames;   // RGBA, alpha 255
    std::vector<int> delaysCs;   // each frame's delay, centiseconds
    bool globalPalette = false;  // the file has a screen-wide colour table
};

// False with `error` naming the file when it cannot be read as a GIF.
bool readGif(const std::string& path, GifFrames* out, std::string* error);

#pragma once
// Reading back the videos the host writes with the FFmpeg libraries, to
// check their frames, size, duration and pixels.

#include <string>
#include <vector>

#include "host/frame/image.h"

struct VideoContents {
    std::string codec;  // libavcodec's name: "h264", "vp9", ...
    int width = 0;
    int height = 0;
    double seconds = 0;         // the container's duration
    std::vector<Image> frames;  // every frame decoded, in order, as RGBA
};

// Decodes every frame of `path`. False with `error` naming the file.
bool readVideo(const std::string& path, VideoContents* video, std::string* error);

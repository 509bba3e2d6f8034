#pragma once
// Reading back the videos the host writes with the FFmpeg libraries, to
// check their frames, size, duration and pixels.

#include <string>
#include <vector>

#include "host/frame/image.h"

struct VideoContents {
    std::string codec;  // libavcodec's name: "h264", "vp9", ...
    // The colour tags as libavutil names them ("bt709", "iec61966-2-1",
    // "smpte170m", "tv"); the frames are converted by the matrix and range
    // tagged, as a player does.
    std::string primaries, transfer, matrix, range;
    bool defaultTrack = false;  // the video track's default flag
    std::string durationTag;    // a Matroska track's DURATION, as written
    int width = 0;
    int height = 0;
    double seconds = 0;         // the container's duration
    std::vector<Image> frames;  // every frame decoded, in order, as RGBA
};

// How the file is read: as a file, or as a stream that arrives in order
// and cannot go back (a download a web page plays as it comes).
enum class VideoSource { File, Stream };

// Decodes every frame of `path`. False with `error` naming the file.
bool readVideo(const std::string& path, VideoContents* video, std::string* error,
               VideoSource source = VideoSource::File);

// The RGB peak signal-to-noise ratio of `decoded` against `original` (the
// same size), in dB; infinity when they are equal.
double rgbPsnr(const Image& decoded, const Image& original);

// The names of the boxes at the top level of an MP4 file, in order.
std::vector<std::string> mp4TopLevelBoxes(const std::string& bytes);

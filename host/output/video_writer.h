#pragma once
// A video written frame by frame through the FFmpeg libraries (opened on
// the first video, ffmpeg_library.h): `.mp4` and `.mkv` hold H.264
// (libx264), `.webm` VP9 (libvpx-vp9, else VP8), all in 4:2:0 colour, which
// needs even sizes: an odd width or height loses its last column or row.
//
// The video has its own rate; frames are handed over with how long they show
// in seconds, and each becomes as many video frames (none, one or several)
// as reach the video's next frame time, so the video lasts as long as the
// frames handed over, to one video frame, whatever the two rates.
//
// The bytes go through an OutputFile (the muxer's own writes and the seeks
// back to its headers alike), so a write that fails fails the frame and
// names the file; each frame's packets reach the file before addFrame
// returns (the encoder holds a few frames back until close).

#include <memory>
#include <string>

#include "host/file/output_file.h"
#include "host/frame/image.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

class VideoWriter {
public:
    // The highest rate a video is made at, frames a second.
    static constexpr int kMaxFramesPerSecond = 1000;

    // Whether `path` names a kind of video the host writes, and one whose
    // encoder this build of libavcodec has (loading the libraries, the
    // first time). False with `error` ("--video PATH: ..."); `option` is
    // the option named.
    static bool checkPath(const std::string& option, const std::string& path, std::string* error);

    // Creates `path` for frames of `width` x `height` at `framesPerSecond`
    // (above 0, at most kMaxFramesPerSecond). Null with `error` when the
    // file cannot be made or the encoder opened.
    static std::unique_ptr<VideoWriter> open(const std::string& path, int width, int height, double framesPerSecond,
                                             std::string* error);
    ~VideoWriter();  // frees everything, leaving the file as it is, when close() was not called
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // `image` must be the size given to open. `seconds`: how long it shows.
    bool addFrame(const Image& image, double seconds, std::string* error);
    // Drains the encoder and finishes the file. False with `error` if it
    // could not be completed.
    bool close(std::string* error);
    // The file will not be whole: see OutputFile::removeIncomplete.
    std::string removeIncomplete() { return file_->removeIncomplete(); }

    // Video frames encoded so far.
    long long framesWritten() const { return framesSent_; }

private:
    VideoWriter() = default;
    // Sends `frame` (null: the end) to the encoder and muxes what it gives back.
    bool encode(const AVFrame* frame, std::string* error);
    // After libav reported `code`: the file's own failure when it had one
    // (libav's code then only echoes it), else libav's.
    bool fail(const std::string& what, int code, std::string* error);
    // The muxer's writes and seeks, into the file.
    struct Io;
    struct ReadBack {
        int fd;
        long long position;
    };
    int put(const unsigned char* bytes, int size);
    int openReading(AVIOContext** pb);
    long long seek(long long offset, int whence);

    std::string path_;
    std::unique_ptr<OutputFile> file_;
    long long position_ = 0;  // where the muxer's next byte goes
    long long end_ = 0;       // bytes handed to the file so far
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    SwsContext* convert_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    double framesPerSecond_ = 0;
    double shownSeconds_ = 0;  // sum of the durations handed over
    long long framesSent_ = 0;
    bool closed_ = false;
};

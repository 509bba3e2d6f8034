#pragma once
// An animated GIF written frame by frame with giflib; the file loops forever.
// Each frame writes only the rectangle that changed since the frame before,
// with its own palette of that rectangle's actual colours (exact where they
// fit, see gif_palette.h): a moving model's shades change from frame to frame,
// so one palette for the whole run would serve them worse.
//
// The bytes go through an OutputFile, not giflib's own stdio stream, whose
// small writes giflib does not check: each frame reaches the file whole
// before addFrame returns, and a write that fails fails the frame.
//
// GIF delays are whole centiseconds; frames are handed over with their
// duration in seconds and the writer carries the rounding over, so a run of
// 1/60 s frames keeps the right overall speed.

#include <memory>
#include <string>

#include "host/file/output_file.h"
#include "host/frame/image.h"

struct GifFileType;

class GifWriter {
public:
    // Creates `path`. Null with `error` when the file cannot be created.
    static std::unique_ptr<GifWriter> open(const std::string& path, int width, int height, std::string* error);
    ~GifWriter();  // closes the file if close() was not called
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // `image` must be the size given to open. `seconds`: how long it shows.
    bool addFrame(const Image& image, double seconds, std::string* error);
    // Finishes the file. False with `error` if it could not be completed.
    bool close(std::string* error);
    // The file will not be whole: see OutputFile::removeIncomplete.
    std::string removeIncomplete() { return file_->removeIncomplete(); }

    int framesWritten() const { return frames_; }

private:
    GifWriter() = default;
    // giflib's writes, into the file's buffer.
    static int put(GifFileType* gif, const unsigned char* bytes, int size);
    // After giflib reported `code`: the file's own failure when it had one
    // (giflib's code then only echoes it), else giflib's.
    bool fail(const std::string& what, int code, std::string* error);

    std::string path_;
    std::unique_ptr<OutputFile> file_;
    GifFileType* gif_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int frames_ = 0;
    double shownSeconds_ = 0;  // sum of the durations handed over
    long long writtenCs_ = 0;  // sum of the delays written
    Image previous_;           // the last frame handed over
};

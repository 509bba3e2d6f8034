#include "host/output/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/output/gif_palette.h"

namespace {

// The application extension that makes browsers loop the animation forever.
bool putLoopForever(GifFileType* gif)
{
    static const char kNetscape[] = "NETSCAPE2.0";
    const unsigned char loop[3] = {1, 0, 0};  // sub-block 1, repeat count 0 = forever
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, kNetscape) == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

std::unique_ptr<GifWriter> GifWriter::open(const std::string& path, int width, int height, std::string* error)
{
    // Created by OutputFile rather than giflib, which would make the file
    // readable by its owner alone; this way the user's umask decides, as for
    // the PNGs.
    std::unique_ptr<GifWriter> writer(new GifWriter());
    writer->file_ = OutputFile::create(path, error);
    if (!writer->file_) {
        return nullptr;
    }
    int code = 0;
    GifFileType* gif = EGifOpen(writer->file_.get(), put, &code);
    if (gif == nullptr) {
        *error = "cannot create " + path + ": " + GifErrorString(code) + writer->file_->removeIncomplete();
        return nullptr;
    }
    writer->path_ = path;
    writer->gif_ = gif;
    writer->width_ = width;
    writer->height_ = height;
    EGifSetGifVersion(gif, true);
    // No global palette: every frame carries its own.
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK || !putLoopForever(gif) ||
        !writer->file_->flush(error)) {
        writer->fail("cannot write", gif->Error, error);
        *error += writer->file_->removeIncomplete();
        return nullptr;
    }
    return writer;
}

int GifWriter::put(GifFileType* gif, const unsigned char* bytes, int size)
{
    static_cast<OutputFile*>(gif->UserData)->append(bytes, static_cast<std::size_t>(size));
    return size;
}

GifWriter::~GifWriter()
{
    if (gif_ != nullptr) {
        int code = 0;
        EGifCloseFile(gif_, &code);
    }
}

bool GifWriter::fail(const std::string& what, int code, std::string* error)
{
    if (!file_->flush(error)) {
        return false;
    }
    *error = what + " " + path_ + ": " + GifErrorString(code);
    return false;
}

bool GifWriter::addFrame(const Image& image, double seconds, std::string* error)
{
    if (gif_ == nullptr || image.width != width_ || image.height != height_) {
        *error = "GIF " + path_ + ": frame size differs from the animation's";
        return false;
    }
    // Only the part that changed since the last frame is written; the rest
    // stays on screen (frames are never disposed). Its own palette then
    // holds far fewer colours, often few enough to be exact.
    int left = 0, top = 0, right = width_ - 1, bottom = height_ - 1;
    if (!previous_.rgba.empty()) {
        left = width_;
        top = height_;
        right = -1;
        bottom = -1;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (std::memcmp(image.pixel(x, y), previous_.pixel(x, y), 3) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            left = right = top = bottom = 0;  // nothing changed: one pixel, for the frame's delay
        }
    }
    const IndexedPicture part = indexColours(image, left, top, right - left + 1, bottom - top + 1);
    previous_ = image;
    int tableSize = 2;  // a GIF colour table has 2, 4, ... 256 entries
    while (tableSize < static_cast<int>(part.palette.size())) {
        tableSize *= 2;
    }
    GifColorType palette[256] = {};
    for (std::size_t i = 0; i < part.palette.size(); ++i) {
        palette[i] = {part.palette[i][0], part.palette[i][1], part.palette[i][2]};
    }

    shownSeconds_ += seconds;
    const long long dueCs = std::llround(shownSeconds_ * 100.0);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::max(1LL, dueCs - writtenCs_));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    writtenCs_ += control.DelayTime;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);

    ColorMapObject* map = GifMakeMapObject(tableSize, palette);
    if (map == nullptr) {
        *error = "GIF " + path_ + ": out of memory";
        return false;
    }
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, left, top, part.width, part.height, false, map) == GIF_OK;
    for (int row = 0; ok && row < part.height; ++row) {
        ok = EGifPutLine(gif_, const_cast<GifByteType*>(&part.indices[static_cast<std::size_t>(row) * part.width]),
                         part.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (!ok) {
        return fail("cannot write", gif_->Error, error);
    }
    // The frame whole in the file before the next is drawn.
    if (!file_->flush(error)) {
        return false;
    }
    ++frames_;
    return true;
}

bool GifWriter::close(std::string* error)
{
    if (gif_ == nullptr) {
        return true;
    }
    int code = 0;
    const int result = EGifCloseFile(gif_, &code);
    gif_ = nullptr;  // closed (and freed) whatever the outcome
    if (result != GIF_OK) {
        return fail("cannot finish", code, error);
    }
    return file_->close(error);
}

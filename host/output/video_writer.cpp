#include "host/output/video_writer.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "host/file/retried_calls.h"
#include "host/output/ffmpeg_library.h"

namespace {

// A kind of video: its muxer and its encoders, the first one found used.
struct Container {
    // Lower case and with its dot, since containerOf lowers the path's ending before comparing.
    const char* extension;
    const char* muxer;
    // Tried in order, null entries skipped. The first must not be null: checkPath names it when no
    // encoder is found.
    const char* encoders[2];
};

const Container kContainers[] = {
    {".mp4", "mp4", {"libx264", nullptr}},
    {".webm", "webm", {"libvpx-vp9", "libvpx"}},
    {".mkv", "matroska", {"libx264", nullptr}},
};

// The size of the buffer between the muxer and the file.
constexpr int kIoBufferBytes = 1 << 16;

const Container* containerOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "out.d/clip" has no extension, while
    // "out.d/Clip.MP4" gives ".mp4".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return nullptr;
    }
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Container& container : kContainers) {
        if (extension == container.extension) {
            return &container;
        }
    }
    return nullptr;
}

const AVCodec* encoderOf(const Container& container)
{
    for (const char* name : container.encoders) {
        if (name != nullptr) {
            if (const AVCodec* codec = ffmpeg().avcodec_find_encoder_by_name(name)) {
                return codec;
            }
        }
    }
    return nullptr;
}

std::string libavText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}

// The libraries' own log would print on stderr beside the host's lines; the
// host says what failed itself.
void quietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { ffmpeg().av_log_set_level(AV_LOG_QUIET); });
}

// The encoder libraries write numbers into the file as text (the muxer's
// DURATION tag, x264's settings), through printf, in the calling thread's
// locale: a plug-in's setlocale must not reach them. Held over every call
// into the libraries.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t cLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }
    locale_t previous_;
};

// Settings chosen by measuring the demo's 764 frames against its PNG frames
// (docs/benchmarks.md): each keeps 41 dB or more (RGB PSNR) with room to
// spare in a smaller file than the encoder's speed-first settings; neither
// encoder was measurably faster at a faster preset for these pictures.
// x264's psychovisual tuning trades fidelity for a look and cost a sixth of
// its CPU: without it, at a lower CRF, as many dB in about the same file.
// The diamond search and no weighted prediction (the demo has no fades)
// cost less again for the same pictures.
void tune(AVCodecContext* codec, const char* encoder)
{
    const std::string name = encoder;
    if (name == "libx264") {
        ffmpeg().av_opt_set(codec->priv_data, "preset", "medium", 0);
        ffmpeg().av_opt_set(codec->priv_data, "crf", "21.2", 0);
        ffmpeg().av_opt_set(codec->priv_data, "psy", "0", 0);
        ffmpeg().av_opt_set(codec->priv_data, "motion-est", "dia", 0);
        ffmpeg().av_opt_set(codec->priv_data, "weightp", "none", 0);
    } else if (name == "libvpx-vp9") {
        codec->bit_rate = 0;
        ffmpeg().av_opt_set(codec->priv_data, "crf", "35", 0);
        ffmpeg().av_opt_set(codec->priv_data, "deadline", "good", 0);
        ffmpeg().av_opt_set(codec->priv_data, "cpu-used", "4", 0);
        ffmpeg().av_opt_set(codec->priv_data, "row-mt", "1", 0);
    } else {
        codec->bit_rate = 4000000;
        ffmpeg().av_opt_set(codec->priv_data, "crf", "10", 0);
    }
}

// How the frames are converted to 4:2:0 for `encoder`, measured as the
// settings above were. Without SWS_ACCURATE_RND: it cost 6.7 % of a video
// run and gave no better picture (0.5 dB less). For x264,
// SWS_FULL_CHR_H_INP: the colour read from every column, then scaled down,
// rather than averaged in pairs, took 0.67 ms a frame instead of 0.94 for
// as many dB at a CRF a tenth lower; VP9's frames lost 0.1 dB with it.
int conversionFlags(const char* encoder)
{
    return std::string(encoder) == "libx264" ? SWS_BICUBIC | SWS_FULL_CHR_H_INP : SWS_BICUBIC;
}

// What follows an encoder's failure in its message. libvpx answers "Invalid
// argument" (or libavcodec's "Generic error in an external library") when
// it cannot get the memory for its buffers, and says no more.
std::string encoderShortOfMemory(int code)
{
    if (code == AVERROR(EINVAL) || code == AVERROR_EXTERNAL || code == AVERROR(ENOMEM)) {
        return " (the encoder gives no other reason; memory may be short)";
    }
    return "";
}

}  // namespace

// The muxer's callbacks, which see only an opaque pointer.
struct VideoWriter::Io {
#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int put(void* opaque, const uint8_t* bytes, int size)
#else
    static int put(void* opaque, uint8_t* bytes, int size)
#endif
    {
        return static_cast<VideoWriter*>(opaque)->put(bytes, size);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        return static_cast<VideoWriter*>(opaque)->seek(offset, whence);
    }
    // The muxer reopening its output to read it back (the mp4's index moved
    // to the front): the file itself, read from its own descriptor.
    static int openReading(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**)
    {
        if ((flags & AVIO_FLAG_WRITE) != 0) {
            return AVERROR(EINVAL);  // the output has one writer, the writer's own context
        }
        return static_cast<VideoWriter*>(format->opaque)->openReading(pb);
    }
    static int closeReading(AVFormatContext*, AVIOContext* pb)
    {
        auto* reading = static_cast<ReadBack*>(pb->opaque);
        int problem = 0;
        closeOnce(reading->fd, &problem);
        delete reading;
        ffmpeg().av_freep(&pb->buffer);
        ffmpeg().avio_context_free(&pb);
        return 0;
    }
    static int read(void* opaque, uint8_t* bytes, int size)
    {
        auto* reading = static_cast<ReadBack*>(opaque);
        const int got = retriedCall(
            [&] { return static_cast<int>(pread(reading->fd, bytes, size, reading->position)); });
        if (got < 0) {
            return AVERROR(errno);
        }
        reading->position += got;
        return got == 0 ? AVERROR_EOF : got;
    }
    static int64_t seekReading(void* opaque, int64_t offset, int whence)
    {
        auto* reading = static_cast<ReadBack*>(opaque);
        if (whence != SEEK_SET || offset < 0) {
            return AVERROR(EINVAL);  // the muxer only seeks to where it wrote
        }
        reading->position = offset;
        return offset;
    }
};

int VideoWriter::openReading(AVIOContext** pb)
{
    // Everything the muxer has written so far is on disk before it reads.
    ffmpeg().avio_flush(io_);
    std::string error;
    if (!file_->flush(&error)) {
        return AVERROR(EIO);  // the file's failure, told by fail
    }
    int problem = 0;
    const int fd = openRetried(path_.c_str(), O_RDONLY | O_CLOEXEC, 0, &problem);
    if (fd < 0) {
        return AVERROR(problem);
    }
    auto* buffer = static_cast<unsigned char*>(ffmpeg().av_malloc(kIoBufferBytes));
    auto* reading = new ReadBack{fd, 0};
    *pb = buffer != nullptr
              ? ffmpeg().avio_alloc_context(buffer, kIoBufferBytes, 0, reading, &Io::read, nullptr, &Io::seekReading)
              : nullptr;
    if (*pb == nullptr) {
        ffmpeg().av_free(buffer);
        delete reading;
        closeOnce(fd, &problem);
        return AVERROR(ENOMEM);
    }
    return 0;
}

bool VideoWriter::checkPath(const std::string& option, const std::string& path, std::string* error)
{
    const Container* container = containerOf(path);
    if (container == nullptr) {
        *error = option + " " + path +
                 ": not a kind of video the host writes; give a name ending in .mp4, .webm or .mkv";
        return false;
    }
    // The first video of the run loads the libraries.
    if (!ffmpeg().loaded()) {
        *error = option + " " + path + ": " + ffmpeg().error();
        return false;
    }
    if (encoderOf(*container) == nullptr) {
        *error = option + " " + path + ": this build of libavcodec has no " + container->encoders[0] + " encoder for " +
                 container->extension + " files";
        return false;
    }
    return true;
}

std::unique_ptr<VideoWriter> VideoWriter::open(const std::string& path, int width, int height, double framesPerSecond,
                                               std::string* error)
{
    const CLocaleScope inC;
    if (!checkPath("--video", path, error)) {
        return nullptr;
    }
    quietLibraries();
    const Container* container = containerOf(path);
    const AVCodec* encoder = encoderOf(*container);
    std::unique_ptr<VideoWriter> writer(new VideoWriter);
    writer->path_ = path;
    writer->width_ = width;
    writer->height_ = height;
    writer->framesPerSecond_ = framesPerSecond;
    writer->file_ = OutputFile::create(path, error);
    if (!writer->file_) {
        return nullptr;
    }
    const auto failed = [&](const std::string& what, int code) {
        writer->fail(what, code, error);
        *error += writer->file_->removeIncomplete();
        return nullptr;
    };

    int code = ffmpeg().avformat_alloc_output_context2(&writer->format_, nullptr, container->muxer, nullptr);
    if (code < 0) {
        return failed("cannot make", code);
    }
    auto* buffer = static_cast<unsigned char*>(ffmpeg().av_malloc(kIoBufferBytes));
    writer->io_ = buffer != nullptr ? ffmpeg().avio_alloc_context(buffer, kIoBufferBytes, 1, writer.get(), nullptr,
                                                                  &Io::put, &Io::seek)
                                    : nullptr;
    if (writer->io_ == nullptr) {
        ffmpeg().av_free(buffer);
        return failed("cannot make", AVERROR(ENOMEM));
    }
    writer->io_->seekable = writer->file_->seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    writer->format_->pb = writer->io_;
    // No random identifiers or version strings: the same run, the same bytes.
    writer->format_->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;

    writer->codec_ = ffmpeg().avcodec_alloc_context3(encoder);
    writer->stream_ = ffmpeg().avformat_new_stream(writer->format_, nullptr);
    writer->frame_ = ffmpeg().av_frame_alloc();
    writer->packet_ = ffmpeg().av_packet_alloc();
    if (writer->codec_ == nullptr || writer->stream_ == nullptr || writer->frame_ == nullptr ||
        writer->packet_ == nullptr) {
        return failed("cannot make", AVERROR(ENOMEM));
    }
    // 4:2:0 halves the colour planes: the sizes must be even.
    const int videoWidth = width & ~1;
    const int videoHeight = height & ~1;
    const AVRational rate = ffmpeg().av_d2q(framesPerSecond, 1 << 20);
    AVCodecContext* codec = writer->codec_;
    codec->width = videoWidth;
    codec->height = videoHeight;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = av_inv_q(rate);
    codec->framerate = rate;
    // The frames are sRGB (BT.709 primaries, the sRGB transfer); swscale's
    // default conversion is BT.601's matrix into the limited range. Tagged
    // so, a player need not guess.
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    codec->colorspace = AVCOL_SPC_SMPTE170M;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->thread_count = 0;  // as many as the machine has
    if ((writer->format_->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    tune(codec, encoder->name);
    if ((code = ffmpeg().avcodec_open2(codec, encoder, nullptr)) < 0) {
        writer->fail(std::string("cannot open the ") + encoder->name + " encoder for", code, error);
        *error += encoderShortOfMemory(code) + writer->file_->removeIncomplete();
        return nullptr;
    }
    if ((code = ffmpeg().avcodec_parameters_from_context(writer->stream_->codecpar, codec)) < 0) {
        return failed("cannot make", code);
    }
    writer->stream_->time_base = codec->time_base;
    // A player picks the default track, and some take none without the flag.
    writer->stream_->disposition = AV_DISPOSITION_DEFAULT;
    writer->stream_->avg_frame_rate = rate;

    writer->frame_->format = codec->pix_fmt;
    writer->frame_->width = videoWidth;
    writer->frame_->height = videoHeight;
    if ((code = ffmpeg().av_frame_get_buffer(writer->frame_, 0)) < 0) {
        return failed("cannot make", code);
    }
    writer->convert_ = ffmpeg().sws_getContext(videoWidth, videoHeight, AV_PIX_FMT_RGBA, videoWidth, videoHeight,
                                               AV_PIX_FMT_YUV420P, conversionFlags(encoder->name), nullptr, nullptr,
                                               nullptr);
    if (writer->convert_ == nullptr) {
        return failed("cannot make", AVERROR(ENOMEM));
    }

    AVDictionary* options = nullptr;
    if (std::string(container->muxer) == "mp4") {
        // The index before the pictures, so a web page can play the file
        // as it arrives: moved there as the file is finished, which reads
        // the file back (readBack). Where there is no going back, the index
        // goes with each fragment.
        ffmpeg().av_dict_set(&options, "movflags",
                             writer->file_->seekable() ? "+faststart" : "frag_keyframe+empty_moov", 0);
        writer->format_->opaque = writer.get();
        writer->format_->io_open = &Io::openReading;
        writer->format_->io_close2 = &Io::closeReading;
    }
    code = ffmpeg().avformat_write_header(writer->format_, &options);
    ffmpeg().av_dict_free(&options);
    if (code < 0) {
        return failed("cannot write", code);
    }
    ffmpeg().avio_flush(writer->io_);
    if (!writer->file_->flush(error)) {
        *error += writer->file_->removeIncomplete();
        return nullptr;
    }
    return writer;
}

VideoWriter::~VideoWriter()
{
    ffmpeg().sws_freeContext(convert_);
    ffmpeg().av_frame_free(&frame_);
    ffmpeg().av_packet_free(&packet_);
    ffmpeg().avcodec_free_context(&codec_);
    ffmpeg().avformat_free_context(format_);  // custom I/O: the context is ours to free
    if (io_ != nullptr) {
        ffmpeg().av_freep(&io_->buffer);
        ffmpeg().avio_context_free(&io_);
    }
}

int VideoWriter::put(const unsigned char* bytes, int size)
{
    // A seek back (to a header's size, say) rewrites bytes already handed to
    // the file; anything past its end is appended. A seek past the end (the
    // mp4's data moved up for its index) leaves zeros between, as a file does.
    if (position_ > end_) {
        file_->append(std::string(static_cast<std::size_t>(position_ - end_), '\0'));
        end_ = position_;
    }
    const long long over = std::min<long long>(size, std::max(0LL, end_ - position_));
    if (over > 0) {
        std::string ignored;
        file_->writeAt(static_cast<off_t>(position_),
                       std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(over)), &ignored);
    }
    if (over < size) {
        file_->append(bytes + over, static_cast<std::size_t>(size - over));
        end_ = position_ + size;
    }
    position_ += size;
    // The failure itself is the file's to tell (see fail).
    return file_->failed() ? AVERROR(EIO) : size;
}

long long VideoWriter::seek(long long offset, int whence)
{
    // A question about the size, not a move: position_ stays as it is.
    if (whence == AVSEEK_SIZE) {
        return end_;
    }
    if (!file_->seekable()) {
        return AVERROR(ESPIPE);
    }
    // An unknown `whence` gives -1 and is refused below.
    const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : whence == SEEK_END ? end_ : -1;
    if (base < 0 || base + offset < 0) {
        return AVERROR(EINVAL);
    }
    position_ = base + offset;
    return position_;
}

// Prefers the file's own account of a failed write, since libav would know only the EIO that put()
// returned. The result is false on both paths, so callers can return it directly.
bool VideoWriter::fail(const std::string& what, int code, std::string* error)
{
    if (file_->failed() && !file_->flush(error)) {
        return false;
    }
    *error = what + " " + path_ + ": " + libavText(code);
    return false;
}

bool VideoWriter::encode(const AVFrame* frame, std::string* error)
{
    int code = ffmpeg().avcodec_send_frame(codec_, frame);
    if (code < 0) {
        fail(frame != nullptr ? "cannot encode frame " + std::to_string(framesSent_) + " of" : "cannot finish encoding",
             code, error);
        *error += encoderShortOfMemory(code);
        return false;
    }
    for (;;) {
        code = ffmpeg().avcodec_receive_packet(codec_, packet_);
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return true;
        }
        if (code < 0) {
            fail("cannot encode frame " + std::to_string(framesSent_) + " of", code, error);
            *error += encoderShortOfMemory(code);
            return false;
        }
        if (packet_->duration == 0) {
            packet_->duration = 1;  // one frame, in the codec's time base
        }
        ffmpeg().av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        code = ffmpeg().av_interleaved_write_frame(format_, packet_);  // takes the packet's data
        if (code < 0) {
            return fail("cannot write", code, error);
        }
    }
}

bool VideoWriter::addFrame(const Image& image, double seconds, std::string* error)
{
    const CLocaleScope inC;
    if (image.width != width_ || image.height != height_) {
        *error = "video " + path_ + ": frame size differs from the animation's";
        return false;
    }
    shownSeconds_ += seconds;
    // The video frames whose times fall before this frame ends; the slack
    // keeps a sum of steps that lands on a frame time from rounding past it.
    const long long due = static_cast<long long>(std::ceil(shownSeconds_ * framesPerSecond_ - 1e-6));
    if (due <= framesSent_) {
        return true;  // dropped: the video's rate is below the frames'
    }
    // The encoder may still hold the last picture; writing needs one of our own.
    int code = ffmpeg().av_frame_make_writable(frame_);
    if (code < 0) {
        return fail("cannot encode a frame of", code, error);
    }
    const uint8_t* source[1] = {image.rgba.data()};
    const int sourceStride[1] = {image.width * 4};
    ffmpeg().sws_scale(convert_, source, sourceStride, 0, frame_->height, frame_->data, frame_->linesize);
    for (; framesSent_ < due; ++framesSent_) {
        frame_->pts = framesSent_;
        if (!encode(frame_, error)) {
            return false;
        }
    }
    ffmpeg().avio_flush(io_);
    return file_->flush(error);
}

bool VideoWriter::close(std::string* error)
{
    if (closed_) {
        return true;
    }
    closed_ = true;
    const CLocaleScope inC;
    if (!encode(nullptr, error)) {
        return false;
    }
    const int code = ffmpeg().av_write_trailer(format_);
    if (code < 0) {
        return fail("cannot finish", code, error);
    }
    ffmpeg().avio_flush(io_);
    return file_->close(error);
}

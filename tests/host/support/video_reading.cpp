/*
 * Decodes a video completely into RGBA pictures, and measures pictures and MP4 structure for the
 * tests. readVideo opens the container from a path or through a forward-only reader, picks the
 * best video stream, notes its tags and sizes, then feeds packets to the decoder while takeFrames
 * collects and converts what comes out. One Decoding object owns every libav handle, so an early
 * return at any step releases what exists by then. rgbPsnr and mp4TopLevelBoxes work on plain
 * bytes and need no libav state.
 */
#include "tests/host/support/video_reading.h"

#include <cmath>
#include <cstdio>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Frees whatever was made, however far the reading got.
struct Decoding {
    std::FILE* stream = nullptr;  // for VideoSource::Stream
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    // The libav free functions used here accept null, so a half-built object is fine. The order
    // matters: the format context reads through io, and io reads from stream, so each goes before
    // what it depends on.
    ~Decoding()
    {
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io != nullptr) {
            // The buffer is freed through io because libavformat may have replaced the one passed
            // to avio_alloc_context, and avio_context_free does not free it.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }
};

// The file read in order, with no seek: how a stream arrives.
int readStream(void* opaque, uint8_t* bytes, int size)
{
    const std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(opaque));
    // A read callback reports the end with AVERROR_EOF, not with 0. A short read is fine and is
    // passed on as its byte count.
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

bool openStream(Decoding& d, const std::string& path)
{
    constexpr int kBufferBytes = 1 << 12;
    d.stream = std::fopen(path.c_str(), "rb");
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    d.io = d.stream != nullptr && buffer != nullptr
               ? avio_alloc_context(buffer, kBufferBytes, 0, d.stream, &readStream, nullptr, nullptr)
               : nullptr;
    if (d.io == nullptr) {
        // Without an AVIOContext nobody else owns the buffer, so it is freed here; av_free accepts
        // null. The open file is left to Decoding's destructor.
        av_free(buffer);
        return false;
    }
    d.io->seekable = 0;
    d.format = avformat_alloc_context();
    if (d.format == nullptr) {
        return false;
    }
    d.format->pb = d.io;
    // Marks pb as the caller's, so avformat_close_input leaves it alone and Decoding frees it
    // once.
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

std::string nameOr(const char* name) { return name != nullptr ? name : "?"; }

std::string libavText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The frames the decoder has ready, converted to RGBA.
bool takeFrames(Decoding& d, VideoContents* video)
{
    // One packet may give no frame, one or several, so this takes frames until the decoder has no
    // more to give for now.
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        // The cached context is reused while size and format stay the same and replaced when they
        // change, so a stream that changes size midway still converts.
        d.convert = sws_getCachedContext(d.convert, d.frame->width, d.frame->height,
                                         static_cast<AVPixelFormat>(d.frame->format), d.frame->width, d.frame->height,
                                         AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                                         nullptr, nullptr);
        if (d.convert == nullptr) {
            return false;
        }
        // As a player does: the matrix and range the frame is tagged with.
        const int matrix = d.frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : d.frame->colorspace;
        const int* table = sws_getCoefficients(matrix);
        // The 1 after the second table asks for full-range RGB output. The last three values are
        // brightness 0, then contrast and saturation in 16.16 fixed point, where 1 << 16 is 1.0,
        // so none of them alters the picture.
        sws_setColorspaceDetails(d.convert, table, d.frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0, table, 1, 0,
                                 1 << 16, 1 << 16);
        Image picture(d.frame->width, d.frame->height);
        uint8_t* target[1] = {picture.rgba.data()};
        const int stride[1] = {picture.width * 4};
        sws_scale(d.convert, d.frame->data, d.frame->linesize, 0, d.frame->height, target, stride);
        video->frames.push_back(std::move(picture));
    }
    return true;
}

}  // namespace

bool readVideo(const std::string& path, VideoContents* video, std::string* error, VideoSource source)
{
    // This setting holds for the whole process; failures are reported through `error` instead.
    av_log_set_level(AV_LOG_QUIET);
    *video = VideoContents();
    Decoding d;
    if (source == VideoSource::Stream && !openStream(d, path)) {
        *error = "cannot read " + path + " as a stream";
        return false;
    }
    // In stream mode the bytes come from the pb set by openStream, so no path is given. On failure
    // this call frees the format context and nulls the pointer, so the destructor does not free it
    // twice.
    int code = avformat_open_input(&d.format, source == VideoSource::Stream ? nullptr : path.c_str(), nullptr, nullptr);
    if (code < 0 || (code = avformat_find_stream_info(d.format, nullptr)) < 0) {
        *error = "cannot read " + path + ": " + libavText(code);
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) {
        *error = path + " holds no video stream libavcodec decodes";
        return false;
    }
    d.codec = avcodec_alloc_context3(decoder);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (d.codec == nullptr || d.frame == nullptr || d.packet == nullptr ||
        avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
        (code = avcodec_open2(d.codec, decoder, nullptr)) < 0) {
        *error = "cannot decode " + path + ": " + libavText(code);
        return false;
    }
    video->codec = decoder->name;
    const AVCodecParameters* parameters = d.format->streams[stream]->codecpar;
    video->primaries = nameOr(av_color_primaries_name(parameters->color_primaries));
    video->transfer = nameOr(av_color_transfer_name(parameters->color_trc));
    video->matrix = nameOr(av_color_space_name(parameters->color_space));
    video->range = nameOr(av_color_range_name(parameters->color_range));
    video->defaultTrack = (d.format->streams[stream]->disposition & AV_DISPOSITION_DEFAULT) != 0;
    if (const AVDictionaryEntry* tag = av_dict_get(d.format->streams[stream]->metadata, "DURATION", nullptr, 0)) {
        video->durationTag = tag->value;
    }
    video->width = d.codec->width;
    video->height = d.codec->height;
    // The container's duration is in units of 1/AV_TIME_BASE second: 2500000 becomes 2.5. An
    // unknown duration becomes -1.
    video->seconds = d.format->duration == AV_NOPTS_VALUE ? -1 : d.format->duration / double(AV_TIME_BASE);
    while ((code = av_read_frame(d.format, d.packet)) >= 0) {
        // Packets of other streams, such as audio, are skipped with code 0, but still
        // unreferenced, since av_read_frame hands over a reference each time.
        const bool ours = d.packet->stream_index == stream;
        code = ours ? avcodec_send_packet(d.codec, d.packet) : 0;
        av_packet_unref(d.packet);
        if (code < 0 || !takeFrames(d, video)) {
            *error = "cannot decode " + path + ": " + libavText(code);
            return false;
        }
    }
    // The loop ends on a negative code, and only the end of the file is a normal one.
    if (code != AVERROR_EOF) {
        *error = "cannot read " + path + ": " + libavText(code);
        return false;
    }
    avcodec_send_packet(d.codec, nullptr);  // the frames the decoder still holds
    if (!takeFrames(d, video)) {
        *error = "cannot decode " + path;
        return false;
    }
    return true;
}

double rgbPsnr(const Image& decoded, const Image& original)
{
    double squares = 0;
    long long samples = 0;
    for (std::size_t i = 0; i < decoded.rgba.size() && i < original.rgba.size(); ++i) {
        // Every fourth byte is alpha and stays out of the measure. If each colour sample is off by
        // 5, the mean square is 25 and the result is 10 * log10(65025 / 25), about 34.2 dB.
        if (i % 4 != 3) {
            const double difference = double(decoded.rgba[i]) - double(original.rgba[i]);
            squares += difference * difference;
            ++samples;
        }
    }
    // Also covers images without samples, and keeps the division below from dividing by zero.
    if (squares == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10 * std::log10(255.0 * 255.0 * double(samples) / squares);
}

std::vector<std::string> mp4TopLevelBoxes(const std::string& bytes)
{
    std::vector<std::string> boxes;
    const auto byte = [&](std::size_t at) {
        // Goes through unsigned char because a signed char of 0x80 or more would extend its sign
        // over the higher bytes of the size.
        return static_cast<unsigned long long>(static_cast<unsigned char>(bytes[at]));
    };
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        // The size is big-endian and includes its own 8-byte header: bytes 00 00 00 20 before
        // "ftyp" mean 32, so the next box starts 32 bytes on.
        unsigned long long size = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        boxes.push_back(bytes.substr(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {  // a 64-bit size follows the name
            size = 0;
            for (std::size_t i = 0; i < 8; ++i) {
                size = size << 8 | byte(at + 8 + i);
            }
        }
        if (size < 8) {
            break;  // 0: to the end of the file; less: not a box
        }
        at += static_cast<std::size_t>(size);
    }
    return boxes;
}

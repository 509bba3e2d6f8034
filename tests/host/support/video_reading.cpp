#include "tests/host/support/video_reading.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

namespace {

// Frees whatever was made, however far the reading got.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    ~Decoding()
    {
        sws_freeContext(convert);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::string libavText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The frames the decoder has ready, converted to RGBA.
bool takeFrames(Decoding& d, VideoContents* video)
{
    while (avcodec_receive_frame(d.codec, d.frame) == 0) {
        d.convert = sws_getCachedContext(d.convert, d.frame->width, d.frame->height,
                                         static_cast<AVPixelFormat>(d.frame->format), d.frame->width, d.frame->height,
                                         AV_PIX_FMT_RGBA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (d.convert == nullptr) {
            return false;
        }
        Image picture(d.frame->width, d.frame->height);
        uint8_t* target[1] = {picture.rgba.data()};
        const int stride[1] = {picture.width * 4};
        sws_scale(d.convert, d.frame->data, d.frame->linesize, 0, d.frame->height, target, stride);
        video->frames.push_back(std::move(picture));
    }
    return true;
}

}  // namespace

bool readVideo(const std::string& path, VideoContents* video, std::string* error)
{
    av_log_set_level(AV_LOG_QUIET);
    *video = VideoContents();
    Decoding d;
    int code = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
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
    video->width = d.codec->width;
    video->height = d.codec->height;
    video->seconds = d.format->duration == AV_NOPTS_VALUE ? -1 : d.format->duration / double(AV_TIME_BASE);
    while ((code = av_read_frame(d.format, d.packet)) >= 0) {
        const bool ours = d.packet->stream_index == stream;
        code = ours ? avcodec_send_packet(d.codec, d.packet) : 0;
        av_packet_unref(d.packet);
        if (code < 0 || !takeFrames(d, video)) {
            *error = "cannot decode " + path + ": " + libavText(code);
            return false;
        }
    }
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

#pragma once
// The FFmpeg functions the video writer calls, loaded when first needed.
//
// The host is not linked to the FFmpeg libraries: mapping and relocating
// them and the hundred-odd encoder libraries they pull in would cost every
// run's start (docs/benchmarks.md), and only a run that writes a video uses
// them. The first video asks for the table; the libraries are opened then
// by their sonames, which come from the headers the host was built against
// (libavcodec.so.59 for libavcodec 59), so the functions found are the ones
// those headers declare. Each member has its function's own type.

#include <array>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

class FfmpegLibrary {
public:
    enum Library { kAvcodec, kAvformat, kAvutil, kSwscale, kLibraryCount };
    using Sonames = std::array<std::string, kLibraryCount>;

    // The sonames of the FFmpeg the host was built against, by Library.
    static Sonames builtAgainst();
    // Opens the libraries named and looks up every function. Nothing is
    // closed again: a function found stays callable for the process's life.
    explicit FfmpegLibrary(const Sonames& sonames);
    FfmpegLibrary(const FfmpegLibrary&) = delete;
    FfmpegLibrary& operator=(const FfmpegLibrary&) = delete;

    // Whether every library opened and every function was found; if not,
    // what was missing ("cannot load libavcodec.so.59: ...", or
    // "libavcodec.so.59 has no avcodec_open2"), and the members are not to
    // be called.
    bool loaded() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
    decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name = nullptr;
    decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
    decltype(&::avcodec_open2) avcodec_open2 = nullptr;
    decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context = nullptr;
    decltype(&::avcodec_receive_packet) avcodec_receive_packet = nullptr;
    decltype(&::avcodec_send_frame) avcodec_send_frame = nullptr;
    decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
    decltype(&::av_packet_free) av_packet_free = nullptr;
    decltype(&::av_packet_rescale_ts) av_packet_rescale_ts = nullptr;

    decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2 = nullptr;
    decltype(&::avformat_free_context) avformat_free_context = nullptr;
    decltype(&::avformat_new_stream) avformat_new_stream = nullptr;
    decltype(&::avformat_write_header) avformat_write_header = nullptr;
    decltype(&::avio_alloc_context) avio_alloc_context = nullptr;
    decltype(&::avio_context_free) avio_context_free = nullptr;
    decltype(&::avio_flush) avio_flush = nullptr;
    decltype(&::av_interleaved_write_frame) av_interleaved_write_frame = nullptr;
    decltype(&::av_write_trailer) av_write_trailer = nullptr;

    decltype(&::av_d2q) av_d2q = nullptr;
    decltype(&::av_dict_free) av_dict_free = nullptr;
    decltype(&::av_dict_set) av_dict_set = nullptr;
    decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
    decltype(&::av_frame_free) av_frame_free = nullptr;
    decltype(&::av_frame_get_buffer) av_frame_get_buffer = nullptr;
    decltype(&::av_frame_make_writable) av_frame_make_writable = nullptr;
    decltype(&::av_free) av_free = nullptr;
    decltype(&::av_freep) av_freep = nullptr;
    decltype(&::av_log_set_level) av_log_set_level = nullptr;
    decltype(&::av_malloc) av_malloc = nullptr;
    decltype(&::av_opt_set) av_opt_set = nullptr;
    decltype(&::av_strerror) av_strerror = nullptr;

    decltype(&::sws_freeContext) sws_freeContext = nullptr;
    decltype(&::sws_getContext) sws_getContext = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;

private:
    // Opens one library; false with error_ set.
    bool open(const std::string& soname, void** handle);

    std::string error_;
};

// The table from the libraries the host was built against, loaded on the
// first call (once, whichever thread makes it). Check loaded() before
// calling through it.
const FfmpegLibrary& ffmpeg();

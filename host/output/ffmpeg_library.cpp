/*
 * Fills a table of FFmpeg function pointers at run time with dlopen and dlsym. The constructor
 * opens the libraries in the order of the Library enum, then looks up each name in the handle of
 * its own library. The first failure sets error_ and ends the work, so an empty error_ is what
 * marks the table as usable. Callers get the one shared table from ffmpeg() and check loaded()
 * before calling through it.
 */
#include "host/output/ffmpeg_library.h"

#include <dlfcn.h>

namespace {

// One function of the table: the library it is looked up in, its name, and
// the member its address goes into.
struct FfmpegFunction {
    // Indexes both the handles and the sonames, so a failed lookup can name its library.
    FfmpegLibrary::Library library;
    const char* name;
    void** slot;
};

// A member as dlsym's answer is stored into it: the way POSIX gives for
// putting an object pointer into a function pointer.
template <typename Function>
void** ffmpegSlot(Function* member)
{
    // Relies on a function pointer having the size and representation of a void*, which POSIX
    // systems provide for dlsym but C++ itself does not promise.
    return reinterpret_cast<void**>(member);
}

// dlerror's text without the soname it starts with, which the message
// names already.
std::string ffmpegLoadFailure(const std::string& soname)
{
    // dlerror clears its message when read, so it is called once, straight after the failed
    // dlopen, and may return null.
    const char* text = dlerror();
    std::string reason = text != nullptr ? text : "not found";
    const std::string named = soname + ": ";
    if (reason.compare(0, named.size(), named) == 0) {
        reason.erase(0, named.size());
    }
    return reason;
}

}  // namespace

FfmpegLibrary::Sonames FfmpegLibrary::builtAgainst()
{
    // The order must follow the Library enum, since the constructor picks sonames by that index.
    return {
        "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
        "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
        "libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR),
    };
}

// RTLD_NOW resolves the library's symbols at once, so a missing dependency fails here with a
// message and not in the middle of a video. RTLD_LOCAL keeps its symbols from resolving references
// in libraries loaded later.
bool FfmpegLibrary::open(const std::string& soname, void** handle)
{
    *handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (*handle == nullptr) {
        error_ = "cannot load " + soname + ": " + ffmpegLoadFailure(soname);
        return false;
    }
    return true;
}

FfmpegLibrary::FfmpegLibrary(const Sonames& sonames)
{
    // The handles are dropped on return without dlclose, which is what keeps the looked-up
    // addresses valid after this array is gone.
    std::array<void*, kLibraryCount> handles{};
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!open(sonames[i], &handles[i])) {
            return;
        }
    }
    // Each name is paired with its member by hand, and the compiler cannot check the pair once the
    // slot is a void**. A member added to the class needs a row here too, or it stays null while
    // loaded() still returns true.
    const FfmpegFunction functions[] = {
        {kAvcodec, "avcodec_alloc_context3", ffmpegSlot(&avcodec_alloc_context3)},
        {kAvcodec, "avcodec_find_encoder_by_name", ffmpegSlot(&avcodec_find_encoder_by_name)},
        {kAvcodec, "avcodec_free_context", ffmpegSlot(&avcodec_free_context)},
        {kAvcodec, "avcodec_open2", ffmpegSlot(&avcodec_open2)},
        {kAvcodec, "avcodec_parameters_from_context", ffmpegSlot(&avcodec_parameters_from_context)},
        {kAvcodec, "avcodec_receive_packet", ffmpegSlot(&avcodec_receive_packet)},
        {kAvcodec, "avcodec_send_frame", ffmpegSlot(&avcodec_send_frame)},
        {kAvcodec, "av_packet_alloc", ffmpegSlot(&av_packet_alloc)},
        {kAvcodec, "av_packet_free", ffmpegSlot(&av_packet_free)},
        {kAvcodec, "av_packet_rescale_ts", ffmpegSlot(&av_packet_rescale_ts)},

        {kAvformat, "avformat_alloc_output_context2", ffmpegSlot(&avformat_alloc_output_context2)},
        {kAvformat, "avformat_free_context", ffmpegSlot(&avformat_free_context)},
        {kAvformat, "avformat_new_stream", ffmpegSlot(&avformat_new_stream)},
        {kAvformat, "avformat_write_header", ffmpegSlot(&avformat_write_header)},
        {kAvformat, "avio_alloc_context", ffmpegSlot(&avio_alloc_context)},
        {kAvformat, "avio_context_free", ffmpegSlot(&avio_context_free)},
        {kAvformat, "avio_flush", ffmpegSlot(&avio_flush)},
        {kAvformat, "av_interleaved_write_frame", ffmpegSlot(&av_interleaved_write_frame)},
        {kAvformat, "av_write_trailer", ffmpegSlot(&av_write_trailer)},

        {kAvutil, "av_d2q", ffmpegSlot(&av_d2q)},
        {kAvutil, "av_dict_free", ffmpegSlot(&av_dict_free)},
        {kAvutil, "av_dict_set", ffmpegSlot(&av_dict_set)},
        {kAvutil, "av_frame_alloc", ffmpegSlot(&av_frame_alloc)},
        {kAvutil, "av_frame_free", ffmpegSlot(&av_frame_free)},
        {kAvutil, "av_frame_get_buffer", ffmpegSlot(&av_frame_get_buffer)},
        {kAvutil, "av_frame_make_writable", ffmpegSlot(&av_frame_make_writable)},
        {kAvutil, "av_free", ffmpegSlot(&av_free)},
        {kAvutil, "av_freep", ffmpegSlot(&av_freep)},
        {kAvutil, "av_log_set_level", ffmpegSlot(&av_log_set_level)},
        {kAvutil, "av_malloc", ffmpegSlot(&av_malloc)},
        {kAvutil, "av_opt_set", ffmpegSlot(&av_opt_set)},
        {kAvutil, "av_strerror", ffmpegSlot(&av_strerror)},

        {kSwscale, "sws_freeContext", ffmpegSlot(&sws_freeContext)},
        {kSwscale, "sws_getContext", ffmpegSlot(&sws_getContext)},
        {kSwscale, "sws_scale", ffmpegSlot(&sws_scale)},
    };
    for (const FfmpegFunction& function : functions) {
        *function.slot = dlsym(handles[function.library], function.name);
        // Stops at the first missing function: the members of earlier rows are set by then and
        // those of later rows are still null.
        if (*function.slot == nullptr) {
            error_ = sonames[function.library] + " has no " + function.name;
            return;
        }
    }
}

const FfmpegLibrary& ffmpeg()
{
    // A function-local static is initialised once even when threads race to it. A failed load is
    // kept as well, so later calls return the same error without trying again.
    static const FfmpegLibrary installed(FfmpegLibrary::builtAgainst());
    return installed;
}

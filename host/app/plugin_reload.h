#pragma once
// --watch: the plug-in reloaded in the window each time its file is
// rebuilt. Between frames it asks the file's watch (host/file/file_watch.h)
// whether a change has settled; then it copies the file into memory
// (memory_copy.h), tries the copy in a child (plugin_check.h) while the
// frames go on, and, when the child passed, loads the same copy and hands
// it to ModelerHost::replacePlugin. The outcome is shown in the window
// (FrameSurface::showNotice) and said on stderr: "reloaded libfoo.so in
// 84 ms", or why the plug-in running keeps running.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/app/plugin_check.h"
#include "host/core/modeler_host.h"
#include "host/file/file_watch.h"
#include "host/file/memory_copy.h"
#include "host/surface/frame_surface.h"

class PluginReload {
public:
    // `pluginPath` as the host reaches it from its work folder, `shownPath`
    // as the user gave it; `checkCommand` the child's command line without
    // the plug-in, which goes last; `say` one line on stderr.
    PluginReload(std::string pluginPath, std::string shownPath, std::vector<std::string> checkCommand,
                 std::function<void(const std::string&)> say);

    // Starts watching. False with `error` when the file cannot be watched.
    bool start(std::string* error);

    // Between frames, the GL context current. True when the plug-in was
    // replaced now: the frame drawn next is then the run's next frame
    // replayed from 0 in the new plug-in (ModelerHost::drawFrameAtSteps).
    bool beforeFrame(ModelerHost& host, FrameSurface& surface);

private:
    // The file settled: its copy made and tried in a child.
    void beginCheck(FrameSurface& surface);
    // The child passed: the copy loaded and put in place.
    bool replace(ModelerHost& host, FrameSurface& surface);
    void refuse(FrameSurface& surface, const std::string& why);

    std::string pluginPath_;
    std::string shownPath_;
    std::string fileName_;
    std::vector<std::string> checkCommand_;
    std::function<void(const std::string&)> say_;
    std::unique_ptr<FileWatch> watch_;
    bool changed_ = false;  // settled while a check ran: tried once that one is over
    MemoryCopy copy_;       // the build being tried
    PluginCheck check_;
    std::chrono::steady_clock::time_point began_;
};

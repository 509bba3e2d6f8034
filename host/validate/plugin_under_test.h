#pragma once
// The plug-in as a check drives it: the host's own ModelerHost on a small
// headless surface, initialised as the boundary promises, drawing frames
// one at a time while the check looks at OpenGL and the panel in between.
// Every entry-point call is told to check_progress first.

#include <memory>
#include <string>
#include <vector>

#include "host/controls/user_action.h"
#include "host/core/modeler_host.h"
#include "host/surface/headless_surface.h"
#include "host/validate/validation_check.h"

class PluginUnderTest {
public:
    // Loads the drawing library and the plug-in and makes the GL context
    // current; null with `error` when either will not load.
    static std::unique_ptr<PluginUnderTest> load(const CheckSettings& settings, std::string* error);

    // patchControl, getExportModelName, assignID, init. False with `error`
    // when the name is refused or init returns false.
    bool initialise(std::string* error);
    // load and initialise in one.
    static std::unique_ptr<PluginUnderTest> ready(const CheckSettings& settings, std::string* error);

    // Starts a frame (the GL context current); then drawFrame, then endFrame.
    void beginFrame();
    FrameRecord drawFrame();
    void endFrame(const FrameRecord& record);
    // All three.
    FrameRecord frame();
    // Frames drawn so far.
    int frames() const { return frames_; }
    // Tells check_progress the frame about to be drawn, with `context`.
    void setContext(std::string context) { context_ = std::move(context); }

    // The area the host draws each frame into: x, y, width, height.
    void viewport(int area[4]) const;
    // Takes a session's action as the host takes a session line's.
    void apply(const UserAction& action);

    ModelerHost& host() { return *host_; }
    // Every line the host's boundary monitor reported, in order.
    const std::vector<std::string>& monitorLines() const { return *lines_; }

private:
    PluginUnderTest() = default;

    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
    std::unique_ptr<ModelerHost> host_;
    HeadlessSurface* surface_ = nullptr;  // the process's one surface (see load)
    int frames_ = 0;
    std::string context_;
};

// Whether this process has made its headless surface: a process forked
// after that cannot draw (the renderer's threads stay behind in the parent).
bool processHasSurface();

// The frames' drawing-library calls, byte for byte, as one number per frame.
unsigned long long frameDigest(const FrameRecord& record);

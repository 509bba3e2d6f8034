#pragma once
// One host session with one plug-in: the drawing library, the loaded
// plug-in, its control panel, the animation clock, the camera, and the
// drawing of one frame. Both the headless runner and the window drive a
// session through drawFrame.
//
// Order of use:
//   1. load()          dlopen the drawing library and the plug-in (no GL needed)
//   2. initialise()    patchControl, getExportModelName, assignID, init; the
//                      plug-in registers its controls. Call with the GL
//                      context current: a plug-in may use it in init.
//   3. drawFrame()     once per frame, GL context current.

#include <memory>
#include <string>
#include <vector>

#include "host/core/animation_clock.h"
#include "host/core/boundary_monitor.h"
#include "host/core/camera.h"
#include "host/core/control_panel.h"
#include "host/core/eye_reading.h"
#include "host/core/host_callbacks.h"
#include "host/core/modeler_library.h"
#include "host/core/plugin_loader.h"

struct HostSetup {
    std::string pluginPath;
    std::string modelerPath;
    double step = AnimationClock::kDefaultStep;
    int modelId = 1;  // handed to assignID and to every redraw_driver
    Camera camera;    // the view the run starts from
    int samples = 4;  // anti-aliasing samples per pixel; 1 draws without
};

// What one frame was: its number (from 0), the animation time the plug-in
// read, whether the clock was playing, and what the primitives showed.
struct FrameRecord {
    int index = 0;
    double time = 0;
    bool playing = false;
    EyeObservation eyes;
    int primitiveCalls = 0;
    double pluginSeconds = 0;  // wall time inside redraw_driver (see setMeasurePluginCost)
};

class ModelerHost {
public:
    // Null, with one line in `error`, when the library or the plug-in cannot be loaded.
    static std::unique_ptr<ModelerHost> load(const HostSetup& setup, BoundaryMonitor::Reporter reporter,
                                             std::string* error);
    ~ModelerHost();
    ModelerHost(const ModelerHost&) = delete;
    ModelerHost& operator=(const ModelerHost&) = delete;

    // Returns init's result.
    bool initialise();

    // Clears the area of width x height at (x, y) (GL pixels, origin bottom
    // left), sets the camera for that area's aspect, advances the clock by
    // one tick and calls redraw_driver.
    FrameRecord drawFrame(int width, int height, int x = 0, int y = 0);

    // For measuring: wait for OpenGL to finish before and after redraw_driver,
    // so FrameRecord::pluginSeconds covers the plug-in's whole cost, its
    // drawing included, not just issuing the calls. Slows every frame.
    void setMeasurePluginCost(bool on) { measurePluginCost_ = on; }

    ControlPanel& panel() { return panel_; }
    const ControlPanel& panel() const { return panel_; }
    AnimationClock& clock() { return clock_; }
    Camera& camera() { return camera_; }
    const std::string& modelName() const { return modelName_; }
    const std::string& pluginPath() const { return plugin_->path(); }
    int framesDrawn() const { return framesDrawn_; }
    // Calls of reserved callbacks so far; nonzero means the plug-in broke the boundary.
    int reservedCalls() const { return monitor_.reservedCalls(); }

    // The background the scene is drawn on (RGB 0..1).
    static constexpr float kBackground[3] = {0.11f, 0.12f, 0.15f};

private:
    ModelerHost(const HostSetup& setup, BoundaryMonitor::Reporter reporter);
    static void observe(const ModelerCall* call, void* user);

    HostSetup setup_;
    ControlPanel panel_;
    AnimationClock clock_;
    Camera camera_;
    BoundaryMonitor monitor_;
    CallbackState callbackState_;
    std::unique_ptr<CallbackBinding> binding_;
    std::unique_ptr<ModelerLibrary> modeler_;
    std::unique_ptr<LoadedPlugin> plugin_;
    std::string modelName_;
    std::vector<ModelerCall> calls_;  // this frame's primitive calls
    int framesDrawn_ = 0;
    bool measurePluginCost_ = false;
};

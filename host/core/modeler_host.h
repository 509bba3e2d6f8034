#pragma once
// One host session with one plug-in: the drawing library, the loaded
// plug-in, its control panel, the animation clock, the camera, and the
// drawing of one frame. The frame loop drives it through drawFrame, the same
// for the headless and the window surface.
//
// Order of use:
//   1. load()          dlopen the drawing library and the plug-in (no GL needed)
//   2. initialise()    patchControl, getExportModelName, assignID, init; the
//                      plug-in registers its controls. Call with the GL
//                      context current: a plug-in may use it in init.
//   3. fitCamera()     when the run shows the fitted view: once, before the
//                      first frame, GL context current.
//   4. drawFrame()     once per frame, GL context current.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/abi/boundary_monitor.h"
#include "host/abi/host_callbacks.h"
#include "host/abi/modeler_library.h"
#include "host/abi/plugin_loader.h"
#include "host/controls/animation_clock.h"
#include "host/controls/camera.h"
#include "host/controls/camera_text.h"
#include "host/controls/control_panel.h"
#include "host/controls/frame_steps.h"
#include "host/core/feedback_bounds.h"
#include "host/core/plugin_call_meter.h"
#include "host/frame/frame_record.h"

// Whether a frame is drawn for its picture, or unseen: the plug-in's whole
// redraw_driver in the state a drawn frame promises, the drawing library's
// primitives drawing nothing but still reported, nothing cleared by the
// host (a frame no output takes a picture of, a seek's replayed frames).
enum class FrameSight { Seen, Unseen };

struct HostSetup {
    std::string pluginPath;
    std::string modelerPath;
    double step = AnimationClock::kDefaultStep;
    int modelId = 1;      // handed to assignID and to every redraw_driver
    CameraChoice camera;  // the view the run starts from; default fit
    static constexpr int kDefaultSamples = 4;
    int samples = kDefaultSamples;  // anti-aliasing samples per pixel; 1 draws without
    // Whether the GL state the host relies on (host_gl_state.h) is put back
    // after redraw_driver, with a warning, when the plug-in left it changed.
    bool putBackGlState = true;
    // Whether the plug-in is loaded from a copy in memory (memory_copy.h),
    // as a run that reloads it does, so that a build that rewrites the
    // file in place leaves the running image alone.
    bool loadFromCopy = false;
};

class ModelerHost {
public:
    // Null, with one line in `error`, when the library or the plug-in cannot be loaded.
    static std::unique_ptr<ModelerHost> load(const HostSetup& setup, BoundaryMonitor::Reporter reporter,
                                             std::string* error);
    ~ModelerHost();
    ModelerHost(const ModelerHost&) = delete;
    ModelerHost& operator=(const ModelerHost&) = delete;

    // False with `error` when the plug-in is refused for its model's name
    // (model_name_reading.h); init is then not called. Else true, with
    // init's result in `initialised`.
    bool initialise(bool* initialised, std::string* error);

    // Hot reload: the plug-in `fresh` (loaded, not yet called) takes the
    // place of the running one, which is never called again and stays
    // loaded, as the boundary keeps its callbacks valid until it is
    // unloaded; its files stay where it wrote them. `fresh` goes through
    // patchControl to init as the first did, registering into a panel of
    // its own; when init returns true that panel becomes the run's, each
    // control that was there before by the same id, label and kind keeping
    // its value, a new one starting at its initial value, one gone dropped.
    // The clock and the camera are left as they are. False with `error`
    // (the running plug-in kept, its panel untouched) when the name is
    // refused or init returns false.
    bool replacePlugin(std::unique_ptr<LoadedPlugin> fresh, std::string* error);

    // One frame, as the boundary promises it to the plug-in: the area of
    // width x height at (x, y) (GL pixels, origin bottom left) cleared to
    // kBackground, depth testing on, the camera in the projection matrix for
    // that area's aspect and the modelview the identity, the clock ticked
    // once; then redraw_driver. Returns the frame with every drawing-library
    // call the plug-in made in it. Unseen, the same frame in every respect
    // (numbered, the clock ticked, its calls recorded and checked) but for
    // the clear and the primitives' drawing.
    FrameRecord drawFrame(int width, int height, int x = 0, int y = 0, FrameSight sight = FrameSight::Seen);

    // A seek: frame `frame` again, by the run's one numbering
    // (frame_steps.h), at the clock's steps that frame showed. Rewinds and
    // replays the frames before it
    // playing, each a whole repaint (the plug-in's state moves as in that
    // run, its own GL calls made in the state drawFrame promises) with the
    // drawing library's primitives drawing nothing, nothing cleared or read
    // by the host and no frame counted, then draws it as drawFrame does (a
    // frame of its own, numbered on), with soughtTo set. The clock plays or
    // pauses after it as before.
    // `stopped`, asked before each hidden step, ends the replay early (a stop
    // signal, say): the frame reached is drawn, `soughtTo` saying which.
    // `sight` is the sought frame's, as drawFrame's.
    FrameRecord drawFrameAt(long long frame, int width, int height, int x = 0, int y = 0,
                            const std::function<bool()>& stopped = nullptr, FrameSight sight = FrameSight::Seen);
    // The same seek named by the clock's steps rather than a frame (for
    // measuring a replay of so many steps): `soughtTo` the frame that shows
    // them (FrameSteps::frameShowing).
    FrameRecord drawFrameAtSteps(long long steps, int width, int height, int x = 0, int y = 0,
                                 FrameSight sight = FrameSight::Seen);

    // Measures what the plug-in draws and fits the view to it: one repaint
    // (redraw_driver) in feedback mode, nothing drawn to the picture, the
    // panel and the clock as they are (not ticked, no frame counted), then
    // Camera::framing of its bounds for a picture of width x height. A
    // scene more than the feedback buffer holds is measured again with a
    // larger one, up to a cap; the plain view when nothing comes back or
    // the scene overflows even that (with a warning: the view is not
    // fitted). The camera becomes the setup's choice made with that view.
    void fitCamera(int width, int height);
    // Whether the run's own starting view needs fitCamera.
    bool startsFromFittedView() const { return setup_.camera.needsFit(); }
    // The fitted view, once fitCamera has run; the plain view before.
    const Camera& fittedCamera() const { return fitted_; }

    ControlPanel& panel() { return panel_; }
    AnimationClock& clock() { return clock_; }
    // The clock's steps at each frame drawn, by frame number.
    const FrameSteps& frameSteps() const { return frameSteps_; }
    Camera& camera() { return camera_; }
    const std::string& modelName() const { return modelName_; }
    // The boundary version the plug-in declares, if any (plugin_loader.h).
    const VersionDeclaration& declaredVersion() const { return plugin_->declaration(); }
    // Calls of reserved callbacks so far; nonzero means the plug-in broke the boundary.
    int reservedCalls() const { return monitor_.reservedCalls(); }

    // Each frame's redraw_driver is always timed (FrameRecord::pluginSeconds);
    // measured in full (--stats), before initialise, its GL calls and every
    // process's heap in use after each entry point too (plugin_call_meter.h).
    void measurePluginInFull(bool on);
    // The process's heap in use after the plug-in's init, and after its
    // last call, in bytes, the GL driver idle.
    long long pluginHeapAfterInit() const { return heapAfterInit_; }
    long long pluginHeapHeld() const { return meter_.heapInUse(); }

    // The background the scene is drawn on (RGB 0..1).
    static constexpr float kBackground[3] = {0.11f, 0.12f, 0.15f};

private:
    ModelerHost(const HostSetup& setup, BoundaryMonitor::Reporter reporter);
    static void observe(const ModelerCall* call, void* user);
    // patchControl to init of `plugin`, registering into `panel`.
    bool runInit(const LoadedPlugin& plugin, ControlPanel& panel, bool* initialised, std::string* error);
    // Warns of a primitive called outside redraw_driver or given geometry that is not finite.
    void checkCall(const ModelerCall& call);
    // The state every repaint starts from, whatever it draws into.
    static void prepareSceneState();
    // The state a frame's redraw_driver finds in the area, seen or unseen;
    // the area cleared first only when seen.
    void prepareFrameState(int width, int height, int x, int y, FrameSight sight);
    // A repaint nobody sees: the state of drawFrame's, no clear; the
    // primitives are off (ModelerLibrary::setDrawing) while it runs.
    void repaintUnseen(int width, int height, int x, int y);
    // A seek's first part: the clock rewound and played, `steps` repaints
    // replayed unseen, or fewer when `stopped`; returns how many.
    long long replayUnseen(long long steps, int width, int height, int x, int y, const std::function<bool()>& stopped);
    // Its second: the frame drawn as the one `shown` again, the clock paused
    // after it unless `wasPlaying`.
    FrameRecord drawSought(long long shown, bool wasPlaying, int width, int height, int x, int y, FrameSight sight);
    // redraw_driver, and the host's GL state put back after it
    // (HostSetup::putBackGlState); unseen, the primitives off while it runs.
    void redraw(FrameSight sight = FrameSight::Seen);
    void redrawKeepingGlState();
    void callRedrawDriver();
    // This frame's drawing-library calls handed to its record.
    void keepCalls(FrameRecord* record);
    // One measuring repaint into a feedback buffer of `valueCount` values:
    // false when the scene overflowed it (`bounds` then empty).
    bool measureScene(const FeedbackFrame& frame, int valueCount, SceneBounds* bounds);

    HostSetup setup_;
    ControlPanel panel_;
    AnimationClock clock_;
    Camera camera_;
    Camera fitted_;
    BoundaryMonitor monitor_;
    CallbackState callbackState_;
    std::unique_ptr<CallbackBinding> binding_;
    std::unique_ptr<ModelerLibrary> modeler_;
    std::unique_ptr<LoadedPlugin> plugin_;
    std::vector<std::unique_ptr<LoadedPlugin>> retired_;  // loaded for good, never called again
    std::string modelName_;
    std::vector<ModelerCall> calls_;  // this frame's drawing-library calls
    FrameSteps frameSteps_;
    int framesDrawn_ = 0;
    PluginCallMeter meter_;
    // The room calls_ keeps when the plug-in is measured in full, so that it
    // seldom grows while redraw_driver runs.
    static constexpr std::size_t kCallsKept = 1 << 14;
    PluginCallCost lastRedraw_;  // the cost of the latest redraw_driver
    long long heapAfterInit_ = 0;
};

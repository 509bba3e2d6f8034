#include "host/core/modeler_host.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "host/abi/entry_point_guard.h"
#include "host/abi/model_name_reading.h"
#include "host/controls/kept_values.h"
#include "host/core/feedback_bounds.h"
#include "host/core/host_gl_state.h"
#include "host/frame/modeler_primitive_kind.h"

namespace {

// The base name of a path, for naming the plug-in in a warning.
std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string glErrorName(GLenum error)
{
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(error));
        return hex;
    }
    }
}

// Every error OpenGL holds, each once; bounded, as a lost context may answer
// an error on every call.
std::vector<GLenum> pendingGlErrors()
{
    std::vector<GLenum> errors;
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        if (std::find(errors.begin(), errors.end(), error) == errors.end()) {
            errors.push_back(error);
        }
    }
    return errors;
}

}  // namespace

ModelerHost::ModelerHost(const HostSetup& setup, BoundaryMonitor::Reporter reporter)
    : setup_(setup), clock_(setup.step), camera_(setup.camera.resolve(Camera())), monitor_(std::move(reporter))
{
    callbackState_.panel = &panel_;
    callbackState_.clock = &clock_;
    callbackState_.monitor = &monitor_;
    callbackState_.modelId = setup.modelId;
}

ModelerHost::~ModelerHost()
{
    if (modeler_) {
        modeler_->setObserver(nullptr, nullptr);
    }
}

std::unique_ptr<ModelerHost> ModelerHost::load(const HostSetup& setup, BoundaryMonitor::Reporter reporter,
                                               std::string* error)
{
    std::unique_ptr<ModelerHost> host(new ModelerHost(setup, std::move(reporter)));
    // The drawing library first, made global, so the plug-in's primitives
    // bind to it when the plug-in is loaded.
    host->modeler_ = ModelerLibrary::load(setup.modelerPath, error);
    if (!host->modeler_) {
        return nullptr;
    }
    if (setup.loadFromCopy) {
        MemoryCopy copy;
        if (MemoryCopy::make(setup.pluginPath, &copy, error)) {
            host->plugin_ = LoadedPlugin::load(std::move(copy), setup.pluginPath, error);
        } else {
            *error = "plug-in " + *error;
        }
    } else {
        host->plugin_ = LoadedPlugin::load(setup.pluginPath, error);
    }
    if (!host->plugin_) {
        return nullptr;
    }
    host->modeler_->setObserver(&ModelerHost::observe, host.get());
    host->binding_ = std::make_unique<CallbackBinding>(host->callbackState_);
    return host;
}

bool ModelerHost::initialise(bool* initialised, std::string* error)
{
    const bool named = runInit(*plugin_, panel_, initialised, error);
    heapAfterInit_ = meter_.heapInUse();
    return named;
}

bool ModelerHost::runInit(const LoadedPlugin& plugin, ControlPanel& panel, bool* initialised, std::string* error)
{
    const PluginEntryPoints& entry = plugin.entryPoints();
    callbackState_.panel = &panel;
    {
        EntryPointCall running("patchControl");
        meter_.measure([&] { patchHostCallbacks(entry.patchControl); });
    }
    {
        // Not measured: the host's reading of the name runs around the call.
        EntryPointCall running("getExportModelName");
        if (!readModelName(entry.getExportModelName, &modelName_, error)) {
            callbackState_.panel = &panel_;
            return false;
        }
    }
    monitor_.identifyPlugin(modelName_, fileNameOf(setup_.pluginPath));
    {
        EntryPointCall running("assignID");
        meter_.measure([&] { entry.assignID(setup_.modelId); });
    }
    // Controls are registered in init and nowhere else.
    EntryPointCall running("init");
    callbackState_.inInit = true;
    meter_.measure([&] { *initialised = entry.init(); });
    callbackState_.inInit = false;
    callbackState_.panel = &panel_;
    return true;
}

bool ModelerHost::replacePlugin(std::unique_ptr<LoadedPlugin> fresh, std::string* error)
{
    const std::string runningName = modelName_;
    ControlPanel panel;
    bool initialised = false;
    if (!runInit(*fresh, panel, &initialised, error) || !initialised) {
        if (!initialised && error->empty()) {
            *error = "its init returned false: its model cannot be drawn";
        }
        modelName_ = runningName;
        monitor_.identifyPlugin(modelName_, fileNameOf(setup_.pluginPath));
        // Its entry points ran: it stays loaded too, never called again.
        retired_.push_back(std::move(fresh));
        return false;
    }
    keepValues(panel_, &panel);
    panel_ = std::move(panel);
    retired_.push_back(std::move(plugin_));
    plugin_ = std::move(fresh);
    return true;
}

FrameRecord ModelerHost::drawFrame(int width, int height, int x, int y, FrameSight sight)
{
    FrameRecord record;
    record.index = framesDrawn_;
    record.playing = clock_.tick();
    record.time = clock_.time();
    frameSteps_.add(clock_.steps());

    prepareFrameState(width, height, x, y, sight);
    pendingGlErrors();  // the host's own, if any: only the plug-in's count below
    redraw(sight);
    for (const GLenum error : pendingGlErrors()) {
        monitor_.glErrorAfterFrame(glErrorName(error), framesDrawn_);
    }
    keepCalls(&record);
    record.pluginSeconds = lastRedraw_.seconds;
    record.glCalls = lastRedraw_.glCalls;
    ++framesDrawn_;
    return record;
}

void ModelerHost::prepareFrameState(int width, int height, int x, int y, FrameSight sight)
{
    glViewport(x, y, width, height);
    // The clear ignores the viewport: hold it to the area, so a window's
    // panel beside the view is left alone. The box and the colour are set
    // unseen too, so that redraw_driver finds a drawn frame's state.
    glScissor(x, y, width, height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    if (sight == FrameSight::Seen) {
        glEnable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    prepareSceneState();
    // The camera goes into the projection matrix; the plug-in starts each
    // frame from an identity modelview (its light is placed in that frame).
    camera_.apply(width, height);
}

FrameRecord ModelerHost::drawFrameAt(long long frame, int width, int height, int x, int y,
                                     const std::function<bool()>& stopped, FrameSight sight)
{
    const long long steps = frameSteps_.stepsOf(frame);
    const bool wasPlaying = clock_.playing();
    const long long reached = replayUnseen(steps, width, height, x, y, stopped);
    // Looked up before the frame drawn adds its own steps.
    const long long shown = reached == steps ? frame : frameSteps_.frameShowing(reached);
    return drawSought(shown >= 0 ? shown : frame, wasPlaying, width, height, x, y, sight);
}

FrameRecord ModelerHost::drawFrameAtSteps(long long steps, int width, int height, int x, int y, FrameSight sight)
{
    const bool wasPlaying = clock_.playing();
    const long long shown = frameSteps_.frameShowing(replayUnseen(steps, width, height, x, y, nullptr));
    return drawSought(shown, wasPlaying, width, height, x, y, sight);
}

long long ModelerHost::replayUnseen(long long steps, int width, int height, int x, int y,
                                    const std::function<bool()>& stopped)
{
    clock_.rewind();
    clock_.play();
    // The frames before are replayed unseen: the plug-in's state moves as
    // in the run, its own GL calls run in the state a frame promises, and
    // the host clears and reads nothing; the sought frame drawn next covers
    // the area whole (or is unseen too).
    long long i = 0;
    for (; i < steps && !(stopped && stopped()); ++i) {
        clock_.tick();
        repaintUnseen(width, height, x, y);
    }
    calls_.clear();
    return i;
}

FrameRecord ModelerHost::drawSought(long long shown, bool wasPlaying, int width, int height, int x, int y,
                                    FrameSight sight)
{
    FrameRecord record = drawFrame(width, height, x, y, sight);
    record.soughtTo = shown;
    if (!wasPlaying) {
        clock_.pause();
    }
    return record;
}

void ModelerHost::fitCamera(int width, int height)
{
    // Every vertex comes back scaled by kScale into the clip volume, so the
    // scene within kSceneReach of the origin is measured whole (the camera's
    // targets keep within 1000 of it); the large viewport keeps the window
    // coordinates fine-grained.
    constexpr double kSceneReach = 2000.0;
    constexpr double kScale = 1.0 / kSceneReach;
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    FeedbackFrame frame;
    frame.viewportWidth = std::max(1, std::min({largest[0], largest[1], 8192}));
    frame.viewportHeight = frame.viewportWidth;
    frame.scale = kScale;

    // Room for about 23 000 triangles first (a polygon: a token, a count, 3
    // values a vertex), four times as much on each overflow, up to about 3
    // million (128 MiB, for a moment): a scene of a few thousand spheres.
    constexpr int kFirstValues = 1 << 18;
    constexpr int kMostValues = 1 << 25;
    SceneBounds bounds;
    bool whole = false;
    for (int values = kFirstValues; !whole; values = std::min(values * 4, kMostValues)) {
        whole = measureScene(frame, values, &bounds);
        if (!whole && values == kMostValues) {
            monitor_.sceneTooLargeToFit(kMostValues);
            break;
        }
    }
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    fitted_ = bounds.empty ? Camera() : Camera::framing(bounds.low, bounds.high, aspect);
    camera_ = setup_.camera.resolve(fitted_);
}

bool ModelerHost::measureScene(const FeedbackFrame& frame, int valueCount, SceneBounds* bounds)
{
    std::vector<GLfloat> values(static_cast<std::size_t>(valueCount));
    glFeedbackBuffer(valueCount, GL_3D, values.data());
    glRenderMode(GL_FEEDBACK);
    glViewport(frame.viewportX, frame.viewportY, frame.viewportWidth, frame.viewportHeight);
    prepareSceneState();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(frame.scale, frame.scale, frame.scale);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    redraw();
    calls_.clear();  // the measuring repaint is no frame
    // Negative on an overflow: the buffer holds only part of the scene.
    const GLint count = glRenderMode(GL_RENDER);
    *bounds = count > 0 ? feedbackBounds(values.data(), count, frame) : SceneBounds();
    return count >= 0;
}

void ModelerHost::repaintUnseen(int width, int height, int x, int y)
{
    prepareFrameState(width, height, x, y, FrameSight::Unseen);
    redraw(FrameSight::Unseen);
}

void ModelerHost::prepareSceneState()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Plug-ins scale their primitives; keep the normals unit length.
    glEnable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
}

void ModelerHost::redraw(FrameSight sight)
{
    calls_.clear();
    // Unseen, the drawing library's primitives only report: the frame's
    // calls are recorded and checked as a drawn frame's.
    const bool unseen = sight == FrameSight::Unseen;
    if (unseen) {
        modeler_->setDrawing(false);
    }
    redrawKeepingGlState();
    if (unseen) {
        modeler_->setDrawing(true);
    }
}

void ModelerHost::redrawKeepingGlState()
{
    if (!setup_.putBackGlState) {
        callRedrawDriver();
        return;
    }
    // Put back whatever the host's clearing and read-back rely on: a pack
    // row length or a framebuffer the plug-in left would make the next
    // read-back write past its picture or read the wrong one.
    const HostGlState before = HostGlState::current();
    callRedrawDriver();
    const std::vector<const char*> changed = HostGlState::current().changedFrom(before);
    for (const char* kind : changed) {
        monitor_.glStateLeftChanged(kind, framesDrawn_);
    }
    if (!changed.empty()) {
        before.restore();
    }
}

void ModelerHost::callRedrawDriver()
{
    EntryPointCall running("redraw_driver");
    const auto redrawDriver = plugin_->entryPoints().redrawDriver;
    lastRedraw_ = meter_.measure([&] { redrawDriver(setup_.modelId, 0); });
}

void ModelerHost::measurePluginInFull(bool on)
{
    meter_.measureInFull(on);
    if (on) {
        calls_.reserve(kCallsKept);
    }
}

void ModelerHost::keepCalls(FrameRecord* record)
{
    if (!meter_.inFull()) {
        record->calls = std::move(calls_);  // calls_ is cleared before the next frame fills it
        return;
    }
    // Measured in full, calls_ keeps its room: its growth in redraw_driver
    // would count as the plug-in's heap, and its release outside as nothing.
    record->calls = calls_;
}

void ModelerHost::observe(const ModelerCall* call, void* user)
{
    ModelerHost& host = *static_cast<ModelerHost*>(user);
    host.checkCall(*call);
    host.calls_.push_back(*call);
}

void ModelerHost::checkCall(const ModelerCall& call)
{
    const ModelerPrimitiveKind kind = modelerPrimitiveKind(call.primitive);
    const char* entryPoint = runningEntryPoint();
    if (entryPoint == nullptr || std::strcmp(entryPoint, "redraw_driver") != 0) {
        monitor_.primitiveOutsideRedraw(kind.name, entryPoint);
    }
    const bool argumentsFinite = std::all_of(call.args, call.args + kind.arguments,
                                             [](double a) { return std::isfinite(a); });
    const bool matrixFinite = std::all_of(call.modelview, call.modelview + 16,
                                          [](float m) { return std::isfinite(m); });
    if (!argumentsFinite || (call.primitive != MODELER_DIFFUSE_COLOR && !matrixFinite)) {
        monitor_.geometryNotFinite(kind.name, argumentsFinite ? "a modelview matrix" : "an argument", entryPoint,
                                   framesDrawn_);
    }
}

#include "host/core/modeler_host.h"

#include <GL/gl.h>

#include <utility>

#include "host/abi/entry_point_guard.h"
#include "host/abi/model_name_reading.h"

ModelerHost::ModelerHost(const HostSetup& setup, BoundaryMonitor::Reporter reporter)
    : setup_(setup), clock_(setup.step), camera_(setup.camera), monitor_(std::move(reporter))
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
    host->plugin_ = LoadedPlugin::load(setup.pluginPath, error);
    if (!host->plugin_) {
        return nullptr;
    }
    host->modeler_->setObserver(&ModelerHost::observe, host.get());
    host->binding_ = std::make_unique<CallbackBinding>(host->callbackState_);
    return host;
}

bool ModelerHost::initialise(bool* initialised, std::string* error)
{
    const PluginEntryPoints& entry = plugin_->entryPoints();
    {
        EntryPointCall running("patchControl");
        patchHostCallbacks(entry.patchControl);
    }
    {
        EntryPointCall running("getExportModelName");
        if (!readModelName(entry.getExportModelName, &modelName_, error)) {
            return false;
        }
    }
    {
        EntryPointCall running("assignID");
        entry.assignID(setup_.modelId);
    }
    // Controls are registered in init and nowhere else.
    EntryPointCall running("init");
    callbackState_.inInit = true;
    *initialised = entry.init();
    callbackState_.inInit = false;
    return true;
}

FrameRecord ModelerHost::drawFrame(int width, int height, int x, int y)
{
    FrameRecord record;
    record.index = framesDrawn_;
    record.playing = clock_.tick();
    record.time = clock_.time();

    glViewport(x, y, width, height);
    // The clear ignores the viewport: hold it to the area, so a window's
    // panel beside the view is left alone.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Plug-ins scale their primitives; keep the normals unit length.
    glEnable(GL_NORMALIZE);
    glDisable(GL_CULL_FACE);
    // The camera goes into the projection matrix; the plug-in starts each
    // frame from an identity modelview (its light is placed in that frame).
    camera_.apply(width, height);

    calls_.clear();
    {
        EntryPointCall running("redraw_driver");
        plugin_->entryPoints().redrawDriver(setup_.modelId, 0);
    }
    record.calls = std::move(calls_);  // calls_ is cleared before the next frame fills it
    ++framesDrawn_;
    return record;
}

void ModelerHost::observe(const ModelerCall* call, void* user)
{
    static_cast<ModelerHost*>(user)->calls_.push_back(*call);
}

// The CPU cost of the model's frame in the headless OpenGL context (Mesa's
// software renderer), without waiting for the rasteriser: one simulating
// redraw_driver of the real libspring.so, one editing one, and the
// simulation part alone (launch, Euler step, behaviour step) on the model
// linked in. Both are served by the stand-in host's own panel, clock and
// callbacks. The scene is the typical run A -> B -> C, rewound whenever it
// has ended, outside the timing. A variant with the host's drawing library
// only reporting its calls separates the plug-in's own share of a frame from
// the host's spheres, cylinders and box.

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "animation/behaviour.h"
#include "animation/hop_launch.h"
#include "creature/assembly.h"
#include "creature/body_tables.h"
#include "host/abi/boundary_monitor.h"
#include "host/abi/host_callbacks.h"
#include "host/abi/plugin_loader.h"
#include "host/controls/animation_clock.h"
#include "host/controls/control_panel.h"
#include "host/gl/headless_context.h"
#include "host/modeler/modeler_observer.h"
#include "model/controls.h"
#include "model/host_callbacks.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void requireContext()
{
    static std::unique_ptr<HeadlessContext> context = [] {
        std::string error;
        auto made = HeadlessContext::create(640, 480, &error);
        if (!made) {
            std::fprintf(stderr, "bench_frame: no headless OpenGL context: %s\n", error.c_str());
            std::exit(2);
        }
        return made;
    }();
    context->makeCurrent();
}

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "bench_frame: %s\n", why.c_str());
    std::exit(2);
}

// A place as the "start" sliders give it: the typical run's three waypoints,
// all on the platform, hopped A -> B -> C within kRunFrames frames of 1/60 s.
struct SliderPlace {
    double x, y, z;
};
constexpr SliderPlace kRun[] = {{-6.0, -0.9, -8.0}, {-3.0, -0.9, -4.0}, {-1.0, -0.9, -7.0}};
constexpr int kRunFrames = 600;

// The process's current directory, a fresh scratch one while it lives: the
// plug-in saves its waypoints there.
class ScratchDirectory {
public:
    ScratchDirectory() : previous_(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-frame-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            fail("cannot make a scratch directory");
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The host's panel, clock and callbacks, one for the process as in the
// host: the plug-in and the linked-in model both read them.
struct HostSide {
    ControlPanel panel;
    AnimationClock clock;
    BoundaryMonitor monitor{[](const std::string& line) { fail("the model broke the boundary: " + line); }};
    CallbackState state{&panel, &clock, &monitor, 1};
    CallbackBinding binding{state};
};

HostSide& hostSide()
{
    static HostSide* host = new HostSide;
    return *host;
}

// The real plug-in with the typical run's three waypoints saved, loaded once:
// the loader hands back the same library, whose init runs only once.
struct PluginScene {
    ScratchDirectory dir;
    HostSide& host = hostSide();
    std::unique_ptr<LoadedPlugin> plugin;

    PluginScene()
    {
        requireContext();
        std::string error;
        plugin = LoadedPlugin::load(JELLY_SPRING_PLUGIN, &error);
        if (!plugin) {
            fail(error);
        }
        const PluginEntryPoints& entry = plugin->entryPoints();
        patchHostCallbacks(entry.patchControl);
        entry.assignID(1);
        // As the host does it: controls are registered while init runs.
        host.state.inInit = true;
        const bool initialised = entry.init();
        host.state.inInit = false;
        if (!initialised) {
            fail("the plug-in's init failed");
        }
        for (const SliderPlace& p : kRun) {
            host.panel.setSlider(kStartX, p.x);
            host.panel.setSlider(kStartY, p.y);
            host.panel.setSlider(kStartZ, p.z);
            host.panel.setButton(kSaveButton, true);
            frame();
            host.panel.setButton(kSaveButton, false);
            frame();
        }
        host.clock.play();
    }

    void frame() { plugin->entryPoints().redrawDriver(1, 0); }
};

PluginScene& pluginScene()
{
    static PluginScene* scene = new PluginScene;
    return *scene;
}

void BM_SimulatingFrame(benchmark::State& state)
{
    PluginScene& scene = pluginScene();
    scene.host.clock.rewind();
    scene.host.clock.play();
    modeler_set_drawing(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        scene.host.clock.tick();
        scene.frame();
        if (++frame == kRunFrames) {
            state.PauseTiming();
            frame = 0;
            scene.host.clock.rewind();
            scene.frame();  // the rewind
            glFinish();
            state.ResumeTiming();
        }
    }
    modeler_set_drawing(1);
}
BENCHMARK(BM_SimulatingFrame)->ArgName("host_primitives_drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_EditingFrame(benchmark::State& state)
{
    PluginScene& scene = pluginScene();
    scene.host.clock.pause();
    for (auto _ : state) {
        scene.frame();
    }
}
BENCHMARK(BM_EditingFrame)->Unit(benchmark::kMicrosecond);

// patchControl of the model linked into this benchmark.
void patchLinkedModel(AnyHostFn p1, AddSliderFn p2, AddButtonFn p3, AnyHostFn p4, GetSliderValueFn p5, AnyHostFn p6,
                      GetButtonStateFn p7, GetAnimationTimeFn p8, AnyHostFn p9, AnyHostFn p10)
{
    hostCallbacks = HostCallbacks{p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
}

// The model linked in, assembled as init does, with the run's waypoints.
void startLinkedModel()
{
    requireContext();
    hostSide();
    patchHostCallbacks(patchLinkedModel);
    modelId = 1;  // the id the host assigned
    // Run alone, this benchmark registers the controls itself, as its init would.
    if (hostSide().panel.controls().empty()) {
        hostSide().state.inInit = true;
        registerControls();
        hostSide().state.inInit = false;
    }
    if (creatureSystem == nullptr) {
        assembleCreature();
    }
    waypointCount = 0;
    for (const SliderPlace& p : kRun) {
        waypoints[waypointCount++] = Vector3(p.x, p.y, p.z - sceneDepthOffset);
    }
}

// What the rewind reset does to the hop state.
void restartRun()
{
    hopIndex = 0;
    hopPending = true;
    offPlatform = false;
    creatureSystem->particles[kInnerCentre]->marker = false;
    creatureSystem->particles[kCore]->marker = false;
    resetBody();
}

void BM_SimulationStep(benchmark::State& state)
{
    startLinkedModel();
    restartRun();
    // The behaviour step reads the body frame back from OpenGL; the frame
    // driver's placement of it is not part of what is measured here.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    int frame = 0;
    for (auto _ : state) {
        if (hopPending) {
            launchHop();
            hopPending = false;
            glLoadIdentity();
            glTranslatef(float(hopStart.x), float(hopStart.y), float(hopStart.z));
        }
        creatureSystem->timeStep = kFrame;
        creatureSystem->eulerStep();
        behaviourStep();
        if (++frame == kRunFrames) {
            state.PauseTiming();
            frame = 0;
            restartRun();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SimulationStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

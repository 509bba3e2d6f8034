// The CPU cost of the model's frame in the headless OpenGL context (Mesa's
// software renderer), without waiting for the rasteriser: one simulating
// redraw_driver of the real libspring.so, one editing one, and the
// simulation part alone (launch, Euler step, behaviour step) on the model
// linked in. The scene is the typical run A -> B -> C, rewound whenever it
// has ended, outside the timing. A variant with the host's drawing library
// only reporting its calls separates the plug-in's own share of a frame from
// the host's spheres, cylinders and box.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "animation/behaviour.h"
#include "animation/hop_launch.h"
#include "animation/model_state.h"
#include "creature/assembly.h"
#include "creature/body_tables.h"
#include "host/gl/headless_context.h"
#include "host/modeler/modeler_observer.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "plugin/controls.h"
#include "plugin/host_callbacks.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/scenarios.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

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

// The real plug-in with the typical run's three waypoints saved.
struct PluginScene {
    ScopedTempDir dir;
    std::unique_ptr<PluginCopy> plugin;

    PluginScene()
    {
        requireContext();
        resetHostScript();
        hostScript().logReads = false;
        std::string error;
        plugin = PluginCopy::loadBuilt(&error);
        if (!plugin) {
            std::fprintf(stderr, "bench_frame: %s\n", error.c_str());
            std::exit(2);
        }
        plugin->start();
        for (const SliderPlace& p : {kRunA, kRunB, kRunC}) {
            plugin->saveAt(p.x, p.y, p.z);
        }
    }
};

void BM_SimulatingFrame(benchmark::State& state)
{
    PluginScene scene;
    modeler_set_drawing(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        hostScript().time += kFrame;
        scene.plugin->frame();
        if (++frame == kRunFrames) {
            state.PauseTiming();
            frame = 0;
            hostScript().time = 0.0;
            scene.plugin->frame();  // the rewind
            glFinish();
            state.ResumeTiming();
        }
    }
    modeler_set_drawing(1);
}
BENCHMARK(BM_SimulatingFrame)->ArgName("host_primitives_drawn")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_EditingFrame(benchmark::State& state)
{
    PluginScene scene;
    for (auto _ : state) {
        scene.plugin->frame();
    }
}
BENCHMARK(BM_EditingFrame)->Unit(benchmark::kMicrosecond);

// The model linked in, assembled as init does, with the run's waypoints.
void startLinkedModel()
{
    requireContext();
    resetHostScript();
    hostScript().logReads = false;
    const ScriptedCallbacks c = scriptedCallbacks();
    hostCallbacks = HostCallbacks{c.unused1, c.addSlider,      c.addButton,        c.unused4, c.getSliderValue,
                                  c.unused6, c.getButtonState, c.getAnimationTime, c.unused9, c.unused10};
    registerControls();
    if (creatureSystem == nullptr) {
        assembleCreature();
    }
    waypointCount = 0;
    for (const SliderPlace& p : {kRunA, kRunB, kRunC}) {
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

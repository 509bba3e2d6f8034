// Headless frames per second of modeler-host at 640x480 with the real
// plug-in, on the demo session's scene: render only, render + PNG file,
// render + GIF, render + video (each container), the host's frame without the
// plug-in, the plug-in's share of a frame, and a seek to frame 900 against
// drawing the 901 frames.
//
// One host serves every benchmark (bench_host_fixture.h).

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "bench/host/bench_host_fixture.h"
#include "host/abi/entry_point_guard.h"
#include "host/core/modeler_host.h"
#include "host/output/gif_writer.h"
#include "host/output/png_file.h"
#include "host/output/video_writer.h"
#include "host/session/session_files.h"
#include "host/session/session_parser.h"
#include "host/session/session_runner.h"
#include "host/surface/headless_surface.h"

namespace {

void setFps(benchmark::State& state)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RenderOnly(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    for (auto _ : state) {
        bench.frame();
        glFinish();
    }
    setFps(state);
}
BENCHMARK(BM_RenderOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

// As --frames-dir does it: each frame read back and written as a PNG file.
void BM_RenderAndPng(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    const std::string path = bench.directory() + "/frame.png";
    std::string error;
    for (auto _ : state) {
        bench.frame();
        const Image picture = bench.surface().capture();
        if (!writePng(path, picture, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
    setFps(state);
}
BENCHMARK(BM_RenderAndPng)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RenderAndGif(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    std::string error;
    auto gif = GifWriter::open(bench.directory() + "/bench.gif", kWidth, kHeight, &error);
    if (!gif) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        bench.frame();
        const Image picture = bench.surface().capture();
        if (!gif->addFrame(picture, 1.0 / 60.0, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    gif->close(&error);
    std::remove((bench.directory() + "/bench.gif").c_str());
    setFps(state);
}
BENCHMARK(BM_RenderAndGif)->UseRealTime()->Unit(benchmark::kMillisecond);

// As --video writes it, at the animation's rate: one video frame a frame.
// The encoder holds frames back and encodes them as the file is closed, so
// the last iteration closes the file inside the timing.
void BM_RenderAndVideo(benchmark::State& state, const char* name)
{
    BenchHost& bench = BenchHost::get();
    const std::string path = bench.directory() + "/" + name;
    std::string error;
    auto video = VideoWriter::open(path, kWidth, kHeight, 60, &error);
    if (!video) {
        state.SkipWithError(error.c_str());
        return;
    }
    benchmark::IterationCount done = 0;
    for (auto _ : state) {
        bench.frame();
        const Image picture = bench.surface().capture();
        if (!video->addFrame(picture, 1.0 / 60.0, &error) ||
            (++done == state.max_iterations && !video->close(&error))) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
    setFps(state);
}
BENCHMARK_CAPTURE(BM_RenderAndVideo, mp4, "bench.mp4")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndVideo, webm, "bench.webm")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderAndVideo, mkv, "bench.mkv")->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: what a frame costs the host with no plug-in at all.
// A session's `seek 900`: 900 repaints replayed unseen, then the frame drawn.
// replayed_ms: the whole over 900 (the one drawn frame adds under 0.001 ms).
void BM_Seek900(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        bench.host().drawFrameAtSteps(900, kWidth, kHeight);
        glFinish();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    bench.host().clock().rewind();
    state.counters["replayed_ms"] = 1000 * seconds / (900.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Seek900)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same frame reached by drawing every frame before it.
void BM_Draw900ThenTheFrame(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    for (auto _ : state) {
        bench.host().clock().rewind();
        for (int i = 0; i <= 900; ++i) {
            bench.host().drawFrame(kWidth, kHeight);
        }
        glFinish();
    }
    bench.host().clock().rewind();
}
BENCHMARK(BM_Draw900ThenTheFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// The plug-in's own redraw_driver with its GL calls and the drawing
// library's primitives drawing, called directly on a playing clock, the
// rasteriser not waited for: what a hidden frame is held to.
void BM_PluginRedrawDriver(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    void* plugin = dlopen(SPRING_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
    auto* redraw = plugin != nullptr ? reinterpret_cast<void (*)(int, int)>(dlsym(plugin, "redraw_driver")) : nullptr;
    if (redraw == nullptr) {
        state.SkipWithError("the plug-in's redraw_driver is not loaded");
        return;
    }
    bench.host().clock().play();
    int frames = 0;
    for (auto _ : state) {
        if (++frames == kRunFrames) {
            bench.host().clock().rewind();
            bench.host().clock().play();
            frames = 0;
        }
        bench.host().clock().tick();
        const EntryPointCall running("redraw_driver");  // where the host's checks expect primitives
        redraw(HostSetup().modelId, 0);
    }
    glFinish();
    bench.host().clock().rewind();
    dlclose(plugin);
}
BENCHMARK(BM_PluginRedrawDriver)->Unit(benchmark::kMillisecond);

void BM_HostFrameWithoutPlugin(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    for (auto _ : state) {
        bench.frameWithoutPlugin();
        glFinish();
    }
    setFps(state);
}
BENCHMARK(BM_HostFrameWithoutPlugin)->UseRealTime()->Unit(benchmark::kMillisecond);

// The plug-in's share: a whole frame with OpenGL finished before and after
// it, so the plug-in's drawing is counted, less the host's own frame (clear,
// camera) measured the same way right after it, over the whole frame.
void BM_PluginShare(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0;
    double hostSeconds = 0;
    for (auto _ : state) {
        glFinish();
        const auto started = Clock::now();
        bench.frame();
        glFinish();
        const auto drawn = Clock::now();
        bench.frameWithoutPlugin();
        glFinish();
        frameSeconds += std::chrono::duration<double>(drawn - started).count();
        hostSeconds += std::chrono::duration<double>(Clock::now() - drawn).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000.0 * frameSeconds / frames;
    state.counters["plugin_ms"] = 1000.0 * (frameSeconds - hostSeconds) / frames;
    state.counters["plugin_share"] = (frameSeconds - hostSeconds) / frameSeconds;
}
BENCHMARK(BM_PluginShare)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The stages of a frame written to the outputs, measured side by side in one
// loop at the host's defaults (640x480, 4 samples a pixel) on the demo's
// play frames: the draw, the multisample resolve, the read-back, the rows
// turned round (byte-wise, as the host once did it, and one copy a row), and
// each output's frame. Then the drawing thread's cost of a frame with its
// picture read back at once or taken frames later, and the ways to
// resolve 4 samples a pixel, timed and held against a 16x-supersampled
// reference of the same frames.

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/host/bench_host_fixture.h"
#include "host/gl/headless_context.h"
#include "host/gl/pixel_read_back.h"
#include "host/output/gif_writer.h"
#include "host/output/png_file.h"
#include "host/output/video_writer.h"
#include "host/surface/headless_surface.h"

namespace {

using Clock = std::chrono::steady_clock;

// A context of its own, the picture 640x480, kept until the process ends:
// ending one would end the EGL display the others share.
HeadlessContext& context(int samples, bool supersampleOnly)
{
    static std::map<std::pair<int, bool>, HeadlessContext*> contexts;
    HeadlessContext*& made = contexts[{samples, supersampleOnly}];
    if (made == nullptr) {
        BenchHost::get();  // the plug-in loaded and its scene set first
        Antialiasing antialiasing;
        antialiasing.samples = samples;
        antialiasing.supersampleOnly = supersampleOnly;
        std::string error;
        made = HeadlessContext::create(kWidth, kHeight, antialiasing, &error).release();
        if (made == nullptr) {
            std::fprintf(stderr, "bench_host: %s\n", error.c_str());
            std::exit(1);
        }
    }
    made->makeCurrent();
    return *made;
}

// Every other benchmark draws into the fixture's own surface.
void backToTheFixture() { BenchHost::get().surface().beginFrame(); }

// Milliseconds per frame of each named stage, over the benchmark's frames.
class StageTimes {
public:
    void start() { last_ = Clock::now(); }
    void lap(const char* stage)
    {
        const Clock::time_point now = Clock::now();
        seconds_[stage] += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    void report(benchmark::State& state) const
    {
        for (const auto& stage : seconds_) {
            state.counters[stage.first] = 1000.0 * stage.second / static_cast<double>(state.iterations());
        }
    }

private:
    Clock::time_point last_;
    std::map<std::string, double> seconds_;
};

// The outputs a frame is handed to, each as the host's writers write it.
struct StageOutputs {
    std::unique_ptr<GifWriter> gif;
    std::unique_ptr<VideoWriter> mp4;
    std::unique_ptr<VideoWriter> webm;
    std::string png;

    explicit StageOutputs(const std::string& directory) : png(directory + "/stage.png")
    {
        std::string error;
        gif = GifWriter::open(directory + "/stage.gif", kWidth, kHeight, &error);
        mp4 = VideoWriter::open(directory + "/stage.mp4", kWidth, kHeight, 60, &error);
        webm = VideoWriter::open(directory + "/stage.webm", kWidth, kHeight, 60, &error);
        if (!gif || !mp4 || !webm) {
            std::fprintf(stderr, "bench_host: %s\n", error.c_str());
            std::exit(1);
        }
    }
    // The encoders' frames held back are left out: closing is not a frame.
    void close(const std::string& directory)
    {
        std::string error;
        gif->close(&error);
        mp4->close(&error);
        webm->close(&error);
        for (const char* name : {"/stage.gif", "/stage.mp4", "/stage.webm", "/stage.png"}) {
            std::remove((directory + name).c_str());
        }
    }
};

// The rows turned round as the host once did it: byte ranges swapped.
void flipBytewise(std::vector<std::uint8_t>* pixels, std::size_t rowBytes, int height)
{
    const auto row = [&](int r) { return pixels->begin() + static_cast<std::ptrdiff_t>(r * rowBytes); };
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(row(top), row(top + 1), row(bottom));
    }
}

void BM_FrameStages(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    HeadlessContext& gl = context(4, false);
    StageOutputs outputs(bench.directory());
    const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * 4;
    std::vector<std::uint8_t> drawn(rowBytes * kHeight);
    Image picture(kWidth, kHeight);
    std::string error;
    StageTimes stages;
    for (auto _ : state) {
        stages.start();
        bench.frame();
        glFinish();
        stages.lap("draw_ms");
        gl.bindResolved();
        glFinish();
        stages.lap("resolve_ms");
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
        stages.lap("read_back_ms");
        copyRowsReversed(drawn.data(), rowBytes, kHeight, picture.rgba.data());
        stages.lap("flip_rows_ms");
        flipBytewise(&drawn, rowBytes, kHeight);
        stages.lap("flip_bytewise_ms");
        gl.bindForDrawing();
        stages.lap("rebind_ms");
        const bool ok = outputs.gif->addFrame(picture, 1.0 / 60.0, &error);
        stages.lap("gif_ms");
        const bool png = writePng(outputs.png, picture, &error);
        stages.lap("png_ms");
        const bool mp4 = outputs.mp4->addFrame(picture, 1.0 / 60.0, &error);
        stages.lap("mp4_ms");
        const bool webm = outputs.webm->addFrame(picture, 1.0 / 60.0, &error);
        stages.lap("webm_ms");
        if (!ok || !png || !mp4 || !webm) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    outputs.close(bench.directory());
    stages.report(state);
    backToTheFixture();
}
BENCHMARK(BM_FrameStages)->UseRealTime()->Unit(benchmark::kMillisecond);

// The CPU time of the whole process so far, every thread's: the renderer's
// own threads as well as the calling one.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The drawing thread's whole frame on the headless surface at 4 samples:
// with no picture, with its picture read back at once, and requested and
// taken two frames behind, as a run with outputs reads it. The CPU column
// is the drawing thread's own; `process_cpu_ms` adds the renderer's
// threads, where the draw, the resolve and the read-back are done.
void BM_DrawingThreadFrame(benchmark::State& state, int readBack)
{
    BenchHost& bench = BenchHost::get();
    static HeadlessSurface* const surface = [&] {
        std::string error;
        HeadlessSurface* made = HeadlessSurface::create(kWidth, kHeight, 4, bench.host().panel(), &error).release();
        if (made == nullptr) {
            std::fprintf(stderr, "bench_host: %s\n", error.c_str());
            std::exit(1);
        }
        return made;
    }();
    Image picture;
    long long requested = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        surface->beginFrame();
        const FrameRecord record = bench.frame();
        if (readBack == 1) {
            picture = surface->capture();
        } else if (readBack == 2) {
            surface->request();
            if (++requested > 2) {
                surface->take(&picture);
                --requested;
            }
        }
        surface->finishFrame(record);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
    glFinish();
    state.counters["process_cpu_ms"] = 1000.0 * (processCpuSeconds() - cpuBefore) /
                                       static_cast<double>(state.iterations());
    for (; requested > 0; --requested) {
        surface->take(&picture);
    }
    backToTheFixture();
}
BENCHMARK_CAPTURE(BM_DrawingThreadFrame, no_picture, 0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawingThreadFrame, read_at_once, 1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawingThreadFrame, read_later, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The smallest rectangle holding every pixel in which two pictures differ:
// x, y (OpenGL's, from the bottom), width, height; all 0 when they agree.
struct Rectangle {
    int x = 0, y = 0, width = 0, height = 0;
};
Rectangle changedRectangle(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = (static_cast<std::size_t>(row) * kWidth + x) * 4;
            if (std::equal(&a[at], &a[at] + 4, &b[at])) {
                continue;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) {
        return {};
    }
    return {left, kHeight - 1 - bottom, right - left + 1, bottom - top + 1};
}

// The resolve's alternatives, each its own frame: 4 samples multisampled
// and resolved whole by the blit; the same frame's changed rectangle alone
// resolved (where it changed since the frame before, found from the whole
// resolve, outside the timing); and 2x2 supersampled, drawn at 1280x960
// and averaged down on the CPU. Each read back; ms of the drawing thread.
void BM_ResolveAlternatives(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    HeadlessContext& multisampled = context(4, false);
    HeadlessContext& supersampled = context(4, true);
    std::vector<std::uint8_t> previous;
    double seconds[6] = {0, 0, 0, 0, 0, 0};
    double area = 0;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        multisampled.makeCurrent();
        Clock::time_point start = Clock::now();
        bench.frame();
        glFinish();
        seconds[0] += since(start);
        start = Clock::now();
        std::vector<std::uint8_t> picture = multisampled.readPixels();
        seconds[1] += since(start);

        const Rectangle changed = previous.empty() ? Rectangle{0, 0, kWidth, kHeight}
                                                   : changedRectangle(previous, picture);
        area += static_cast<double>(changed.width) * changed.height / (kWidth * kHeight);
        GLint drawFramebuffer = 0;
        GLint resolveFramebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        multisampled.bindResolved();
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &resolveFramebuffer);
        glFinish();
        start = Clock::now();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        const Rectangle& r = changed;
        glBlitFramebuffer(r.x, r.y, r.x + r.width, r.y + r.height, r.x, r.y, r.x + r.width, r.y + r.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(std::max(1, r.width * r.height)) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        seconds[2] += since(start);
        multisampled.bindForDrawing();
        previous = std::move(picture);

        supersampled.makeCurrent();
        start = Clock::now();
        bench.frame(supersampled.drawWidth(), supersampled.drawHeight());
        glFinish();
        seconds[3] += since(start);
        start = Clock::now();
        std::vector<std::uint8_t> drawn(static_cast<std::size_t>(supersampled.drawWidth()) * supersampled.drawHeight() *
                                        4);
        supersampled.bindResolved();
        glReadPixels(0, 0, supersampled.drawWidth(), supersampled.drawHeight(), GL_RGBA, GL_UNSIGNED_BYTE,
                     drawn.data());
        seconds[4] += since(start);
        start = Clock::now();
        benchmark::DoNotOptimize(supersampled.readPixels().data());
        seconds[5] += since(start);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["msaa_draw_ms"] = 1000 * seconds[0] / frames;
    state.counters["msaa_resolve_read_ms"] = 1000 * seconds[1] / frames;
    state.counters["rect_resolve_read_ms"] = 1000 * seconds[2] / frames;
    state.counters["rect_area"] = area / frames;
    state.counters["ss_draw_ms"] = 1000 * seconds[3] / frames;
    state.counters["ss_read_ms"] = 1000 * seconds[4] / frames;
    state.counters["ss_read_filter_ms"] = 1000 * seconds[5] / frames;
    backToTheFixture();
}
BENCHMARK(BM_ResolveAlternatives)->UseRealTime()->Unit(benchmark::kMillisecond);

// Mean and largest difference, over every pixel's red, green and blue.
void addError(const std::vector<std::uint8_t>& picture, const std::vector<std::uint8_t>& reference, double* sum,
              int* largest)
{
    for (std::size_t i = 0; i < picture.size(); ++i) {
        if (i % 4 == 3) {
            continue;
        }
        const int difference = std::abs(static_cast<int>(picture[i]) - static_cast<int>(reference[i]));
        *sum += difference;
        *largest = std::max(*largest, difference);
    }
}

// The demo's play frames 70, 300 and 690, each drawn by the multisampled
// blit and by 2x2 supersampling, against the same frame 4x4 supersampled.
void BM_ResolveError(benchmark::State& state)
{
    BenchHost& bench = BenchHost::get();
    const long long frames[] = {70, 300, 690};
    double sums[2] = {0, 0};
    int largest[2] = {0, 0};
    const auto draw = [&](HeadlessContext& gl, long long frame) {
        gl.makeCurrent();
        bench.host().drawFrameAtSteps(frame, gl.drawWidth(), gl.drawHeight());
        return gl.readPixels();
    };
    for (auto _ : state) {
        for (const long long frame : frames) {
            const std::vector<std::uint8_t> reference = draw(context(16, true), frame);
            addError(draw(context(4, false), frame), reference, &sums[0], &largest[0]);
            addError(draw(context(4, true), frame), reference, &sums[1], &largest[1]);
        }
    }
    bench.host().clock().rewind();
    const double values = static_cast<double>(state.iterations()) * 3 * kWidth * kHeight * 3;
    state.counters["msaa_mean"] = sums[0] / values;
    state.counters["msaa_max"] = largest[0];
    state.counters["ss_mean"] = sums[1] / values;
    state.counters["ss_max"] = largest[1];
    backToTheFixture();
}
BENCHMARK(BM_ResolveError)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

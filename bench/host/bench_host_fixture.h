#pragma once
// The one host every benchmark of bench_host draws with (the callbacks bind
// one per process): the real plug-in on the demo's scene, 640x480. It first
// plays the whole demo session, so the waypoints are in place; then each
// benchmark frame plays on, rewinding after each run so the creature hops,
// hovers and falls again and again.

#include <GL/gl.h>

#include <memory>
#include <string>

#include "host/core/modeler_host.h"
#include "host/surface/headless_surface.h"

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRunFrames = 696;  // the demo's play: hops, hover, fall

class BenchHost {
public:
    static BenchHost& get()
    {
        static BenchHost shared;
        return shared;
    }

    // The next play frame, drawn into `width` x `height` of the context
    // current (larger than the picture when it supersamples).
    FrameRecord frame(int width = kWidth, int height = kHeight)
    {
        if (++framesThisRun_ == kRunFrames) {
            host_->clock().rewind();
            framesThisRun_ = 0;
        }
        return host_->drawFrame(width, height);
    }

    // The host's own part of a frame: clear, camera, no plug-in.
    void frameWithoutPlugin()
    {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(ModelerHost::kBackground[0], ModelerHost::kBackground[1], ModelerHost::kBackground[2], 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        host_->camera().apply(kWidth, kHeight);
    }

    ModelerHost& host() { return *host_; }
    HeadlessSurface& surface() { return *surface_; }
    const std::string& directory() const { return directory_; }

private:
    BenchHost();

    std::string directory_;
    std::unique_ptr<ModelerHost> host_;
    std::unique_ptr<HeadlessSurface> surface_;
    int framesThisRun_ = 0;
};

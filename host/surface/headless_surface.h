#pragma once
// Frames drawn offscreen: the EGL surfaceless context on Mesa's software
// renderer, into a framebuffer of a fixed size, anti-aliased with `samples`
// per pixel (1: none). Needs no display.

#include <memory>
#include <string>

#include "host/gl/headless_context.h"
#include "host/surface/frame_surface.h"

class HeadlessSurface : public FrameSurface {
public:
    // Null with `error` when no context can be made.
    static std::unique_ptr<HeadlessSurface> create(int width, int height, int samples, ControlPanel& panel,
                                                   std::string* error);

    int width() const override { return context_->width(); }
    int height() const override { return context_->height(); }
    DrawArea drawArea() const override { return {0, 0, context_->drawWidth(), context_->drawHeight()}; }
    bool beginFrame() override;
    Image capture() override;
    // Into the context's pixel buffers, taken a few frames later.
    void request() override { context_->requestPixels(); }
    void take(Image* picture) override;
    void finishFrame(const FrameRecord&) override;
    bool showsEveryFrame() const override { return false; }
    bool staysOpen() const override { return false; }
    Image screenshot() override { return picture(); }
    ButtonPresser& buttons() override { return buttons_; }

private:
    HeadlessSurface(std::unique_ptr<HeadlessContext> context, ControlPanel& panel)
        : context_(std::move(context)), buttons_(panel)
    {}

    std::unique_ptr<HeadlessContext> context_;
    PanelButtonPresser buttons_;
    void* previousFrame_ = nullptr;  // the fence after the frame before this one (a GLsync)
};

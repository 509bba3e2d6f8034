#pragma once
// The window's 3-D view drawn anti-aliased whatever the window's visual
// offers: into a multisampled framebuffer of the window's size, at the
// view's own place in it, and resolved into the window's back buffer there,
// as the headless context resolves its own. Needs the window's GL context
// current.

#include <string>

#include "host/surface/frame_surface.h"

class ViewFramebuffer {
public:
    // Asks for `samples` per pixel; samples() says what the driver gave (1:
    // none, the view is drawn straight into the window). `warning` says why
    // it gave fewer, or is left empty.
    ViewFramebuffer(int samples, std::string* warning);
    ~ViewFramebuffer();
    ViewFramebuffer(const ViewFramebuffer&) = delete;
    ViewFramebuffer& operator=(const ViewFramebuffer&) = delete;

    int samples() const { return samples_; }

    // Binds the framebuffer the view is drawn into, made (or remade) for a
    // window framebuffer of width x height; the view is then drawn at
    // `view`, as it would be in the window.
    void bind(int width, int height, const DrawArea& view);
    // Copies the view into the window's back buffer at its place, once per
    // bind, and leaves the window's framebuffer bound.
    void resolve();

private:
    void release();

    int samples_ = 1;
    int width_ = 0;
    int height_ = 0;
    DrawArea view_;
    bool resolved_ = true;
    unsigned framebuffer_ = 0;
    unsigned colorBuffer_ = 0;
    unsigned depthBuffer_ = 0;
};

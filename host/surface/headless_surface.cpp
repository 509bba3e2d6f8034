#include "host/surface/headless_surface.h"

#include <GL/gl.h>

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int width, int height, ControlPanel& panel,
                                                         std::string* error)
{
    std::unique_ptr<HeadlessContext> context = HeadlessContext::create(width, height, error);
    if (!context) {
        return nullptr;
    }
    return std::unique_ptr<HeadlessSurface>(new HeadlessSurface(std::move(context), panel));
}

bool HeadlessSurface::beginFrame()
{
    context_->makeCurrent();
    return true;
}

Image HeadlessSurface::capture()
{
    Image image;
    image.width = context_->width();
    image.height = context_->height();
    image.rgba = context_->readPixels();
    return image;
}

// Waits for the frame to be drawn. Without a picture read back nothing else
// waits for the renderer, and the software renderer queues every frame's
// commands and their memory, so a long run without outputs would grow
// without bound.
void HeadlessSurface::finishFrame(const FrameRecord&) { glFinish(); }

#include "host/surface/headless_surface.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glext.h>

std::unique_ptr<HeadlessSurface> HeadlessSurface::create(int width, int height, int samples, ControlPanel& panel,
                                                         std::string* error)
{
    Antialiasing antialiasing;
    antialiasing.samples = samples;
    std::unique_ptr<HeadlessContext> context = HeadlessContext::create(width, height, antialiasing, error);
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

void HeadlessSurface::take(Image* picture)
{
    picture->width = context_->width();
    picture->height = context_->height();
    context_->takePixels(&picture->rgba);
}

// Keeps at most two frames in the renderer. Without a picture read back
// nothing else waits for it, and the software renderer queues every frame's
// commands and their memory while it falls behind, so a long run without
// outputs grew without bound. Waiting for the frame before this one, rather
// than for this one, lets the plug-in's next frame overlap the rasteriser's
// work on this one.
void HeadlessSurface::finishFrame(const FrameRecord&)
{
    static const auto fenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(eglGetProcAddress("glFenceSync"));
    static const auto clientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(eglGetProcAddress("glClientWaitSync"));
    static const auto deleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(eglGetProcAddress("glDeleteSync"));
    if (fenceSync == nullptr || clientWaitSync == nullptr || deleteSync == nullptr) {
        glFinish();
        return;
    }
    GLsync drawn = fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (previousFrame_ != nullptr) {
        clientWaitSync(static_cast<GLsync>(previousFrame_), GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
        deleteSync(static_cast<GLsync>(previousFrame_));
    }
    previousFrame_ = drawn;
}

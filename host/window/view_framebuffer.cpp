/*
 * Gives the view its own multisampled colour and depth buffers and copies the colour into the
 * window. The constructor settles the sample count, bind creates the buffers when first needed or
 * when the window's size changes, and resolve does the copy after drawing. With samples_ at 1 no
 * framebuffer is ever made, and bind and resolve leave the GL state alone.
 */
#include "host/window/view_framebuffer.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "host/gl/framebuffer_functions.h"

namespace {

// One table of entry points shared by all instances; the constructor loads it before samples_ can
// rise above 1, which the other methods rely on.
FramebufferFunctions& api()
{
    static FramebufferFunctions functions;
    return functions;
}

}  // namespace

ViewFramebuffer::ViewFramebuffer(int samples, std::string* warning)
{
    if (samples <= 1) {
        return;
    }
    if (!api().load(glfwGetProcAddress) || !api().multisampled()) {
        *warning = "the window's OpenGL has no multisampled framebuffers: the view is not anti-aliased";
        return;
    }
    // Starts at 0, so a query that writes nothing ends in the branch for no multisampling.
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    if (most < 2) {
        *warning = "the window's OpenGL offers no multisampling: the view is not anti-aliased";
        return;
    }
    // Asking for 8 where the driver allows 4 gives 4 and a warning.
    samples_ = std::min<int>(samples, most);
    if (samples_ < samples) {
        *warning = "the window's OpenGL offers at most " + std::to_string(most) + " samples per pixel, not " +
                   std::to_string(samples);
    }
}

ViewFramebuffer::~ViewFramebuffer() { release(); }

void ViewFramebuffer::release()
{
    // A zero name means nothing was made, so calling this again is harmless.
    if (framebuffer_ != 0) {
        api().deleteRenderbuffers(1, &depthBuffer_);
        api().deleteRenderbuffers(1, &colorBuffer_);
        api().deleteFramebuffers(1, &framebuffer_);
        framebuffer_ = colorBuffer_ = depthBuffer_ = 0;
    }
}

void ViewFramebuffer::bind(int width, int height, const DrawArea& view)
{
    if (samples_ <= 1) {
        return;
    }
    if (framebuffer_ == 0 || width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        release();
        FramebufferFunctions& gl = api();
        gl.genFramebuffers(1, &framebuffer_);
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        gl.genRenderbuffers(1, &colorBuffer_);
        gl.bindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
        gl.genRenderbuffers(1, &depthBuffer_);
        gl.bindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        // Same sample count as the colour buffer, or the framebuffer would be incomplete.
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A size the driver refuses: drawn straight into the window this time.
            gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
            // Leaves framebuffer_ at 0, so resolve skips this frame and the next bind tries again.
            release();
            return;
        }
    }
    view_ = view;
    // Needed for a reused framebuffer too, because resolve leaves the window's bound.
    api().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    resolved_ = false;
}

void ViewFramebuffer::resolve()
{
    if (framebuffer_ == 0 || resolved_) {
        return;
    }
    resolved_ = true;
    FramebufferFunctions& gl = api();
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The same rectangle on both sides, as a multisample resolve needs.
    const int right = view_.x + view_.width, top = view_.y + view_.height;
    // The blit takes corners, not sizes: a view at x 320 and 960 wide runs from 320 to 1280. Depth
    // is not copied.
    gl.blitFramebuffer(view_.x, view_.y, right, top, view_.x, view_.y, right, top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

#include "host/gl/headless_context.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

#include "host/gl/framebuffer_functions.h"
#include "host/gl/pixel_read_back.h"

namespace {

FramebufferFunctions& fbo()
{
    static FramebufferFunctions functions;
    return functions;
}

EGLDisplay surfacelessDisplay()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, std::string* error)
{
    return create(width, height, Antialiasing{}, error);
}

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, const Antialiasing& antialiasing,
                                                         std::string* error)
{
    auto fail = [error](const std::string& message) -> std::unique_ptr<HeadlessContext> {
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    };
    if (width <= 0 || height <= 0) {
        return fail("framebuffer size must be positive");
    }
    if (antialiasing.samples < 1) {
        return fail("anti-aliasing needs at least 1 sample per pixel");
    }

    // Rendering must not depend on whatever GPU the machine may have, so the
    // pictures (and the tests that check them) are the same everywhere.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        return fail("EGL: no surfaceless display (is Mesa's libegl-mesa0 installed?)");
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        return fail("EGL: eglInitialize failed on the surfaceless display");
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        return fail("EGL: desktop OpenGL is not available");
    }
    // We render into our own framebuffer object, so the context needs no
    // config when the driver allows that; otherwise take any config at all.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_no_config_context") == nullptr) {
        const EGLint configAttributes[] = {EGL_NONE};
        EGLint configCount = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
            eglTerminate(display);
            return fail("EGL: no config on the surfaceless display");
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        return fail("EGL: could not create a compatibility-profile OpenGL context");
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        eglDestroyContext(display, context);
        eglTerminate(display);
        return fail("EGL: could not make the surfaceless context current");
    }

    std::unique_ptr<HeadlessContext> self(new HeadlessContext());
    self->width_ = width;
    self->height_ = height;
    self->display_ = display;
    self->context_ = context;

    FramebufferFunctions& api = fbo();
    if (!api.load(eglGetProcAddress)) {
        return fail("OpenGL: framebuffer objects are not available");
    }
    GLint maxSamples = 0;
    if (antialiasing.samples > 1 && !antialiasing.supersampleOnly && api.multisampled()) {
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    if (antialiasing.samples > 1 && maxSamples >= antialiasing.samples) {
        self->samples_ = antialiasing.samples;
    } else if (antialiasing.samples > 1) {
        // The smallest k with k x k samples per pixel, within the driver's
        // largest renderbuffer.
        int scale = 1;
        while (scale * scale < antialiasing.samples) {
            ++scale;
        }
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
        while (scale > 1 && (width * scale > maxSize || height * scale > maxSize)) {
            --scale;
        }
        self->scale_ = scale;
    }

    const int drawWidth = self->drawWidth();
    const int drawHeight = self->drawHeight();
    // Storage for the renderbuffer bound now: multisampled or not.
    const auto storage = [&](GLenum format) {
        if (self->samples_ > 1) {
            api.renderbufferStorageMultisample(GL_RENDERBUFFER, self->samples_, format, drawWidth, drawHeight);
        } else {
            api.renderbufferStorage(GL_RENDERBUFFER, format, drawWidth, drawHeight);
        }
    };
    api.genFramebuffers(1, &self->framebuffer_);
    api.bindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    api.genRenderbuffers(1, &self->colorBuffer_);
    api.bindRenderbuffer(GL_RENDERBUFFER, self->colorBuffer_);
    storage(GL_RGBA8);
    api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, self->colorBuffer_);
    api.genRenderbuffers(1, &self->depthBuffer_);
    api.bindRenderbuffer(GL_RENDERBUFFER, self->depthBuffer_);
    storage(GL_DEPTH_COMPONENT24);
    api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, self->depthBuffer_);
    if (api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("OpenGL: the offscreen framebuffer is incomplete");
    }
    if (self->samples_ > 1) {
        api.genFramebuffers(1, &self->resolveFramebuffer_);
        api.bindFramebuffer(GL_FRAMEBUFFER, self->resolveFramebuffer_);
        api.genRenderbuffers(1, &self->resolveBuffer_);
        api.bindRenderbuffer(GL_RENDERBUFFER, self->resolveBuffer_);
        api.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, self->resolveBuffer_);
        if (api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return fail("OpenGL: the framebuffer the multisampled picture resolves into is incomplete");
        }
        api.bindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    }
    glViewport(0, 0, drawWidth, drawHeight);
    return self;
}

HeadlessContext::~HeadlessContext()
{
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        FramebufferFunctions& api = fbo();
        if (api.deleteFramebuffers != nullptr) {
            if (resolveFramebuffer_ != 0) {
                api.deleteRenderbuffers(1, &resolveBuffer_);
                api.deleteFramebuffers(1, &resolveFramebuffer_);
            }
            api.deleteRenderbuffers(1, &depthBuffer_);
            api.deleteRenderbuffers(1, &colorBuffer_);
            api.deleteFramebuffers(1, &framebuffer_);
        }
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) {
        eglDestroyContext(display, context);
    }
    eglTerminate(display);
}

void HeadlessContext::makeCurrent()
{
    eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                   static_cast<EGLContext>(context_));
    fbo().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

std::vector<std::uint8_t> HeadlessContext::readPixels() const
{
    FramebufferFunctions& api = fbo();
    const int readWidth = drawWidth();
    const int readHeight = drawHeight();
    if (samples_ > 1) {
        // A multisampled buffer cannot be read directly: resolve it first.
        api.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        api.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        api.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        api.bindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    }
    std::vector<std::uint8_t> drawn = readPixelsTopRowFirst(0, 0, readWidth, readHeight);
    if (samples_ > 1) {
        api.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
    if (scale_ == 1) {
        return drawn;
    }

    // Supersampled: average each scale x scale block (a box filter), rounding
    // to nearest.
    const std::size_t readRowBytes = static_cast<std::size_t>(readWidth) * 4;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> picture(rowBytes * static_cast<std::size_t>(height_));
    const unsigned area = static_cast<unsigned>(scale_ * scale_);
    for (int row = 0; row < height_; ++row) {
        for (int x = 0; x < width_; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < scale_; ++dy) {
                const std::size_t offset = static_cast<std::size_t>(row * scale_ + dy) * readRowBytes +
                                           static_cast<std::size_t>(x) * scale_ * 4;
                const std::uint8_t* p = &drawn[offset];
                for (int dx = 0; dx < scale_; ++dx, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            std::uint8_t* out = &picture[static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(x) * 4];
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
            }
        }
    }
    return picture;
}

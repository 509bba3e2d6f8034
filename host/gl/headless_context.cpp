#include "host/gl/headless_context.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace {

// Framebuffer objects are not OpenGL 1.1; fetch them through EGL so we depend
// on no particular libGL export.
struct FramebufferApi {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool load()
    {
        genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
        genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
        bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
        deleteRenderbuffers =
            reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
        renderbufferStorage =
            reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
        framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
        checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        return genFramebuffers && bindFramebuffer && deleteFramebuffers && genRenderbuffers && bindRenderbuffer &&
               deleteRenderbuffers && renderbufferStorage && framebufferRenderbuffer && checkFramebufferStatus;
    }
};

FramebufferApi& fbo()
{
    static FramebufferApi api;
    return api;
}

EGLDisplay surfacelessDisplay()
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, std::string* error)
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
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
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

    FramebufferApi& api = fbo();
    if (!api.load()) {
        return fail("OpenGL: framebuffer objects are not available");
    }
    api.genFramebuffers(1, &self->framebuffer_);
    api.bindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    api.genRenderbuffers(1, &self->colorBuffer_);
    api.bindRenderbuffer(GL_RENDERBUFFER, self->colorBuffer_);
    api.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, self->colorBuffer_);
    api.genRenderbuffers(1, &self->depthBuffer_);
    api.bindRenderbuffer(GL_RENDERBUFFER, self->depthBuffer_);
    api.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    api.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, self->depthBuffer_);
    if (api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("OpenGL: the offscreen framebuffer is incomplete");
    }
    glViewport(0, 0, width, height);
    return self;
}

HeadlessContext::~HeadlessContext()
{
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        FramebufferApi& api = fbo();
        if (api.deleteFramebuffers != nullptr) {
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
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    for (int row = 0; row < height_; ++row) {
        std::memcpy(&topDown[static_cast<std::size_t>(row) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(height_ - 1 - row) * rowBytes], rowBytes);
    }
    return topDown;
}

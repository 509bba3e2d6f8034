/*
 * Gives OpenGL an offscreen framebuffer to draw into, through EGL's surfaceless platform, and
 * hands the pictures back as RGBA bytes, top row first. create() opens display and context,
 * settles how to anti-alias, and leaves the framebuffer bound and the viewport set. A picture is
 * read at once by readPixels(), or asked for by requestPixels() and collected later by
 * takePixels(), oldest first. Both ways resolve a multisampled picture, read it at the drawn size,
 * then flip it and average it down. The reading methods work on the current context, so
 * makeCurrent() comes first if another was in use.
 */
#include "host/gl/headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <deque>

#include "host/gl/framebuffer_functions.h"
#include "host/gl/pixel_read_back.h"

namespace {

// One table for the whole process, its pointers null until create() loads it; the destructor
// therefore checks before calling through it.
FramebufferFunctions& fbo()
{
    static FramebufferFunctions functions;
    return functions;
}

EGLDisplay surfacelessDisplay()
{
    // Platform displays come from an EGL extension, so the function is looked up at run time
    // rather than linked.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    // This platform has no windows and needs no display server, which is why eglMakeCurrent is
    // given EGL_NO_SURFACE throughout.
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

// What the arguments alone rule out, or null.
const char* argumentError(int width, int height, const Antialiasing& antialiasing)
{
    if (width <= 0 || height <= 0) {
        return "framebuffer size must be positive";
    }
    if (antialiasing.samples < 1) {
        return "anti-aliasing needs at least 1 sample per pixel";
    }
    return nullptr;
}

// We render into our own framebuffer object, so the context needs no config
// when the driver allows that; otherwise take any config at all.
bool chooseConfig(EGLDisplay display, EGLConfig* config)
{
    *config = EGL_NO_CONFIG_KHR;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // With this extension a context can be created from EGL_NO_CONFIG_KHR, which *config already
    // holds.
    if (extensions != nullptr && std::strstr(extensions, "EGL_KHR_no_config_context") != nullptr) {
        return true;
    }
    const EGLint configAttributes[] = {EGL_NONE};
    EGLint configCount = 0;
    // eglChooseConfig can succeed and still match nothing, so the count is checked as well.
    return eglChooseConfig(display, configAttributes, config, 1, &configCount) && configCount >= 1;
}

// Bare handles with no destructor: openContext() closes them when it fails, and after that the
// HeadlessContext they are copied into does.
struct EglContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

// As in the helpers below, null means success and anything else is a literal saying what failed.
const char* makeInitialisedDisplay(EglContext* egl)
{
    egl->display = surfacelessDisplay();
    if (egl->display == EGL_NO_DISPLAY) {
        return "EGL: no surfaceless display (is Mesa's libegl-mesa0 installed?)";
    }
    if (!eglInitialize(egl->display, nullptr, nullptr)) {
        return "EGL: eglInitialize failed on the surfaceless display";
    }
    return nullptr;
}

const char* makeCurrentContext(EglContext* egl)
{
    // EGL creates OpenGL ES contexts unless told otherwise, so desktop OpenGL is selected before
    // eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        return "EGL: desktop OpenGL is not available";
    }
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!chooseConfig(egl->display, &config)) {
        return "EGL: no config on the surfaceless display";
    }
    // The compatibility profile keeps the fixed-function calls and matrix stacks,
    // GL_MODELVIEW_MATRIX among them, which a core profile lacks.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    egl->context = eglCreateContext(egl->display, config, EGL_NO_CONTEXT, contextAttributes);
    if (egl->context == EGL_NO_CONTEXT) {
        return "EGL: could not create a compatibility-profile OpenGL context";
    }
    if (!eglMakeCurrent(egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl->context)) {
        // Only the context is undone here; the display is left for openContext() to terminate.
        eglDestroyContext(egl->display, egl->context);
        egl->context = EGL_NO_CONTEXT;
        return "EGL: could not make the surfaceless context current";
    }
    return nullptr;
}

// A compatibility-profile context, current, on the initialised surfaceless
// display; or the reason there is none, with nothing left open.
const char* openContext(EglContext* egl)
{
    if (const char* message = makeInitialisedDisplay(egl)) {
        return message;
    }
    if (const char* message = makeCurrentContext(egl)) {
        eglTerminate(egl->display);
        return message;
    }
    return nullptr;
}

// How the picture is anti-aliased: samples per pixel of a multisampled
// framebuffer, or the scale of a supersampled one (1 and 1: neither).
struct Sampling {
    // At most one of the two is above 1: chooseSampling() sets either the samples or the scale.
    int samples = 1;
    int scale = 1;
};

// The smallest k with k x k samples per pixel, within the driver's largest
// renderbuffer.
int supersampleScale(int samples, int width, int height)
{
    // Rounds up to a full square: 4 samples give scale 2, while 8 give scale 3, which is 9 samples
    // per pixel.
    int scale = 1;
    while (scale * scale < samples) {
        ++scale;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // Quality gives way to size: with a limit of 16384, a width of 6000 at scale 3 needs 18000, so
    // scale 2 and 12000 are used. The scale stops at 1 even if the picture itself is too large;
    // create() then finds the framebuffer incomplete.
    while (scale > 1 && (width * scale > maxSize || height * scale > maxSize)) {
        --scale;
    }
    return scale;
}

// Prefers multisampling, but only if the driver offers every sample asked for. Otherwise
// maxSamples is too small, or still 0 where multisampling is ruled out, and supersampling takes
// over: 8 samples on a driver with at most 4 become scale 3.
Sampling chooseSampling(FramebufferFunctions& api, const Antialiasing& antialiasing, int width, int height)
{
    Sampling sampling;
    if (antialiasing.samples <= 1) {
        return sampling;
    }
    GLint maxSamples = 0;
    if (!antialiasing.supersampleOnly && api.multisampled()) {
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    }
    if (maxSamples >= antialiasing.samples) {
        sampling.samples = antialiasing.samples;
    } else {
        sampling.scale = supersampleScale(antialiasing.samples, width, height);
    }
    return sampling;
}

// Storage for the renderbuffer bound now: multisampled or not.
void storeRenderbuffer(FramebufferFunctions& api, int samples, GLenum format, int width, int height)
{
    // The multisample function may be null, but samples exceed 1 only after chooseSampling() has
    // found it loaded.
    if (samples > 1) {
        api.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    } else {
        api.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    }
}

// A new renderbuffer of `format` attached to the bound framebuffer.
void attachRenderbuffer(FramebufferFunctions& api, GLenum attachment, GLenum format, int samples, int width, int height,
                        unsigned* renderbuffer)
{
    // The new name goes straight into the caller's field, so the destructor can delete it even if
    // create() fails afterwards.
    api.genRenderbuffers(1, renderbuffer);
    api.bindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
    storeRenderbuffer(api, samples, format, width, height);
    api.framebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, *renderbuffer);
}

}  // namespace

// The pixel-buffer functions, fetched as the framebuffer ones are; where
// any is missing, a requested picture is read at once.
struct HeadlessContext::PixelBuffers {
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
    PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;

    struct Requested {
        GLuint buffer = 0;                 // 0: read at once, into `pixels`
        std::vector<std::uint8_t> pixels;  // the picture, when read at once
    };
    std::deque<Requested> requested;  // oldest first
    std::vector<GLuint> spare;        // buffers taken, to be filled again

    PixelBuffers()
    {
        fetch(&genBuffers, "glGenBuffers");
        fetch(&deleteBuffers, "glDeleteBuffers");
        fetch(&bindBuffer, "glBindBuffer");
        fetch(&bufferData, "glBufferData");
        fetch(&mapBufferRange, "glMapBufferRange");
        fetch(&unmapBuffer, "glUnmapBuffer");
    }
    // All six or none: without them requestPixels() queues pictures with buffer 0, and
    // takePixels() then calls none of these functions.
    bool usable() const
    {
        return genBuffers != nullptr && deleteBuffers != nullptr && bindBuffer != nullptr && bufferData != nullptr &&
               mapBufferRange != nullptr && unmapBuffer != nullptr;
    }
    template <typename Function>
    static void fetch(Function* function, const char* name)
    {
        *function = reinterpret_cast<Function>(eglGetProcAddress(name));
    }
    // A buffer of `bytes` for the next picture.
    GLuint buffer(std::size_t bytes)
    {
        // A spare buffer is handed out whatever `bytes` says: the drawn size is fixed once
        // create() returns, so all buffers are equally large.
        if (!spare.empty()) {
            const GLuint kept = spare.back();
            spare.pop_back();
            return kept;
        }
        GLuint made = 0;
        genBuffers(1, &made);
        bindBuffer(GL_PIXEL_PACK_BUFFER, made);
        // Null data reserves the storage without filling it; glReadPixels does that later.
        bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
        return made;
    }
    // Needs the context current. Buffers of pictures never taken join the spare ones, so one call
    // deletes them all.
    void release()
    {
        for (const Requested& r : requested) {
            if (r.buffer != 0) {
                spare.push_back(r.buffer);
            }
        }
        requested.clear();
        if (!spare.empty()) {
            deleteBuffers(static_cast<GLsizei>(spare.size()), spare.data());
        }
        spare.clear();
    }
};

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, std::string* error)
{
    return create(width, height, Antialiasing{}, error);
}

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height, const Antialiasing& antialiasing,
                                                         std::string* error)
{
    // Once `self` exists, returning through here also destroys it, which closes whatever has been
    // opened so far.
    auto fail = [error](const std::string& message) -> std::unique_ptr<HeadlessContext> {
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    };
    if (const char* message = argumentError(width, height, antialiasing)) {
        return fail(message);
    }

    // Rendering must not depend on whatever GPU the machine may have, so the
    // pictures (and the tests that check them) are the same everywhere.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

    // Comes after setenv because Mesa looks at the variable while opening its display. The final 0
    // there keeps a value the user has already set.
    EglContext egl;
    if (const char* message = openContext(&egl)) {
        return fail(message);
    }
    // From here on the context is the new object's, and its destructor ends it.
    std::unique_ptr<HeadlessContext> self(new HeadlessContext());
    self->width_ = width;
    self->height_ = height;
    // Handed over before the first failure below, so that the destructor has a display and context
    // to close.
    self->display_ = egl.display;
    self->context_ = egl.context;

    FramebufferFunctions& api = fbo();
    if (!api.load(eglGetProcAddress)) {
        return fail("OpenGL: framebuffer objects are not available");
    }
    const Sampling sampling = chooseSampling(api, antialiasing, width, height);
    self->samples_ = sampling.samples;
    self->scale_ = sampling.scale;

    // The drawn size is the picture's times the scale: 640 x 480 at scale 2 is drawn at 1280 x
    // 960.
    const int drawWidth = self->drawWidth();
    const int drawHeight = self->drawHeight();
    api.genFramebuffers(1, &self->framebuffer_);
    api.bindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    attachRenderbuffer(api, GL_COLOR_ATTACHMENT0, GL_RGBA8, self->samples_, drawWidth, drawHeight, &self->colorBuffer_);
    attachRenderbuffer(api, GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, self->samples_, drawWidth, drawHeight,
                       &self->depthBuffer_);
    // Also catches storage the driver refused, since an attachment without storage leaves the
    // framebuffer incomplete.
    if (api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return fail("OpenGL: the offscreen framebuffer is incomplete");
    }
    if (self->samples_ > 1) {
        // The multisampled picture resolves into a plain one of the picture's size.
        api.genFramebuffers(1, &self->resolveFramebuffer_);
        api.bindFramebuffer(GL_FRAMEBUFFER, self->resolveFramebuffer_);
        attachRenderbuffer(api, GL_COLOR_ATTACHMENT0, GL_RGBA8, 1, width, height, &self->resolveBuffer_);
        if (api.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            return fail("OpenGL: the framebuffer the multisampled picture resolves into is incomplete");
        }
        // Drawing belongs in the multisampled framebuffer, so it is bound again after the other
        // has been set up.
        api.bindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
    }
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would show until this is set.
    glViewport(0, 0, drawWidth, drawHeight);
    return self;
}

// Also ends a half-built object when create() fails, so any of the OpenGL names may still be 0.
HeadlessContext::~HeadlessContext()
{
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    // OpenGL deletes objects of the current context, so this one must be current before its
    // buffers can go.
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (pixelBuffers_ && pixelBuffers_->usable()) {
            pixelBuffers_->release();
        }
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
    // Released first, because EGL puts off destroying a context for as long as it is current.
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
    // The binding belongs to the context, so this sends drawing back to the offscreen framebuffer
    // whatever was bound there last.
    fbo().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Leaves a framebuffer bound that glReadPixels can read. When multisampled, drawing is left
// pointing at the resolved one, so each caller follows its read with bindForDrawing().
void HeadlessContext::bindResolved() const
{
    if (samples_ > 1) {
        // A multisampled buffer cannot be read directly: resolve it first.
        FramebufferFunctions& api = fbo();
        api.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        api.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        // The picture's size is also the drawn size here, since multisampling goes with scale 1; a
        // multisampled blit may not change the size.
        api.blitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        api.bindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    }
    // Rows are packed without padding, as the callers' byte counts assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

void HeadlessContext::bindForDrawing() const
{
    if (samples_ > 1) {
        fbo().bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    }
}

void HeadlessContext::pictureFromDrawn(const std::uint8_t* drawn, std::uint8_t* picture) const
{
    // Four bytes a pixel: red, green, blue and alpha.
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    if (scale_ == 1) {
        copyRowsReversed(drawn, rowBytes, height_, picture);
        return;
    }
    // Supersampled: average each scale x scale block (a box filter), rounding
    // to nearest. The picture's top row is the block of the drawn rows that
    // OpenGL hands over last.
    const std::size_t drawnRowBytes = static_cast<std::size_t>(drawWidth()) * 4;
    // Adding half the area before dividing rounds to nearest: at scale 2, a sum of 510 gives (510
    // + 2) / 4 = 128.
    const unsigned area = static_cast<unsigned>(scale_ * scale_);
    for (int row = 0; row < height_; ++row) {
        // With height 3 and scale 2, picture row 0 averages drawn rows 4 and 5, and row 2 averages
        // rows 0 and 1.
        const std::uint8_t* block = drawn + static_cast<std::size_t>((height_ - 1 - row) * scale_) * drawnRowBytes;
        std::uint8_t* out = picture + static_cast<std::size_t>(row) * rowBytes;
        for (int x = 0; x < width_; ++x, out += 4) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < scale_; ++dy) {
                const std::uint8_t* p = block + static_cast<std::size_t>(dy) * drawnRowBytes +
                                        static_cast<std::size_t>(x) * scale_ * 4;
                for (int dx = 0; dx < scale_; ++dx, p += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += p[c];
                    }
                }
            }
            for (int c = 0; c < 4; ++c) {
                out[c] = static_cast<std::uint8_t>((sum[c] + area / 2) / area);
            }
        }
    }
}

// Waits for the drawing to finish, as glReadPixels into plain memory must; requestPixels() avoids
// that wait when it can.
std::vector<std::uint8_t> HeadlessContext::readPixels() const
{
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(drawWidth()) * drawHeight() * 4);
    bindResolved();
    glReadPixels(0, 0, drawWidth(), drawHeight(), GL_RGBA, GL_UNSIGNED_BYTE, drawn.data());
    bindForDrawing();
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width_) * height_ * 4);
    pictureFromDrawn(drawn.data(), picture.data());
    return picture;
}

void HeadlessContext::requestPixels()
{
    if (!pixelBuffers_) {
        pixelBuffers_ = std::make_unique<PixelBuffers>();
    }
    PixelBuffers& buffers = *pixelBuffers_;
    PixelBuffers::Requested request;
    if (!buffers.usable()) {
        // The wait happens here instead, but the picture still joins the queue, so the order of
        // taking stays the same.
        request.pixels = readPixels();
        buffers.requested.push_back(std::move(request));
        return;
    }
    request.buffer = buffers.buffer(static_cast<std::size_t>(drawWidth()) * drawHeight() * 4);
    bindResolved();
    // Bound here in any case, because buffer() binds only a buffer it has just made, not a spare
    // one.
    buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, request.buffer);
    // Into the bound buffer: the call returns without the pixels.
    glReadPixels(0, 0, drawWidth(), drawHeight(), GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // While a pack buffer is bound, glReadPixels takes its pointer as an offset into it, so
    // readPixels() relies on none being bound.
    buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    bindForDrawing();
    buffers.requested.push_back(std::move(request));
}

// Each call needs an earlier requestPixels() whose picture has not been taken yet; the queue is
// not checked for being empty.
void HeadlessContext::takePixels(std::vector<std::uint8_t>* picture)
{
    PixelBuffers& buffers = *pixelBuffers_;
    PixelBuffers::Requested request = std::move(buffers.requested.front());
    buffers.requested.pop_front();
    if (request.buffer == 0) {
        *picture = std::move(request.pixels);
        return;
    }
    picture->resize(static_cast<std::size_t>(width_) * height_ * 4);
    const std::size_t bytes = static_cast<std::size_t>(drawWidth()) * drawHeight() * 4;
    buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, request.buffer);
    // Mapping waits for the copy, long since done as a rule.
    const void* drawn = buffers.mapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                                               GL_MAP_READ_BIT);
    if (drawn != nullptr) {
        pictureFromDrawn(static_cast<const std::uint8_t*>(drawn), picture->data());
        // The buffer has to be unmapped before OpenGL can write the next picture into it.
        buffers.unmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    buffers.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Ready for reuse, so there are never more buffers than the most pictures that were waiting at
    // once: three waiting, three buffers.
    buffers.spare.push_back(request.buffer);
}

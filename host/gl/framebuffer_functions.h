#pragma once
// The framebuffer-object functions, which are not OpenGL 1.1: fetched through
// the loader of the context at hand (EGL's, GLFW's), so that nothing depends
// on a particular libGL exporting them.

#include <GL/gl.h>
#include <GL/glext.h>

struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    // Multisampling; a driver may have framebuffers without it.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;

    // What eglGetProcAddress and glfwGetProcAddress both are.
    using Loader = void (*(*)(const char* name))();

    // Fetches every function; true when the framebuffers themselves are
    // there (multisampled() says whether the rest is).
    bool load(Loader getProcAddress);
    bool multisampled() const { return renderbufferStorageMultisample != nullptr && blitFramebuffer != nullptr; }
};

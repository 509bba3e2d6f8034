/*
 * Fills a table of OpenGL function pointers by name through whichever loader the caller passes in.
 * A name the loader does not know leaves a null pointer, and load() judges the table by those
 * nulls.
 */
#include "host/gl/framebuffer_functions.h"

namespace {

template <typename Function>
void fetch(FramebufferFunctions::Loader getProcAddress, Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(getProcAddress(name));
}

}  // namespace

bool FramebufferFunctions::load(Loader getProcAddress)
{
    fetch(getProcAddress, &genFramebuffers, "glGenFramebuffers");
    fetch(getProcAddress, &bindFramebuffer, "glBindFramebuffer");
    fetch(getProcAddress, &deleteFramebuffers, "glDeleteFramebuffers");
    fetch(getProcAddress, &genRenderbuffers, "glGenRenderbuffers");
    fetch(getProcAddress, &bindRenderbuffer, "glBindRenderbuffer");
    fetch(getProcAddress, &deleteRenderbuffers, "glDeleteRenderbuffers");
    fetch(getProcAddress, &renderbufferStorage, "glRenderbufferStorage");
    fetch(getProcAddress, &framebufferRenderbuffer, "glFramebufferRenderbuffer");
    fetch(getProcAddress, &checkFramebufferStatus, "glCheckFramebufferStatus");
    fetch(getProcAddress, &renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    fetch(getProcAddress, &blitFramebuffer, "glBlitFramebuffer");
    // The multisample storage and blit pointers are left out of this test on purpose: without them
    // load() still succeeds, multisampled() returns false, and the headless context falls back to
    // supersampling.
    return genFramebuffers != nullptr && bindFramebuffer != nullptr && deleteFramebuffers != nullptr &&
           genRenderbuffers != nullptr && bindRenderbuffer != nullptr && deleteRenderbuffers != nullptr &&
           renderbufferStorage != nullptr && framebufferRenderbuffer != nullptr && checkFramebufferStatus != nullptr;
}

/*
 * Takes a snapshot of the pixel pack, framebuffer, viewport and scissor state, compares two
 * snapshots and writes one back. The host takes one before redraw_driver and one after, and
 * restores the first when they differ. Every step acts on the current GL context, so the same
 * context must be current throughout.
 */
#include "host/core/host_gl_state.h"

#include <GL/glext.h>
#include <dlfcn.h>

namespace {

// In the order of HostGlState::pack.
constexpr GLenum kPackNames[] = {GL_PACK_ALIGNMENT,  GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,    GL_PACK_SKIP_PIXELS,
                                 GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST,  GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES};
// current() and restore() index the names by pack's size, so a shorter table would be read past
// its end.
static_assert(sizeof kPackNames / sizeof kPackNames[0] == std::tuple_size<decltype(HostGlState::pack)>::value,
              "one name for each pack value");

// The buffer and framebuffer bindings are not OpenGL 1.1: found in the
// OpenGL library already loaded, whose entry points dispatch to whichever
// context is current. Null where it lacks them: the binding is then still
// checked, only not put back.
struct BindingFunctions {
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
};

const BindingFunctions& bindings()
{
    // Looked up once, on the first call, and kept for the rest of the process.
    static const BindingFunctions functions = {
        reinterpret_cast<PFNGLBINDBUFFERPROC>(dlsym(RTLD_DEFAULT, "glBindBuffer")),
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(dlsym(RTLD_DEFAULT, "glBindFramebuffer")),
    };
    return functions;
}

GLint integer(GLenum name)
{
    // A query GL rejects leaves this 0, so an unsupported binding reads the same in both snapshots
    // and counts as unchanged.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

HostGlState HostGlState::current()
{
    HostGlState state;
    for (std::size_t i = 0; i < state.pack.size(); ++i) {
        state.pack[i] = integer(kPackNames[i]);
    }
    state.packBuffer = integer(GL_PIXEL_PACK_BUFFER_BINDING);
    state.framebuffers = {integer(GL_DRAW_FRAMEBUFFER_BINDING), integer(GL_READ_FRAMEBUFFER_BINDING)};
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    state.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, state.scissorBox.data());
    return state;
}

void HostGlState::restore() const
{
    for (std::size_t i = 0; i < pack.size(); ++i) {
        glPixelStorei(kPackNames[i], pack[i]);
    }
    const BindingFunctions& gl = bindings();
    if (gl.bindBuffer != nullptr) {
        gl.bindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    }
    if (gl.bindFramebuffer != nullptr) {
        // Bound one by one, since binding GL_FRAMEBUFFER would set both targets to the same
        // framebuffer.
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(framebuffers[0]));
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffers[1]));
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    (scissorTest != GL_FALSE ? glEnable : glDisable)(GL_SCISSOR_TEST);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
}

std::vector<const char*> HostGlState::changedFrom(const HostGlState& before) const
{
    // Pack values and pack buffer share one entry: alignment going from 4 to 1 and row length from
    // 0 to 640 give a single name. The names are string literals, so the returned pointers stay
    // valid.
    const struct {
        bool changed;
        const char* kind;
    } kinds[] = {
        {pack != before.pack || packBuffer != before.packBuffer, "the pixel pack state"},
        {framebuffers != before.framebuffers, "the framebuffer binding"},
        {viewport != before.viewport, "the viewport"},
        {scissorTest != before.scissorTest || scissorBox != before.scissorBox, "the scissor"},
    };
    std::vector<const char*> changed;
    for (const auto& k : kinds) {
        if (k.changed) {
            changed.push_back(k.kind);
        }
    }
    return changed;
}

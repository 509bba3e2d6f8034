#pragma once
// The GL state the host's own clearing, drawing and read-back rely on, which
// a plug-in's redraw_driver may change and must leave as it found it: the
// pixel pack state (a changed alignment or row length makes every read-back
// write past its picture), the framebuffer bindings, the viewport and the
// scissor. The host takes it before redraw_driver and puts it back after.

#include <GL/gl.h>

#include <array>
#include <vector>

struct HostGlState {
    // The pixel store's pack values (alignment, row length, skips, swap,
    // image height), and the pixel pack buffer bound.
    std::array<GLint, 8> pack{};
    GLint packBuffer = 0;
    std::array<GLint, 2> framebuffers{};  // draw, read
    std::array<GLint, 4> viewport{};
    GLboolean scissorTest = GL_FALSE;
    std::array<GLint, 4> scissorBox{};

    // The state of the current context.
    static HostGlState current();
    // Makes this the current context's state again.
    void restore() const;
    // What differs from `before`, each kind named once ("the pixel pack
    // state", "the framebuffer binding", "the viewport", "the scissor").
    std::vector<const char*> changedFrom(const HostGlState& before) const;
};

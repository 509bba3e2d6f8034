// A test plug-in that draws one box a frame and then leaves changed the one
// piece of the host's GL state named by $LEAVE:
//
//   pack-alignment, pack-row-length, pack-skip-rows, pack-skip-pixels,
//   pack-swap-bytes, pack-image-height, pack-buffer (a pixel pack buffer bound), draw-framebuffer,
//   read-framebuffer, viewport, scissor-test, scissor-box
//
// Or, with $SPHERES=N, draws N unit spheres, 2 apart in rows of 50 from
// (1000, 0, 0), and no box: a scene heavier than a small feedback buffer
// holds, far from the origin. It declares the header's boundary version.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

namespace {

bool leaving(const char* name)
{
    const char* chosen = std::getenv("LEAVE");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

GLuint madeFramebuffer()
{
    static GLuint made = 0;
    if (made == 0) {
        glGenFramebuffers(1, &made);
    }
    return made;
}

GLuint madeBuffer()
{
    static GLuint made = 0;
    if (made == 0) {
        glGenBuffers(1, &made);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, made);
        glBufferData(GL_PIXEL_PACK_BUFFER, 16, nullptr, GL_STREAM_READ);
    }
    return made;
}

// Each change one that breaks a read-back or the next frame's clear if kept.
void leaveChanged()
{
    if (leaving("pack-alignment")) {
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
    } else if (leaving("pack-row-length")) {
        glPixelStorei(GL_PACK_ROW_LENGTH, 100000);
    } else if (leaving("pack-skip-rows")) {
        glPixelStorei(GL_PACK_SKIP_ROWS, 100000);
    } else if (leaving("pack-skip-pixels")) {
        glPixelStorei(GL_PACK_SKIP_PIXELS, 100000);
    } else if (leaving("pack-swap-bytes")) {
        glPixelStorei(GL_PACK_SWAP_BYTES, GL_TRUE);
    } else if (leaving("pack-image-height")) {
        glPixelStorei(GL_PACK_IMAGE_HEIGHT, 100000);
    } else if (leaving("pack-buffer")) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, madeBuffer());
    } else if (leaving("draw-framebuffer")) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, madeFramebuffer());
    } else if (leaving("read-framebuffer")) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, madeFramebuffer());
    } else if (leaving("viewport")) {
        glViewport(0, 0, 1, 1);
    } else if (leaving("scissor-test")) {
        glEnable(GL_SCISSOR_TEST);
    } else if (leaving("scissor-box")) {
        glScissor(0, 0, 1, 1);
    }
}

}  // namespace

JELLY_DEFINE_BOUNDARY_VERSION;

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{}

JELLY_ENTRY_POINT void getExportModelName(char* name) { std::strcpy(name, "leaving"); }

JELLY_ENTRY_POINT void assignID(int) {}

JELLY_ENTRY_POINT bool init(void) { return true; }

JELLY_ENTRY_POINT void redraw_driver(int, int)
{
    if (const char* spheres = std::getenv("SPHERES")) {
        glMatrixMode(GL_MODELVIEW);
        for (int i = 0; i < std::atoi(spheres); ++i) {
            glPushMatrix();
            glTranslated(1000.0 + 2.0 * (i % 50), 2.0 * (i / 50), 0.0);
            sphere(1.0);
            glPopMatrix();
        }
        return;
    }
    box(0.5, 0.25, 1.0);
    leaveChanged();
}

}  // extern "C"

// A test plug-in drawn around the origin with its own OpenGL calls, for the
// host's fitted view. On every frame it draws $BOX_PLUGIN_BOXES boxes (1
// when unset; 0 draws nothing), flat white, no lighting: the first is
// 2 x 1 x 1 centred on the origin (x -1..1, y -0.5..0.5, z -0.5..0.5), each
// further one the same shifted 0.01 further along +x. It registers no control.

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "boundary/host_boundary.h"

namespace {

void drawBox(double shift)
{
    const double x0 = -1 + shift, x1 = 1 + shift, y0 = -0.5, y1 = 0.5, z0 = -0.5, z1 = 0.5;
    const double faces[6][4][3] = {
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
    };
    glBegin(GL_QUADS);
    for (const auto& face : faces) {
        for (const auto& corner : face) {
            glVertex3dv(corner);
        }
    }
    glEnd();
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{}

JELLY_ENTRY_POINT void getExportModelName(char* name) { std::strcpy(name, "box"); }

JELLY_ENTRY_POINT void assignID(int) {}

JELLY_ENTRY_POINT bool init(void) { return true; }

JELLY_ENTRY_POINT void redraw_driver(int, int)
{
    const char* boxes = std::getenv("BOX_PLUGIN_BOXES");
    const int count = boxes != nullptr ? std::atoi(boxes) : 1;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    for (int i = 0; i < count; ++i) {
        drawBox(i * 0.01);
    }
}

}  // extern "C"

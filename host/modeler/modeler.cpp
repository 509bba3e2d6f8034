#include "host/modeler/modeler_observer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr int kSlices = 24;
constexpr int kStacks = 16;
constexpr double kPi = 3.14159265358979323846;

struct ModelerState {
    double color[3] = {0.8, 0.8, 0.8};  // OpenGL's own default diffuse material
    ModelerObserver observer = nullptr;
    void* user = nullptr;
    bool drawing = true;
};

ModelerState& state()
{
    static ModelerState s;
    return s;
}

GLUquadric* quadric()
{
    // Plain memory, no OpenGL state: one serves every context for the process's life.
    static GLUquadric* q = gluNewQuadric();
    return q;
}

void report(ModelerPrimitive primitive, double a, double b, double c)
{
    const ModelerState& s = state();
    if (s.observer == nullptr) {
        return;
    }
    ModelerCall call{};
    call.primitive = primitive;
    call.args[0] = a;
    call.args[1] = b;
    call.args[2] = c;
    glGetFloatv(GL_MODELVIEW_MATRIX, call.modelview);
    for (int i = 0; i < 3; ++i) {
        call.color[i] = s.color[i];
    }
    s.observer(&call, s.user);
}

// Spheres and cylinders are often drawn under a non-uniform scale; renormalising
// keeps their shading right without leaving the switch on for the caller.
struct NormalizeScope {
    NormalizeScope()
    {
        glPushAttrib(GL_ENABLE_BIT);
        glEnable(GL_NORMALIZE);
    }
    ~NormalizeScope() { glPopAttrib(); }
    NormalizeScope(const NormalizeScope&) = delete;
    NormalizeScope& operator=(const NormalizeScope&) = delete;
};

// A flat disc of radius r in the plane z = height, facing +z (up) or -z,
// wound counter-clockwise as seen from the side it faces.
void disc(double r, double height, bool up)
{
    glBegin(GL_TRIANGLE_FAN);
    glNormal3d(0.0, 0.0, up ? 1.0 : -1.0);
    glVertex3d(0.0, 0.0, height);
    for (int i = 0; i <= kSlices; ++i) {
        const double angle = 2.0 * kPi * (up ? i : kSlices - i) / kSlices;
        glVertex3d(r * std::cos(angle), r * std::sin(angle), height);
    }
    glEnd();
}

}  // namespace

void box(double x, double y, double z)
{
    if (state().drawing) {
        // The corner may lie on either side of the origin; the faces face out either way.
        const double x0 = std::fmin(0.0, x), x1 = std::fmax(0.0, x);
        const double y0 = std::fmin(0.0, y), y1 = std::fmax(0.0, y);
        const double z0 = std::fmin(0.0, z), z1 = std::fmax(0.0, z);
        glBegin(GL_QUADS);
        glNormal3d(1.0, 0.0, 0.0);
        glVertex3d(x1, y0, z0);
        glVertex3d(x1, y1, z0);
        glVertex3d(x1, y1, z1);
        glVertex3d(x1, y0, z1);
        glNormal3d(-1.0, 0.0, 0.0);
        glVertex3d(x0, y0, z0);
        glVertex3d(x0, y0, z1);
        glVertex3d(x0, y1, z1);
        glVertex3d(x0, y1, z0);
        glNormal3d(0.0, 1.0, 0.0);
        glVertex3d(x0, y1, z0);
        glVertex3d(x0, y1, z1);
        glVertex3d(x1, y1, z1);
        glVertex3d(x1, y1, z0);
        glNormal3d(0.0, -1.0, 0.0);
        glVertex3d(x0, y0, z0);
        glVertex3d(x1, y0, z0);
        glVertex3d(x1, y0, z1);
        glVertex3d(x0, y0, z1);
        glNormal3d(0.0, 0.0, 1.0);
        glVertex3d(x0, y0, z1);
        glVertex3d(x1, y0, z1);
        glVertex3d(x1, y1, z1);
        glVertex3d(x0, y1, z1);
        glNormal3d(0.0, 0.0, -1.0);
        glVertex3d(x0, y0, z0);
        glVertex3d(x0, y1, z0);
        glVertex3d(x1, y1, z0);
        glVertex3d(x1, y0, z0);
        glEnd();
    }
    report(MODELER_BOX, x, y, z);
}

void sphere(double r)
{
    if (state().drawing) {
        NormalizeScope normalize;
        gluSphere(quadric(), r, kSlices, kStacks);
    }
    report(MODELER_SPHERE, r, 0.0, 0.0);
}

void cylinder(double length, double r1, double r2)
{
    if (state().drawing) {
        NormalizeScope normalize;
        gluCylinder(quadric(), r1, r2, length, kSlices, 1);
        disc(r1, 0.0, false);
        disc(r2, length, true);
    }
    report(MODELER_CYLINDER, length, r1, r2);
}

void diffuse_color(double r, double g, double b)
{
    ModelerState& s = state();
    s.color[0] = r;
    s.color[1] = g;
    s.color[2] = b;
    // Colour tracking makes glColor the ambient and diffuse material, so
    // plain triangles drawn after this call take the colour too, lit or not.
    // Set with drawing off too: it draws nothing, and a plug-in's own
    // triangles, and the frames after, find the state a drawn run leaves.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3d(r, g, b);
    report(MODELER_DIFFUSE_COLOR, r, g, b);
}

void modeler_set_observer(ModelerObserver observer, void* user)
{
    state().observer = observer;
    state().user = user;
}

void modeler_set_drawing(int enabled) { state().drawing = enabled != 0; }

#include "creature/rendering.h"

#include <GL/gl.h>

#include "boundary/modeler.h"
#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/particle_system.h"
#include "physics/vector3.h"

namespace {

const int kEyes[2] = {kLeftEye, kRightEye};

const Vector3& particlePosition(int index) { return creatureSystem->particles[index]->position; }

// Runs draw once per eye, left then right, in a pushed matrix moved to the eye
// particle (lowered by drop). The eyes follow the particles but keep the body
// frame's axes.
template <class Draw>
void atEachEye(double drop, Draw draw)
{
    for (int eye : kEyes) {
        const Vector3& p = particlePosition(eye);
        glPushMatrix();
        glTranslated(p.x, p.y - drop, p.z);
        draw();
        glPopMatrix();
    }
}

}  // namespace

void drawPlatform()
{
    const Vector3 size = platformMax - platformMin;
    diffuse_color(0.3, 0.8, 0.9);
    glPushMatrix();
    // From the identity, so the platform stays put whatever frame the creature is in.
    glLoadIdentity();
    glTranslated(platformMin.x, platformMin.y, platformMin.z - sceneDepthOffset);
    box(size.x, size.y, size.z);
    glPopMatrix();
}

void drawBody()
{
    glPushMatrix();
    glBegin(GL_TRIANGLES);
    for (const int* face : bodyFaces) {
        const Vector3& a = particlePosition(face[0]);
        const Vector3& b = particlePosition(face[1]);
        const Vector3& c = particlePosition(face[2]);
        const double d1[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        const double d2[3] = {b.x - c.x, b.y - c.y, b.z - c.z};
        // One normal per face from the live positions: flat shading that
        // follows the jelly's deformation. A collapsed face gets (0, 0, 0).
        Vector3 n;
        crossNormalized(d1, d2, n);
        glNormal3dv(&n.x);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glVertex3d(c.x, c.y, c.z);
    }
    glEnd();
    drawEyes();
    glPopMatrix();
}

void drawEyes()
{
    diffuse_color(1.0, 1.0, 1.0);
    atEachEye(0.0, [] {
        glScaled(1.0, 1.5, 1.0);
        cylinder(0.05, 0.2, 0.2);
    });

    switch (eyeState) {
    case eyesNormal:
        diffuse_color(0.0, 0.0, 0.0);
        atEachEye(0.0, [] { sphere(0.08); });
        break;
    case eyesWide:
        diffuse_color(0.0, 0.0, 0.0);
        atEachEye(0.0, [] {
            glScaled(1.0, 1.5, 1.0);
            sphere(0.15);
        });
        break;
    case eyesStunned:
        diffuse_color(0.0, 0.0, 0.0);
        atEachEye(0.1, [] {
            glScaled(2.0, 0.5, 0.5);
            // Both spheres fill the same ellipsoid; only their tessellation turns.
            glRotated(45.0, 0.0, 0.0, 1.0);
            sphere(0.15);
            glRotated(90.0, 0.0, 0.0, 1.0);
            sphere(0.15);
        });
        break;
    default:
        // Any other expression shows only the whites.
        break;
    }
}

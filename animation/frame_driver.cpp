#include "animation/frame_driver.h"

#include <GL/gl.h>

#include <cmath>
#include <cstddef>

#include "animation/behaviour.h"
#include "animation/hop_launch.h"
#include "animation/waypoints.h"
#include "boundary/modeler.h"
#include "creature/assembly.h"
#include "creature/body_tables.h"
#include "creature/rendering.h"
#include "model/controls.h"
#include "model/host_readers.h"
#include "model/model_state.h"
#include "physics/force.h"

namespace {

void light()
{
    static const GLfloat position[4] = {0.0f, 3.0f, -2.0f, 1.0f};
    static const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 0.0f};
    static const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);
    glDisable(GL_LIGHT0);
    // Given before the modelview is touched, so it is transformed by whatever
    // matrix the host left current.
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glMatrixMode(GL_MODELVIEW);
}

// The host's time stopped or went back: the next run starts afresh from the
// first waypoint, as the first run after load does.
void rewindReset()
{
    hopIndex = 0;
    hopPending = true;
    offPlatform = false;
    saveLatched = false;
    eyeState = eyesNormal;
    simulating = false;
    if (creatureSystem->forces.size() > static_cast<std::size_t>(kGravityForce)) {
        creatureSystem->forces[kGravityForce]->enabled = false;
    }
    glLoadIdentity();
    resetBody();
    creatureSystem->particles[kInnerCentre]->marker = false;
    creatureSystem->particles[kCore]->marker = false;
}

// Turns the body frame's +z toward the hop direction d. With
//   h = sqrt(d.x^2 + d.z^2), L = |d|, a = asin(d.x / h):
//   yaw   = a * -180 / 3.14 + 180  when d.z < 0,  a * 180 / 3.14 otherwise
//   pitch = asin(d.y / L) * -1 * 180 / 3.14
// The divisor is 3.14, not pi, as the model has always turned: +z lands a
// fraction of a degree off d. No rotation at all when h or L is zero.
void turnTowardHop(const Vector3& d)
{
    const double h = std::sqrt(d.x * d.x + d.z * d.z);
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length > 0.0 && h > 0.0) {
        const double a = std::asin(d.x / h);
        const double yaw = d.z < 0.0 ? a * (-180.0) / 3.14 + 180.0 : a * 180.0 / 3.14;
        glRotatef(static_cast<float>(yaw), 0.0f, 1.0f, 0.0f);
        const double pitch = std::asin(d.y / length) * (-1.0) * 180.0 / 3.14;
        glRotatef(static_cast<float>(pitch), 1.0f, 0.0f, 0.0f);
    }
}

void simulate(double t)
{
    if (hopPending) {
        launchHop();
        hopPending = false;
    }
    const Vector3 d = hopEnd - hopStart;  // after the launch: a new hop counts at once
    glLoadIdentity();
    glTranslatef(static_cast<float>(hopStart.x), static_cast<float>(hopStart.y), static_cast<float>(hopStart.z));
    glRotatef(static_cast<float>(sliderValue(kRotation)), 1.0f, 0.0f, 0.0f);
    turnTowardHop(d);
    // One step however far the host's time jumped.
    creatureSystem->timeStep = t - creatureSystem->time;
    creatureSystem->eulerStep();
    behaviourStep();
}

void edit()
{
    glLoadIdentity();
    // The host is asked for z, then y, then x.
    const double z = sliderValue(kStartZ) - sceneDepthOffset;
    const double y = sliderValue(kStartY);
    const double x = sliderValue(kStartX);
    glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    glRotatef(static_cast<float>(sliderValue(kRotation)), 1.0f, 0.0f, 0.0f);
    loadWaypoints();
    recordWaypoint();
}

}  // namespace

void driveFrame()
{
    light();
    const double t = animationTime();
    if (t - creatureSystem->time > minimumTimeStep) {
        simulating = true;
    } else if (simulating) {
        rewindReset();
    }
    if (simulating) {
        simulate(t);
    } else {
        edit();
    }
    creatureSystem->time = t;
    drawPlatform();
    diffuse_color(0.8, 0.3, 0.8);
    drawBody();
}

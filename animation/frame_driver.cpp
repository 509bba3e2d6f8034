#include "animation/frame_driver.h"

#include <GL/gl.h>

#include "animation/model_state.h"
#include "creature/rendering.h"
#include "host/modeler/modeler.h"
#include "plugin/controls.h"

namespace {

void lightScene()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);
    glDisable(GL_LIGHT0);
    // Given before the modelview is replaced, so the host's matrix places the light.
    const GLfloat position[4] = {0.0f, 3.0f, -2.0f, 1.0f};
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 0.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glMatrixMode(GL_MODELVIEW);
}

// The creature's frame at the "start" sliders, tilted by "rotation".
void placeAtSliders()
{
    // Named reads, so the host is asked in a fixed order: Z, then Y, then X.
    const double z = sliderValue(kStartZ) - sceneDepthOffset;
    const double y = sliderValue(kStartY);
    const double x = sliderValue(kStartX);
    glLoadIdentity();
    glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    glRotatef(static_cast<float>(sliderValue(kRotation)), 1.0f, 0.0f, 0.0f);
}

}  // namespace

// Editing only for now: the creature is placed from the sliders and drawn.
void driveFrame()
{
    lightScene();
    placeAtSliders();
    drawPlatform();
    diffuse_color(0.8, 0.3, 0.8);
    drawBody();
}

/*
 * A spinning top: a model plug-in in C99, built against the installed
 * ModelerPlugin package. One slider sets how fast it spins (turns a second of
 * the host's animation time); while the button "wobble" is held it leans and
 * precesses. It lights itself, as the host leaves lighting to the plug-in.
 */

#include <GL/gl.h>

#include <string.h>

#include <boundary/host_boundary.h>
#include <boundary/modeler.h>

/* The boundary version this top was built against, exported as
 * jellyBoundaryVersion: a host of another boundary refuses it at load with
 * one line rather than running it. Optional; once, at file scope. */
JELLY_DEFINE_BOUNDARY_VERSION;

enum { SPEED = 1, WOBBLE = 2 };

static AddSliderFn addSlider;
static AddButtonFn addButton;
static GetSliderValueFn sliderValue;
static GetButtonStateFn buttonState;
static GetAnimationTimeFn animationTime;
static int modelId;

void patchControl(AnyHostFn reserved1, AddSliderFn slider, AddButtonFn button, AnyHostFn reserved4,
                  GetSliderValueFn value, AnyHostFn reserved6, GetButtonStateFn state, GetAnimationTimeFn time,
                  AnyHostFn reserved9, AnyHostFn reserved10)
{
    /* The reserved callbacks are never to be called. */
    (void)reserved1;
    (void)reserved4;
    (void)reserved6;
    (void)reserved9;
    (void)reserved10;
    addSlider = slider;
    addButton = button;
    sliderValue = value;
    buttonState = state;
    animationTime = time;
}

void getExportModelName(char* name)
{
    /* Well within JELLY_MODEL_NAME_BYTES, with its terminating zero. */
    strcpy(name, "spinning top");
}

void assignID(int id) { modelId = id; }

bool init(void)
{
    addSlider(SPEED, "speed", 0.0f, 3.0f, 0.1f, 1.0f);
    addButton(WOBBLE, "wobble", 0);
    return true;
}

/* A light over the viewer's right shoulder, placed in eye space (the
 * modelview is the identity here), and colour-tracked materials so that
 * diffuse_color shades. The host keeps this state between frames; setting it
 * every frame keeps the model independent of what ran before. */
static void light(void)
{
    static const GLfloat position[4] = {1.0f, 1.5f, 2.0f, 0.0f};
    static const GLfloat ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void redraw_driver(int id, int unused)
{
    const double time = animationTime();
    const double turns = sliderValue(id, SPEED) * time;
    const int wobbling = buttonState(id, WOBBLE);
    (void)unused;
    modelId = id;

    glMatrixMode(GL_MODELVIEW);
    light();
    glPushMatrix();
    /* The top stands on the origin, its axis up (+y); the primitives' axis is +z. */
    if (wobbling) {
        glRotated(360.0 * time, 0.0, 1.0, 0.0);
        glRotated(15.0, 0.0, 0.0, 1.0);
    }
    glRotated(360.0 * turns, 0.0, 1.0, 0.0);
    glRotated(-90.0, 1.0, 0.0, 0.0);

    diffuse_color(0.85, 0.25, 0.2);
    cylinder(1.0, 0.0, 1.0); /* the body, point down */
    glTranslated(0.0, 0.0, 1.0);
    diffuse_color(0.95, 0.8, 0.3);
    cylinder(0.3, 1.0, 0.6); /* its shoulder */
    glTranslated(0.0, 0.0, 0.3);
    diffuse_color(0.3, 0.4, 0.8);
    cylinder(0.6, 0.12, 0.12); /* the handle */
    glTranslated(0.0, 0.0, 0.6);
    sphere(0.15);
    /* A stripe, so the spin shows. */
    glTranslated(0.0, 0.0, -0.9);
    diffuse_color(0.95, 0.95, 0.95);
    glTranslated(0.9, -0.1, -0.3);
    box(0.15, 0.2, 0.3);
    glPopMatrix();
}

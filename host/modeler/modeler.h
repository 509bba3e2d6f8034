#ifndef JELLY_HOST_MODELER_H
#define JELLY_HOST_MODELER_H
/*
 * The host's drawing library, libmodeler.so: four primitives drawn with
 * OpenGL in the current modelview frame with the current diffuse colour, plus
 * an observer through which the host and the tests see every call.
 */

#ifdef __cplusplus
extern "C" {
#endif

#define MODELER_API __attribute__((visibility("default")))

/* An axis-aligned box from the current origin to the point (x, y, z). */
MODELER_API void box(double x, double y, double z);
/* A sphere of radius r about the current origin. */
MODELER_API void sphere(double r);
/* A cylinder of the given length along +z from the current origin, radius r1
 * at its start and r2 at its end, closed at both ends. */
MODELER_API void cylinder(double length, double r1, double r2);
/* Sets the diffuse colour (components 0 to 1) of everything drawn after it,
 * plain OpenGL triangles included. */
MODELER_API void diffuse_color(double r, double g, double b);

typedef enum ModelerPrimitive {
    MODELER_BOX,
    MODELER_SPHERE,
    MODELER_CYLINDER,
    MODELER_DIFFUSE_COLOR
} ModelerPrimitive;

typedef struct ModelerCall {
    ModelerPrimitive primitive;
    double args[3];      /* the call's arguments; unused ones are 0 */
    float modelview[16]; /* GL_MODELVIEW_MATRIX at the call, column-major */
    double color[3];     /* the diffuse colour in effect after the call */
} ModelerCall;

typedef void (*ModelerObserver)(const ModelerCall *call, void *user);

/* Installs (or with NULL removes) the one observer, called after every primitive. */
MODELER_API void modeler_set_observer(ModelerObserver observer, void *user);

/* When false the primitives only notify the observer and draw nothing. Default true. */
MODELER_API void modeler_set_drawing(int enabled);

#ifdef __cplusplus
}
#endif

#endif

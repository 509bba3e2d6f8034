#ifndef JELLY_BOUNDARY_MODELER_H
#define JELLY_BOUNDARY_MODELER_H
/*
 * The drawing primitives a model plug-in may call, exported by the host's
 * drawing library libmodeler.so (link it, or leave the four unresolved: the
 * host loads it globally before the plug-in). Each acts in the current
 * OpenGL modelview frame, with the current diffuse colour, in the context
 * the host has made current for redraw_driver; each is tagged as the calls
 * of host_boundary.h are. Each leaves the matrices, the matrix mode and the
 * matrix and attribute stacks as it found them. The host warns, once each
 * kind and naming the entry point, of a primitive called outside
 * redraw_driver and of an argument or a modelview matrix that is not a
 * finite number.
 */

#ifdef __cplusplus
extern "C" {
#endif

#define MODELER_API __attribute__((visibility("default")))

/* [drawing thread, redraw_driver only] An axis-aligned box from the current
 * origin to the point (x, y, z). */
MODELER_API void box(double x, double y, double z);
/* [drawing thread, redraw_driver only] A sphere of radius r about the
 * current origin. */
MODELER_API void sphere(double r);
/* [drawing thread, redraw_driver only] A cylinder of the given length along
 * +z from the current origin, radius r1 at its start and r2 at its end,
 * closed at both ends. */
MODELER_API void cylinder(double length, double r1, double r2);
/* [drawing thread, redraw_driver only] Sets the diffuse colour (components 0
 * to 1) of everything drawn after it, plain OpenGL triangles included. */
MODELER_API void diffuse_color(double r, double g, double b);

#ifdef __cplusplus
}
#endif

#endif

#pragma once
// Whether the creature, as the modelview matrix places it in the scene, is
// over the platform.

#include "physics/vector3.h"

// The first three components of M * (x, y, z, 1), with M the 16 floats of
// modelviewMatrix (column-major), accumulated in double precision. The fourth
// row of M is not used and nothing is divided by w. Reads modelviewMatrix only;
// does not query OpenGL.
Vector3 transformByModelview(double x, double y, double z);

// Platform corners in slider coordinates (the caller passes platformMin and
// platformMax); their z is lowered by sceneDepthOffset here. Refreshes
// modelviewMatrix from OpenGL, so it needs a current context holding the body
// frame's placement, and runs after the frame's Euler step. The bounds are
// inclusive; the platform's y extent plays no part.
bool isSupported(Vector3 low, Vector3 high);

#pragma once
// Drawing the platform, the body and its eyes into the host's current OpenGL
// context. No drawing operation changes simulation state, and each leaves the
// modelview matrix as it found it.

// The platform box, from the identity matrix, in its own colour.
void drawPlatform();

// The 20 flat-shaded shell triangles in the current colour and modelview frame, then the eyes.
void drawBody();

// Eye whites and the pupils of eyeState; called from drawBody.
void drawEyes();

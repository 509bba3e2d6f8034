#pragma once
// The host's camera. The plug-in replaces the modelview matrix on every
// frame, starting from the identity, so the view must live in the projection
// matrix: projection = perspective * look-at. The modelview the plug-in sees
// is then the scene's own frame, and the light it places stays in the scene.
//
// An orbit camera: the eye circles `target` at `distance`, turned by `yaw`
// about the scene's +y axis and raised by `pitch` above the target's level.

#include <array>

struct Camera {
    // Defaults frame the scene of the plug-in built with this host: scene
    // x -10..1.5, y -3..-2, z -70..-17 and the region about z -20..-30,
    // y -1, with room beyond x = 1.5.
    std::array<double, 3> target{-0.5, -4.0, -23.0};
    double distance = 16.0;       // scene units from target to eye
    double yawDegrees = 32.0;     // 0: eye on the +z side of the target
    double pitchDegrees = 19.0;   // positive: eye above the target
    double fovyDegrees = 45.0;    // vertical field of view
    double nearPlane = 0.5;
    double farPlane = 300.0;

    std::array<double, 3> eye() const;

    // Mouse drag: degrees of yaw and pitch; pitch is held within +-85 degrees.
    void orbit(double yawDelta, double pitchDelta);
    // Scroll: distance times factor, held within 2..200.
    void zoom(double factor);

    // perspective(aspect) * lookAt(eye, target, +y), column-major as OpenGL
    // takes it. aspect is width / height.
    std::array<double, 16> projectionMatrix(double aspect) const;

    // Loads projectionMatrix into GL_PROJECTION and leaves GL_MODELVIEW
    // selected and set to the identity. Needs a current OpenGL context.
    void apply(int width, int height) const;
};

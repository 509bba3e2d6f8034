#pragma once
// The host's camera. The plug-in replaces the modelview matrix on every
// frame, starting from the identity, so the view must live in the projection
// matrix: projection = perspective * look-at. The modelview the plug-in sees
// is then the scene's own frame, and the light it places stays in the scene.
//
// An orbit camera: the eye circles `target` at `distance`, turned by `yaw`
// about the scene's +y axis and raised by `pitch` above the target's level.

#include <array>
#include <string>

struct Camera {
    // The centre of the spring plug-in's platform (x -10..1.5, y -3..-2,
    // z -70..-17), the scene this host is made to show.
    static constexpr std::array<double, 3> kPlatformCentre{-4.25, -2.5, -43.5};

    // The default view: from in front of the platform (+z), a little above
    // it and a little to its right, far enough back that the platform's near
    // half, the creature's working area (x -5..5 at y about -1, z -20..-30)
    // and the space below the right edge where it falls are all in frame. A
    // move toward +z comes toward the viewer, a move toward +x goes right.
    static constexpr double kDefaultYaw = 3.0;
    static constexpr double kDefaultPitch = 7.0;
    static constexpr double kDefaultDistance = 41.0;

    Camera() = default;
    Camera(double yaw, double pitch, double distanceFromTarget,
           const std::array<double, 3>& lookAt = kPlatformCentre)
        : target(lookAt), distance(distanceFromTarget), yawDegrees(yaw), pitchDegrees(pitch)
    {
    }

    std::array<double, 3> target = kPlatformCentre;
    double distance = kDefaultDistance;  // scene units from target to eye
    double yawDegrees = kDefaultYaw;     // 0: eye on the +z side of the target
    double pitchDegrees = kDefaultPitch; // positive: eye above the target
    double fovyDegrees = 45.0;    // vertical field of view
    double nearPlane = 0.5;
    double farPlane = 300.0;

    // The limits a given view must keep (those orbit and zoom hold to):
    // yaw -360..360, pitch -85..85, distance 2..200, the target within
    // 1000 of the origin; all finite.
    static constexpr double kMaxPitch = 85.0;
    static constexpr double kMinDistance = 2.0;
    static constexpr double kMaxDistance = 200.0;
    static constexpr double kMaxTarget = 1000.0;
    // Empty when the view keeps those limits; otherwise what is wrong, as in
    // "pitch 90 is outside -85..85".
    static std::string viewProblem(double yaw, double pitch, double distance, const std::array<double, 3>& target);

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

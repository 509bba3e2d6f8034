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
    // The plain view, of the origin from in front (+z) and a little above:
    // what a run starts from when nothing is drawn to fit a view to.
    static constexpr double kFitPitch = 15.0;  // "a little above", the fitted views' pitch too
    static constexpr double kPlainDistance = 10.0;

    Camera() = default;
    Camera(double yaw, double pitch, double distanceFromTarget, const std::array<double, 3>& lookAt = {0, 0, 0})
        : target(lookAt), distance(distanceFromTarget), yawDegrees(yaw), pitchDegrees(pitch)
    {}

    std::array<double, 3> target{0, 0, 0};
    double distance = kPlainDistance;  // scene units from target to eye
    double yawDegrees = 0;             // 0: eye on the +z side of the target
    double pitchDegrees = kFitPitch;   // positive: eye above the target
    double fovyDegrees = 45.0;         // vertical field of view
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

    // The view of a scene drawn within the box low..high (scene units): from
    // in front (+z), kFitPitch above, looking at the box's centre, as near as
    // lets the whole box show in a picture of `aspect` (width / height) with
    // a margin; its target and distance held within the limits. A box that
    // is not finite, or inside out, gives the plain view.
    static Camera framing(const std::array<double, 3>& low, const std::array<double, 3>& high, double aspect);

    // The view `fraction` (0..1) of the way from `from` to `to`: each of
    // yaw, pitch, distance and the target's coordinates moved linearly,
    // exactly `to` at 1.
    static Camera between(const Camera& from, const Camera& to, double fraction);

    std::array<double, 3> eye() const;

    // Mouse drag: degrees of yaw and pitch; pitch is held within +-85 degrees.
    void orbit(double yawDelta, double pitchDelta);
    // Scroll: distance times factor, held within 2..200.
    void zoom(double factor);
    // Middle or Shift drag: the target moves `right` and `up` scene units
    // across the view (the eye with it), held within 1000 of the origin.
    void pan(double right, double up);
    // Scene units across one pixel at the target's depth, in a picture
    // `pixelHeight` high: how far a pan follows the pointer.
    double unitsPerPixel(int pixelHeight) const;

    // perspective(aspect) * lookAt(eye, target, +y), column-major as OpenGL
    // takes it. aspect is width / height.
    std::array<double, 16> projectionMatrix(double aspect) const;

    // Loads projectionMatrix into GL_PROJECTION and leaves GL_MODELVIEW
    // selected and set to the identity. Needs a current OpenGL context.
    void apply(int width, int height) const;
};

/*
 * Orbits an eye round a target point and turns that view into OpenGL matrices. The state is yaw,
 * pitch, distance and target; the eye's position is derived from them on demand, so moving the
 * target carries the eye along. Orbit, zoom and pan clamp what they change to the limits that
 * viewProblem checks, and framing picks a target and distance that fit a box. The axes of the view
 * are rebuilt from cross products wherever they are needed.
 */
#include "host/controls/camera.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "host/text/number_text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The vector must not have zero length, or the division yields no usable direction.
Vec normalized(const Vec& a)
{
    const double length = std::sqrt(dot(a, a));
    return {a[0] / length, a[1] / length, a[2] / length};
}

// c = a * b, all column-major 4x4.
std::array<double, 16> multiply(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    std::array<double, 16> c{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[col * 4 + k];
            }
            c[col * 4 + row] = sum;
        }
    }
    return c;
}

}  // namespace

std::string Camera::viewProblem(double yaw, double pitch, double distance, const std::array<double, 3>& target)
{
    // Tests isfinite first, so NaN and infinity are reported as outside too.
    const auto outside = [](const char* what, double value, double low, double high) -> std::string {
        if (std::isfinite(value) && value >= low && value <= high) {
            return "";
        }
        return what + (" " + numberText(value)) + " is outside " + numberText(low) + ".." + numberText(high);
    };
    std::string problem = outside("yaw", yaw, -360, 360);
    problem = problem.empty() ? outside("pitch", pitch, -kMaxPitch, kMaxPitch) : problem;
    problem = problem.empty() ? outside("distance", distance, kMinDistance, kMaxDistance) : problem;
    const char* names[] = {"target x", "target y", "target z"};
    for (int i = 0; i < 3 && problem.empty(); ++i) {
        problem = outside(names[i], target[i], -kMaxTarget, kMaxTarget);
    }
    return problem;
}

// A box with a non-finite or reversed bound gives the default camera; a box of a single point is
// accepted.
Camera Camera::framing(const std::array<double, 3>& low, const std::array<double, 3>& high, double aspect)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(low[i]) || !std::isfinite(high[i]) || low[i] > high[i]) {
            return Camera();
        }
    }
    Camera view;
    for (int i = 0; i < 3; ++i) {
        view.target[i] = std::clamp((low[i] + high[i]) / 2, -kMaxTarget, kMaxTarget);
    }
    // Each corner c, relative to the target, in the eye's axes: across (x),
    // up (y) and away from the eye (z). The eye at distance d sees it at
    // depth d + z, inside the picture when |x| <= tanX (d + z) and
    // |y| <= tanY (d + z); the smallest d that holds for every corner,
    // and keeps each in front of the near plane, frames the box.
    constexpr double kFill = 0.85;  // of the picture's half height and width, a margin round the box
    const double tanY = std::tan(radians(view.fovyDegrees) / 2.0) * kFill;
    const double tanX = tanY * (aspect > 0 && std::isfinite(aspect) ? aspect : 1.0);
    const Vec forward = normalized(sub(view.target, view.eye()));
    const Vec right = normalized(cross(forward, {0.0, 1.0, 0.0}));
    const Vec up = cross(right, forward);
    double distance = kMinDistance;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the bounds: 5 is binary 101, so high x, low y and high z.
        const Vec c = sub({corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1], corner & 4 ? high[2] : low[2]},
                          view.target);
        const double x = dot(c, right), y = dot(c, up), z = dot(c, forward);
        // Solved for d: with x = 3, tanX = 0.5 and z = -1, the eye needs d >= 3 / 0.5 + 1 = 7. The
        // last term keeps the corner at twice the near plane's depth or further.
        distance = std::max({distance, std::fabs(x) / tanX - z, std::fabs(y) / tanY - z, 2 * view.nearPlane - z});
    }
    // The upper limit wins over the fit, so a very large box can still overflow the picture.
    view.distance = std::min(distance, kMaxDistance);
    return view;
}

// Angles are mixed as plain numbers, not by the shorter way round: halfway from yaw 350 to yaw 10
// is 180, not 0. Fields that are not mixed come from the end view.
Camera Camera::between(const Camera& from, const Camera& to, double fraction)
{
    if (fraction >= 1.0) {
        return to;
    }
    const auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    Camera view = to;
    view.yawDegrees = mix(from.yawDegrees, to.yawDegrees);
    view.pitchDegrees = mix(from.pitchDegrees, to.pitchDegrees);
    view.distance = mix(from.distance, to.distance);
    for (int axis = 0; axis < 3; ++axis) {
        view.target[axis] = mix(from.target[axis], to.target[axis]);
    }
    return view;
}

// At yaw 0 and pitch 0 the eye sits on the target's +z side; positive yaw swings it towards +x,
// positive pitch lifts it.
std::array<double, 3> Camera::eye() const
{
    const double yaw = radians(yawDegrees);
    const double pitch = radians(pitchDegrees);
    return {target[0] + distance * std::sin(yaw) * std::cos(pitch), target[1] + distance * std::sin(pitch),
            target[2] + distance * std::cos(yaw) * std::cos(pitch)};
}

void Camera::orbit(double yawDelta, double pitchDelta)
{
    // fmod keeps the sign, so 350 + 20 becomes 10 and -350 - 20 becomes -10, both within the range
    // viewProblem accepts.
    yawDegrees = std::fmod(yawDegrees + yawDelta, 360.0);
    // At a pitch of 90 degrees the line of sight would be parallel to the (0, 1, 0) used as up,
    // and their cross product would have no length.
    pitchDegrees = std::clamp(pitchDegrees + pitchDelta, -kMaxPitch, kMaxPitch);
}

void Camera::zoom(double factor)
{
    // A zero, negative or NaN factor leaves the distance as it was.
    if (factor > 0) {
        distance = std::clamp(distance * factor, kMinDistance, kMaxDistance);
    }
}

// Moves along the picture's own axes, in world units; unitsPerPixel gives the scale for a movement
// in pixels.
void Camera::pan(double right, double up)
{
    const Vec forward = normalized(sub(target, eye()));
    const Vec across = normalized(cross(forward, {0.0, 1.0, 0.0}));
    const Vec upward = cross(across, forward);
    for (int i = 0; i < 3; ++i) {
        target[i] = std::clamp(target[i] + across[i] * right + upward[i] * up, -kMaxTarget, kMaxTarget);
    }
}

// Holds at the target's depth: with a 90 degree field of view, distance 5 and 100 pixels, it is 2
// * 5 * 1 / 100 = 0.1.
double Camera::unitsPerPixel(int pixelHeight) const
{
    return 2.0 * distance * std::tan(radians(fovyDegrees) / 2.0) / std::max(1, pixelHeight);
}

std::array<double, 16> Camera::projectionMatrix(double aspect) const
{
    // Perspective: the frustum of a symmetric field of view, as in the
    // classic fixed-function helpers; f = cot(fovy / 2).
    const double f = 1.0 / std::tan(radians(fovyDegrees) / 2.0);
    std::array<double, 16> perspective{};
    perspective[0] = f / aspect;
    perspective[5] = f;
    perspective[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    // Makes the clip-space w the depth in front of the eye, which the later division by w turns
    // into perspective.
    perspective[11] = -1.0;
    perspective[14] = 2.0 * farPlane * nearPlane / (nearPlane - farPlane);

    // Look-at: rows are the eye's right, up and backward axes; then move the
    // eye to the origin.
    const Vec from = eye();
    const Vec forward = normalized(sub(target, from));
    const Vec right = normalized(cross(forward, {0.0, 1.0, 0.0}));
    const Vec up = cross(right, forward);
    std::array<double, 16> view{};
    for (int i = 0; i < 3; ++i) {
        view[i * 4 + 0] = right[i];
        view[i * 4 + 1] = up[i];
        view[i * 4 + 2] = -forward[i];
    }
    // The translation is the eye's position seen along the rotated axes, negated; for the backward
    // axis the two minus signs cancel.
    view[12] = -dot(right, from);
    view[13] = -dot(up, from);
    view[14] = dot(forward, from);
    view[15] = 1.0;
    // A point meets the right-hand matrix first, so the view acts before the perspective.
    return multiply(perspective, view);
}

// Puts the whole camera into the projection matrix and leaves modelview as identity, the matrix
// mode that stays selected. A GL context must be current.
void Camera::apply(int width, int height) const
{
    const double aspect = height > 0 ? static_cast<double>(width) / height : 1.0;
    const std::array<double, 16> projection = projectionMatrix(aspect);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

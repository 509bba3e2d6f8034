#include "host/controls/camera.h"

#include <GL/gl.h>

#include <array>
#include <cmath>

#include "tests/support/gl_fixture.h"

namespace {

// Where a scene point lands in normalised device coordinates, and whether
// it is inside the view volume.
struct Projected {
    double x, y, z;
    bool visible;
};

Projected project(const std::array<double, 16>& m, double x, double y, double z)
{
    double out[4];
    for (int row = 0; row < 4; ++row) {
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
    const Projected p{out[0] / out[3], out[1] / out[3], out[2] / out[3], false};
    return {p.x, p.y, p.z, out[3] > 0 && std::fabs(p.x) <= 1 && std::fabs(p.y) <= 1 && std::fabs(p.z) <= 1};
}

TEST(Camera, PutsItsTargetInTheMiddleOfTheView)
{
    const Camera camera;
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    const Projected p = project(m, camera.target[0], camera.target[1], camera.target[2]);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
    EXPECT_TRUE(p.visible);
}

// Whether screen point (x, y) lies inside the convex quad a, b, c, d (in order).
bool insideQuad(double x, double y, const Projected (&q)[4])
{
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Projected& a = q[i];
        const Projected& b = q[(i + 1) % 4];
        const double side = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        const int s = side > 0 ? 1 : -1;
        if (sign != 0 && s != sign) {
            return false;
        }
        sign = s;
    }
    return true;
}

TEST(Camera, DefaultViewShowsThePlatformsNearHalfTheCreaturesAreaAndTheFall)
{
    const Camera camera;
    EXPECT_EQ(camera.target, Camera::kPlatformCentre);
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    // The platform spans x -10..1.5, y -3..-2, z -70..-17: its near half's
    // corners; the creature's working area (x -5..5 at y about -1, z -20..-30);
    // where the fall has taken it after one second, below and past the right edge.
    const double points[][3] = {
        {-10, -3, -17}, {1.5, -3, -17}, {-10, -2, -43.5}, {1.5, -2, -43.5}, {-5, -1, -20},
        {5, -1, -20},   {-5, -1, -30},  {5, -1, -30},     {6, -6.9, -22},   {1.5, -3, -25},
    };
    for (const auto& point : points) {
        EXPECT_TRUE(project(m, point[0], point[1], point[2]).visible)
            << "(" << point[0] << ", " << point[1] << ", " << point[2] << ") is out of view";
    }
    // From in front of the platform and a little above it.
    const auto eye = camera.eye();
    EXPECT_GT(eye[2], -17.0);
    EXPECT_GT(eye[1], -2.0);
    EXPECT_LT(eye[1], 6.0);
}

TEST(Camera, DefaultViewShowsHopsTowardTheViewerAsGrowingAndToTheRightAsRightward)
{
    const Camera camera;
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    // A unit of height, on screen, at the demo's first and second waypoints.
    const auto height = [&](double x, double z) {
        return project(m, x, -0.4, z).y - project(m, x, -1.4, z).y;
    };
    EXPECT_GT(height(-3, -21.5), 1.2 * height(-4.5, -28)) << "a hop toward +z must come toward the viewer";
    EXPECT_GT(project(m, 0.5, -0.9, -21.5).x, project(m, -3, -0.9, -21.5).x + 0.2) << "+x must be to the right";
    EXPECT_GT(project(m, 4.5, -0.9, -21.5).x, project(m, 0.5, -0.9, -21.5).x + 0.2);
}

TEST(Camera, DefaultViewShowsTheHoverPastTheEdgeClearOfThePlatform)
{
    const Camera camera;
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    // The platform's top and front faces as seen; the body (radius about 1)
    // hovers with its centre just past x = 2.5 at z -22 and y -0.9.
    const Projected top[4] = {project(m, -10, -2, -17), project(m, 1.5, -2, -17), project(m, 1.5, -2, -70),
                              project(m, -10, -2, -70)};
    const Projected front[4] = {project(m, -10, -3, -17), project(m, 1.5, -3, -17), project(m, 1.5, -2, -17),
                                project(m, -10, -2, -17)};
    for (const auto& point : {std::array<double, 3>{1.6, -0.9, -22}, std::array<double, 3>{2.5, -1.9, -22},
                              std::array<double, 3>{1.8, -1.6, -22.8}}) {
        const Projected p = project(m, point[0], point[1], point[2]);
        EXPECT_FALSE(insideQuad(p.x, p.y, top) || insideQuad(p.x, p.y, front))
            << "(" << point[0] << ", " << point[1] << ", " << point[2] << ") is drawn over the platform";
    }
    // A body on the platform, by contrast, is drawn over it.
    const Projected onTop = project(m, 0.5, -1.9, -22);
    EXPECT_TRUE(insideQuad(onTop.x, onTop.y, top));
}

TEST(Camera, TakesYawPitchDistanceAndATarget)
{
    const Camera given(90, 0, 10, {1, 2, 3});
    const auto eye = given.eye();
    EXPECT_NEAR(eye[0], 11, 1e-9);
    EXPECT_NEAR(eye[1], 2, 1e-9);
    EXPECT_NEAR(eye[2], 3, 1e-9);
    const Camera aimedAtThePlatform(0, 90 - 1e-9, 5);
    EXPECT_NEAR(aimedAtThePlatform.eye()[1], Camera::kPlatformCentre[1] + 5, 1e-6);
}

TEST(Camera, OrbitAndZoomStayWithinTheirLimits)
{
    Camera camera;
    camera.orbit(0, 500);
    EXPECT_EQ(camera.pitchDegrees, 85.0);
    camera.orbit(0, -500);
    EXPECT_EQ(camera.pitchDegrees, -85.0);
    camera.zoom(1e-6);
    EXPECT_EQ(camera.distance, 2.0);
    camera.zoom(1e6);
    EXPECT_EQ(camera.distance, 200.0);
    camera.zoom(-1);  // no flipping through the target
    EXPECT_EQ(camera.distance, 200.0);
    // Orbiting keeps the target in the middle of the view.
    camera.distance = 10;
    camera.orbit(123, 31);
    const auto m = camera.projectionMatrix(1.0);
    const Projected p = project(m, camera.target[0], camera.target[1], camera.target[2]);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 0.0, 1e-9);
}

using CameraInGl = GlTest;

TEST_F(CameraInGl, LivesInTheProjectionAndLeavesTheModelviewToThePlugin)
{
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(3, 4, 5);  // whatever the last frame left behind
    const Camera camera;
    camera.apply(kWidth, kHeight);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    const auto mv = modelview();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mv[i], i % 5 == 0 ? 1.0f : 0.0f) << "modelview element " << i;
    }
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const auto expected = camera.projectionMatrix(static_cast<double>(kWidth) / kHeight);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], expected[i], 1e-5) << "projection element " << i;
    }
}

}  // namespace

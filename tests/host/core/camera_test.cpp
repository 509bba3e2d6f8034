#include "host/core/camera.h"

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

TEST(Camera, DefaultViewShowsThePlatformsNearEdgesAndTheCreaturesArea)
{
    const Camera camera;
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    // Points the pictures must show: the platform's near right corner and
    // its right edge, its top toward the left, the creature's working area
    // (x -5..5 at y about -1, z -20..-30) and the space below the right edge
    // where it falls.
    const double points[][3] = {
        {1.5, -2, -17}, {1.5, -2, -40}, {-5, -2, -19}, {-8, -2, -21}, {-5, -1, -20},  {5, -1, -20},
        {-5, -1, -30},  {5, -1, -30},   {4.5, -8, -21.5}, {1.5, -3, -25},
    };
    for (const auto& point : points) {
        EXPECT_TRUE(project(m, point[0], point[1], point[2]).visible)
            << "(" << point[0] << ", " << point[1] << ", " << point[2] << ") is out of view";
    }
    // Looking down at the platform: its top is seen from above.
    EXPECT_GT(camera.eye()[1], -2.0);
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

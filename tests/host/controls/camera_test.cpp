#include "host/controls/camera.h"
#include "host/controls/camera_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/support/scene_probe.h"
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

// A pan drags the scene with the pointer: a point at the old target moves
// across the picture by exactly the pixels panned, at any yaw and pitch, and
// the view keeps its angles and distance.
TEST(Camera, APanMovesTheSceneByThePixelsDraggedWhateverTheAngle)
{
    constexpr int kWidth = 640, kHeight = 480;
    for (const Camera& start : {Camera(0, 15, 10), Camera(135, -40, 30, {3, -1, -20}), Camera(-80, 85, 2)}) {
        Camera camera = start;
        const double perPixel = camera.unitsPerPixel(kHeight);
        camera.pan(-40 * perPixel, 25 * perPixel);  // the pointer 40 right and 25 down
        const Projected old = project(camera.projectionMatrix(double(kWidth) / kHeight), start.target[0],
                                      start.target[1], start.target[2]);
        EXPECT_NEAR(old.x * kWidth / 2, 40, 1e-6) << start.yawDegrees;
        EXPECT_NEAR(old.y * kHeight / 2, -25, 1e-6) << start.yawDegrees;
        EXPECT_EQ(camera.yawDegrees, start.yawDegrees);
        EXPECT_EQ(camera.pitchDegrees, start.pitchDegrees);
        EXPECT_EQ(camera.distance, start.distance);
    }
    Camera far(0, 0, 10, {990, 0, 0});
    far.pan(50, 0);
    EXPECT_EQ(far.target[0], Camera::kMaxTarget) << "the target stays within the limits";
}

// The window's readout, given back as --camera, is the very same view,
// however many digits its numbers take.
TEST(Camera, TheReadoutReadsBackAsTheSameView)
{
    for (const Camera& view :
         {Camera(0, 15, 10), Camera(-80.5, 7.25, 18.487760066206796, {1.600027084350586, 1e-7, -9.5}),
          Camera(359.999, -85, 200, {-1000, 0.1 + 0.2, 3})}) {
        const std::string text = cameraOptionText(view);
        std::vector<std::string> words;
        std::stringstream in(text);
        for (std::string word; std::getline(in, word, ',');) {
            words.push_back(word);
        }
        CameraChoice choice;
        CameraTextFault fault{};
        std::string error;
        ASSERT_TRUE(parseCameraText(words, &choice, &fault, &error)) << text << ": " << error;
        const Camera back = choice.resolve(Camera());
        EXPECT_EQ(back.yawDegrees, view.yawDegrees) << text;
        EXPECT_EQ(back.pitchDegrees, view.pitchDegrees) << text;
        EXPECT_EQ(back.distance, view.distance) << text;
        EXPECT_EQ(back.target, view.target) << text;
    }
    EXPECT_EQ(cameraOptionText(Camera(0, 15, 10)), "0,15,10,0,0,0");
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

// The demo's view, made for the spring plug-in's scene.
TEST(Camera, TheDemosViewShowsThePlatformsNearHalfTheCreaturesAreaAndTheFall)
{
    const Camera camera = demoView();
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

TEST(Camera, TheDemosViewShowsHopsTowardTheViewerAsGrowingAndToTheRightAsRightward)
{
    const Camera camera = demoView();
    const auto m = camera.projectionMatrix(640.0 / 480.0);
    // A unit of height, on screen, at the demo's first and second waypoints.
    const auto height = [&](double x, double z) { return project(m, x, -0.4, z).y - project(m, x, -1.4, z).y; };
    EXPECT_GT(height(-3, -21.5), 1.2 * height(-4.5, -28)) << "a hop toward +z must come toward the viewer";
    EXPECT_GT(project(m, 0.5, -0.9, -21.5).x, project(m, -3, -0.9, -21.5).x + 0.2) << "+x must be to the right";
    EXPECT_GT(project(m, 4.5, -0.9, -21.5).x, project(m, 0.5, -0.9, -21.5).x + 0.2);
}

TEST(Camera, TheDemosViewShowsTheHoverPastTheEdgeClearOfThePlatform)
{
    const Camera camera = demoView();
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
    const Camera aimedAtTheOrigin(0, 90 - 1e-9, 5);
    EXPECT_NEAR(aimedAtTheOrigin.eye()[1], 5, 1e-6);
}

// The plain view: the origin from in front, a little above.
TEST(Camera, ThePlainViewLooksAtTheOriginFromInFrontAndAbove)
{
    const Camera plain;
    EXPECT_EQ(plain.target, (std::array<double, 3>{0, 0, 0}));
    const auto eye = plain.eye();
    EXPECT_GT(eye[2], 0) << "in front: +z";
    EXPECT_GT(eye[1], 0) << "above";
    EXPECT_LT(eye[1], eye[2]) << "a little above, not from overhead";
    EXPECT_EQ(Camera::viewProblem(plain.yawDegrees, plain.pitchDegrees, plain.distance, plain.target), "");
}

struct FramedBox {
    const char* what;
    std::array<double, 3> low, high;
    double aspect;
};

// A box framed: seen from in front and above, centred, all of it in the
// picture, and filling it as far as the margin lets it (no further back
// than it needs to be).
class CameraFraming : public ::testing::TestWithParam<FramedBox> {};

TEST_P(CameraFraming, ShowsTheWholeBoxCentredAndLarge)
{
    const FramedBox& box = GetParam();
    const Camera view = Camera::framing(box.low, box.high, box.aspect);
    EXPECT_EQ(view.yawDegrees, 0);
    EXPECT_EQ(view.pitchDegrees, Camera::kFitPitch);
    EXPECT_EQ(Camera::viewProblem(view.yawDegrees, view.pitchDegrees, view.distance, view.target), "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(view.target[i], (box.low[i] + box.high[i]) / 2) << "axis " << i;
    }
    const auto m = view.projectionMatrix(box.aspect);
    double widest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Projected p = project(m, corner & 1 ? box.high[0] : box.low[0], corner & 2 ? box.high[1] : box.low[1],
                                    corner & 4 ? box.high[2] : box.low[2]);
        EXPECT_TRUE(p.visible) << "corner " << corner;
        EXPECT_LT(std::fabs(p.x), 0.9) << "corner " << corner << " touches the picture's edge";
        EXPECT_LT(std::fabs(p.y), 0.9) << "corner " << corner << " touches the picture's edge";
        widest = std::max({widest, std::fabs(p.x), std::fabs(p.y)});
    }
    EXPECT_GT(widest, 0.8) << "the box is framed from further back than it needs";
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CameraFraming,
    ::testing::Values(FramedBox{"a unit cube at the origin", {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, 4.0 / 3},
                      FramedBox{"a wide slab, wide picture", {-20, -1, -2}, {20, 1, 2}, 16.0 / 9},
                      FramedBox{"a wide slab, tall picture", {-20, -1, -2}, {20, 1, 2}, 0.5},
                      FramedBox{"a tower", {-1, 0, -1}, {1, 30, 1}, 4.0 / 3},
                      FramedBox{"a deep strip off the origin", {-10, -3, -70}, {1.5, -2, -17}, 4.0 / 3},
                      FramedBox{"a box far away", {400, 300, -900}, {410, 305, -880}, 1}),
    [](const ::testing::TestParamInfo<FramedBox>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

// Boxes the limits do not let the view frame as it would: held to them.
TEST(Camera, FramingKeepsTheCamerasLimits)
{
    const struct {
        const char* what;
        std::array<double, 3> low, high;
        double distance;  // the framed view's
    } cases[] = {
        {"a point", {1, 2, 3}, {1, 2, 3}, Camera::kMinDistance},
        {"a speck", {0, 0, 0}, {0.01, 0.01, 0.01}, Camera::kMinDistance},
        {"a box larger than the farthest view frames", {-900, -900, -900}, {900, 900, 900}, Camera::kMaxDistance},
    };
    for (const auto& c : cases) {
        const Camera view = Camera::framing(c.low, c.high, 4.0 / 3);
        EXPECT_EQ(view.distance, c.distance) << c.what;
        EXPECT_EQ(Camera::viewProblem(view.yawDegrees, view.pitchDegrees, view.distance, view.target), "") << c.what;
    }
    const Camera farOff = Camera::framing({5000, -3000, 0}, {5002, -2998, 2}, 1);
    EXPECT_EQ(farOff.target, (std::array<double, 3>{Camera::kMaxTarget, -Camera::kMaxTarget, 1}));
}

TEST(Camera, FramingABoxThatIsNoBoxGivesThePlainView)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const std::array<double, 3> boxes[][2] = {
        {{nan, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, inf, 1}}, {{-inf, 0, 0}, {1, 1, 1}}, {{0, 0, 2}, {1, 1, 1}}};
    for (const auto& box : boxes) {
        const Camera view = Camera::framing(box[0], box[1], 4.0 / 3);
        const Camera plain;
        EXPECT_EQ(view.target, plain.target);
        EXPECT_EQ(view.distance, plain.distance);
        EXPECT_EQ(view.pitchDegrees, plain.pitchDegrees);
    }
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

// libmodeler.so drawn into a real headless context: what each primitive covers,
// which way its faces turn, and what the observer is told.

#include "host/modeler/modeler_observer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/gl_fixture.h"
#include "tests/support/matrix4.h"
#include "tests/support/modeler_recorder.h"

namespace {

// An orthographic view of 4 x 3 units, 40 pixels to the unit, looking down -z,
// lit only by a white light shining along -z; back faces are culled, so a
// face shows only if it is wound counter-clockwise towards the viewer, and it
// is bright only if its normal faces the viewer too.
class Modeler : public GlTest {
protected:
    // GlTest::SetUp has to come first, since the calls after it need a current context. glOrtho
    // multiplies the projection matrix rather than replacing it, so the view is right only if that
    // matrix is still the identity here.
    void SetUp() override
    {
        GlTest::SetUp();
        glMatrixMode(GL_PROJECTION);
        glOrtho(-2.0, 2.0, -1.5, 1.5, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        // With no ambient light, a face whose normal points away from the light comes out black,
        // just like the background. A wrong normal therefore fails the brightness checks.
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The w of 0 makes this a direction, not a place. OpenGL transforms it by the modelview
        // matrix current when glLightfv is called, so it is set before a test loads a matrix of
        // its own; later turns move the shape and leave the light fixed.
        const GLfloat towardsViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_POSITION, towardsViewer);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        diffuse_color(1.0, 1.0, 1.0);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_COLOR_MATERIAL);
        // Needed after the test that switches drawing off. Done here, it also happens when an
        // assertion ends that test early.
        modeler_set_drawing(1);
        const GLfloat defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
    }

    // The colour at the point (x, y) of the view.
    std::array<int, 3> at(double x, double y) const
    {
        // Each call reads the whole picture again, so a point shows whatever has been drawn up to
        // that moment.
        const auto rgba = pixels();
        // The origin is column 80, row 60, and rows count downwards: (0.5, 0.25) is column 100,
        // row 50. Nothing checks the range, so x must stay below 2 and y above -1.5; x = 2 would
        // give column 160, which is the first pixel of the next row.
        const int column = static_cast<int>(40.0 * x + 80.0);
        const int row = static_cast<int>(60.0 - 40.0 * y);
        const std::uint8_t* p = &rgba[(static_cast<size_t>(row) * kWidth + column) * 4];
        return {p[0], p[1], p[2]};
    }
    // Red alone is enough while the material and light are white, as the three channels are then
    // equal. After another diffuse_color, use at().
    int brightness(double x, double y) const { return at(x, y)[0]; }
};

}  // namespace

TEST_F(Modeler, BoxSpansFromTheOriginToTheCorner)
{
    // The corner's z is negative, so the face towards the viewer is the one at z = 0.
    box(1.0, 0.5, -0.75);
    EXPECT_GT(brightness(0.5, 0.25), 200);
    EXPECT_GT(brightness(0.05, 0.05), 200);
    EXPECT_GT(brightness(0.95, 0.45), 200);
    // One point beyond each side, 0.1 units or 4 pixels away, which keeps clear of rounding at the
    // edges.
    for (const auto& outside : std::vector<std::array<double, 2>>{{-0.1, 0.25}, {1.1, 0.25}, {0.5, 0.6}, {0.5, -0.1}}) {
        EXPECT_EQ(brightness(outside[0], outside[1]), 0) << outside[0] << ", " << outside[1];
    }
}

TEST_F(Modeler, EveryBoxFaceFacesOutwards)
{
    struct View {
        const char* face;
        Matrix4 turn;  // brings that face round to look at the viewer
    };
    const View views[] = {
        {"+z", Matrix4::identity()},
        {"-z", Matrix4::rotation(180.0, 0, 1, 0)},
        {"+x", Matrix4::rotation(-90.0, 0, 1, 0)},
        {"-x", Matrix4::rotation(90.0, 0, 1, 0)},
        {"+y", Matrix4::rotation(90.0, 1, 0, 0)},
        {"-y", Matrix4::rotation(-90.0, 1, 0, 0)},
    };
    // One corner on each side of the origin in z, so both orderings are drawn.
    for (const auto& corner : std::vector<std::array<double, 3>>{{1.0, 0.8, 0.6}, {0.8, 0.6, -1.0}}) {
        // Both buffers are cleared for each view; otherwise the bright centre left by the view
        // before would hide a face that was culled.
        for (const View& view : views) {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The translation acts first and brings the box's middle to the origin, then the turn
            // spins it there. The face under test thus always lies across (0, 0), where the
            // brightness is read.
            const Matrix4 centred = view.turn * Matrix4::translation(-corner[0] / 2, -corner[1] / 2, -corner[2] / 2);
            glLoadMatrixd(centred.m.data());
            box(corner[0], corner[1], corner[2]);
            EXPECT_GT(brightness(0.0, 0.0), 200) << view.face << " face of a box to z = " << corner[2];
        }
    }
}

TEST_F(Modeler, ThinCylinderIsADiscClosedAtBothEnds)
{
    // Unturned, the viewer sees the end at z = 0.05; turned by 180 degrees, the one at z = 0. Were
    // an end left open, the centre would be black, since the inside of the wall is culled.
    for (double turn : {0.0, 180.0}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glRotated(turn, 0.0, 1.0, 0.0);
        cylinder(0.05, 0.2, 0.2);
        const std::string seen = turn == 0.0 ? "far end" : "start";
        EXPECT_GT(brightness(0.0, 0.0), 200) << seen;
        // The radius is 0.2, so 0.14 lies well within the disc and 0.26 well outside it, even if
        // the circle is drawn as a polygon.
        EXPECT_GT(brightness(0.14, 0.0), 200) << seen;
        EXPECT_GT(brightness(0.0, -0.14), 200) << seen;
        EXPECT_EQ(brightness(0.26, 0.0), 0) << seen;
        EXPECT_EQ(brightness(0.0, 0.26), 0) << seen;
    }
}

TEST_F(Modeler, CylinderRunsAlongPlusZWithItsTwoRadii)
{
    // Seen from the side, a cone from radius 0.2 at z = 0 to 0.6 at z = 1.
    glLoadMatrixd(Matrix4::rotation(90.0, 0, 1, 0).m.data());
    // At z = 0.05 the radius is 0.2 + 0.05 * 0.4 = 0.22, so y = 0.15 is covered and 0.35 is not;
    // at z = 0.95 it is 0.58, which covers 0.5. With the radii swapped, 0.35 would be covered too.
    // The checks ask only for more than 0 because the curved side slants away from the light.
    cylinder(1.0, 0.2, 0.6);
    // The view's x is the cylinder's z, its y the cylinder's y.
    EXPECT_GT(brightness(0.05, 0.15), 0);
    EXPECT_EQ(brightness(0.05, 0.35), 0);
    EXPECT_GT(brightness(0.95, 0.5), 0);
    EXPECT_EQ(brightness(-0.1, 0.0), 0);
    EXPECT_EQ(brightness(1.1, 0.0), 0);
}

TEST_F(Modeler, SphereHasItsRadiusAboutTheOrigin)
{
    glTranslated(0.5, -0.25, 0.0);
    sphere(0.5);
    EXPECT_GT(brightness(0.5, -0.25), 200);
    // This point is 0.44 from the centre, where the normal's z is about 0.47 and the shade roughly
    // 120. The low bound of 20 leaves room for a sphere made of flat facets.
    EXPECT_GT(brightness(0.94, -0.25), 20);
    EXPECT_GT(brightness(0.5, 0.19), 20);
    EXPECT_EQ(brightness(1.06, -0.25), 0);
    EXPECT_EQ(brightness(0.5, 0.31), 0);
}

TEST_F(Modeler, DiffuseColourAppliesToPlainTrianglesLitOrNot)
{
    // Both triangles run counter-clockwise and carry a normal straight at the light, so they
    // survive culling and show the full diffuse colour. The three squares do not overlap, so one
    // picture serves for all of them.
    auto square = [](double x) {
        glBegin(GL_TRIANGLES);
        glNormal3d(0.0, 0.0, 1.0);
        glVertex3d(x, 0.0, 0.0);
        glVertex3d(x + 0.5, 0.0, 0.0);
        glVertex3d(x + 0.5, 0.5, 0.0);
        glVertex3d(x, 0.0, 0.0);
        glVertex3d(x + 0.5, 0.5, 0.0);
        glVertex3d(x, 0.5, 0.0);
        glEnd();
    };
    diffuse_color(1.0, 0.0, 0.0);
    square(-1.0);
    diffuse_color(0.0, 0.5, 1.0);
    square(0.0);
    // Without lighting OpenGL ignores the material and uses the current colour, so diffuse_color
    // has to reach both.
    glDisable(GL_LIGHTING);
    diffuse_color(0.2, 1.0, 0.0);
    square(1.0);

    const auto red = at(-0.75, 0.25);
    const auto blue = at(0.25, 0.25);
    const auto green = at(1.25, 0.25);
    EXPECT_NEAR(red[0], 255, 2);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    EXPECT_EQ(blue[0], 0);
    // 0.5 * 255 is 127.5, which may round either way; the tolerance of 2 allows for that.
    EXPECT_NEAR(blue[1], 128, 2);
    EXPECT_NEAR(blue[2], 255, 2);
    EXPECT_NEAR(green[0], 51, 2);
    EXPECT_NEAR(green[1], 255, 2);
    EXPECT_EQ(green[2], 0);
}

TEST_F(Modeler, ObserverSeesEveryCallWithItsFrameAndColour)
{
    const Matrix4 frame = Matrix4::translation(0.25, -0.5, 1.0) * Matrix4::rotation(30.0, 0, 0, 1);
    glLoadMatrixd(frame.m.data());
    // Made after SetUp's own diffuse_color, so that call is not among the four expected.
    ModelerRecorder recorder;
    diffuse_color(0.1, 0.2, 0.3);
    box(1.0, 2.0, 3.0);
    sphere(0.4);
    cylinder(0.5, 0.6, 0.7);

    const auto& calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    const ModelerPrimitive primitives[] = {MODELER_DIFFUSE_COLOR, MODELER_BOX, MODELER_SPHERE, MODELER_CYLINDER};
    // Arguments a primitive does not have are reported as 0, as for the sphere, which has only a
    // radius.
    const double args[4][3] = {{0.1, 0.2, 0.3}, {1.0, 2.0, 3.0}, {0.4, 0.0, 0.0}, {0.5, 0.6, 0.7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].primitive, primitives[i]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(calls[i].args[k], args[i][k]) << "call " << i;
        }
        // The arguments must match exactly, but the matrix gets a tolerance, as OpenGL may keep it
        // in single precision.
        EXPECT_LT(frame.distanceTo(calls[i].modelview), 1e-6) << "call " << i;
        EXPECT_EQ(calls[i].color[0], 0.1);
        EXPECT_EQ(calls[i].color[1], 0.2);
        EXPECT_EQ(calls[i].color[2], 0.3);
    }
}

TEST_F(Modeler, PrimitivesLeaveTheMatricesTheStacksAndTheMatrixModeAlone)
{
    using Draw = void (*)();
    const Draw draws[] = {[] { box(1, 1, 1); }, [] { sphere(0.5); }, [] { cylinder(0.05, 0.2, 0.2); },
                          [] { diffuse_color(0.5, 0.5, 0.5); }};
    // A caller may have the projection matrix selected when it draws. A primitive that pushed or
    // multiplied without choosing its matrix would then change the wrong one.
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION}) {
        for (Draw draw : draws) {
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(Matrix4::translation(0.1, 0.2, 0.3).m.data());
            glMatrixMode(mode);
            const auto before = modelview();
            GLfloat projectionBefore[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);
            // The attribute stack is included because a glPushAttrib without its pop changes no
            // matrix and would otherwise go unseen until the stack overflowed.
            const GLenum stacks[] = {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH};
            std::vector<GLint> depthsBefore;
            for (GLenum stack : stacks) {
                GLint depth = -1;
                glGetIntegerv(stack, &depth);
                depthsBefore.push_back(depth);
            }

            draw();

            std::vector<GLint> depthsAfter;
            for (GLenum stack : stacks) {
                GLint depth = -1;
                glGetIntegerv(stack, &depth);
                depthsAfter.push_back(depth);
            }
            EXPECT_EQ(depthsAfter, depthsBefore);
            EXPECT_EQ(modelview(), before);
            GLfloat projectionAfter[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
            EXPECT_EQ(std::vector<float>(projectionAfter, projectionAfter + 16),
                      std::vector<float>(projectionBefore, projectionBefore + 16));
            GLint modeAfter = 0;
            glGetIntegerv(GL_MATRIX_MODE, &modeAfter);
            EXPECT_EQ(static_cast<GLenum>(modeAfter), mode);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            // Normalizing is off by default, so a primitive that turns it on for its own normals
            // must turn it off again.
            EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
        }
    }
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(Modeler, WithDrawingOffCallsAreOnlyReported)
{
    modeler_set_drawing(0);
    ModelerRecorder recorder;
    diffuse_color(1.0, 0.0, 0.0);
    box(1.0, 1.0, 1.0);
    sphere(0.5);
    cylinder(0.05, 0.2, 0.2);
    EXPECT_EQ(recorder.calls().size(), 4u);
    // (0.5, 0.5) lies inside the box, and (0, 0) at the middle of the sphere and the disc, so
    // either would be lit had anything been drawn.
    EXPECT_EQ(brightness(0.5, 0.5), 0);
    EXPECT_EQ(brightness(0.0, 0.0), 0);
    // The last call is the cylinder, so the colour is still tracked from call to call while
    // drawing is off.
    EXPECT_EQ(recorder.calls().back().color[0], 1.0);
}

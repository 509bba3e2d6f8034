/*
 * Checks how the creature is drawn, in three ways. A recorder captures the host's primitive calls
 * with their arguments and modelview, to be compared with values worked out here; GL state is read
 * back after drawing; and one lit scene is rendered and sampled at chosen points. The fixture
 * assembles a new creature for each test. The expression comes from the global eyeState, so it
 * must be set, and a modelview loaded, before the body is drawn.
 */
#include "creature/rendering.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/particle_system.h"
#include "tests/creature/fresh_creature.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/matrix4.h"
#include "tests/support/modeler_recorder.h"

namespace {

// A frame as the creature would be placed in: not the identity, not axis-aligned.
Matrix4 creatureFrame() { return Matrix4::translation(1.5, -0.5, -22.0) * Matrix4::rotation(30.0, 1.0, 0.0, 0.0); }

void loadModelview(const Matrix4& m)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m.m.data());
}

GLint modelviewDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// One primitive call, listed in the order it must arrive. Arguments a primitive does not take stay
// 0 and are compared as well.
struct ExpectedCall {
    ModelerPrimitive primitive;
    double args[3];
    Matrix4 modelview;  // unused for colour calls
};

// The creature member is built with the fixture, before SetUp, and destroyed after TearDown, so
// its particles exist for the whole test body.
class CreatureDrawing : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        eyeState = 0;
    }
    void TearDown() override
    {
        // The expression and the host's drawing switch outlive the fixture, and TearDown runs even
        // when an ASSERT has ended the test early.
        eyeState = eyesNormal;
        modeler_set_drawing(1);
    }

    Vector3& position(int i) { return creatureSystem->particles[i]->position; }

    FreshCreature creature;
};

// What drawEyes must draw for an expression, in the frame `base`, with the eyes at p2 and p3.
std::vector<ExpectedCall> expectedEyeCalls(int state, const Matrix4& base, const Vector3& p2, const Vector3& p3)
{
    std::vector<ExpectedCall> calls;
    const Vector3 eyes[2] = {p2, p3};
    calls.push_back({MODELER_DIFFUSE_COLOR, {1.0, 1.0, 1.0}, {}});
    for (const Vector3& p : eyes) {
        // The rightmost matrix acts first: the white is made 1.5 times as tall about its own
        // centre and then moved to the particle, so p itself is not scaled.
        calls.push_back({MODELER_CYLINDER,
                         {0.05, 0.2, 0.2},
                         base * Matrix4::translation(p.x, p.y, p.z) * Matrix4::scaling(1.0, 1.5, 1.0)});
    }
    // An unknown expression has whites and no pupils: 3 calls, against 6 for states 0 and 1 and 8
    // for state 2.
    if (state < 0 || state > 2) {
        return calls;
    }
    calls.push_back({MODELER_DIFFUSE_COLOR, {0.0, 0.0, 0.0}, {}});
    for (const Vector3& p : eyes) {
        const Matrix4 at = base * Matrix4::translation(p.x, p.y, p.z);
        if (state == 0) {
            calls.push_back({MODELER_SPHERE, {0.08, 0, 0}, at});
        } else if (state == 1) {
            calls.push_back({MODELER_SPHERE, {0.15, 0, 0}, at * Matrix4::scaling(1.0, 1.5, 1.0)});
        } else {
            // The pupil's centre drops by 0.1, so an eye at y 0.1 gets it at 0. Each eye has two
            // spheres, turned by 45 and 135 degrees before the flattening, since the rotation
            // stands rightmost.
            const Matrix4 flattened = base * Matrix4::translation(p.x, p.y - 0.1, p.z) *
                                      Matrix4::scaling(2.0, 0.5, 0.5);
            calls.push_back({MODELER_SPHERE, {0.15, 0, 0}, flattened * Matrix4::rotation(45.0, 0, 0, 1)});
            calls.push_back({MODELER_SPHERE, {0.15, 0, 0}, flattened * Matrix4::rotation(135.0, 0, 0, 1)});
        }
    }
    return calls;
}

}  // namespace

TEST_F(CreatureDrawing, PlatformIsDrawnFromTheIdentityWhateverTheModelview)
{
    const Matrix4 starts[] = {Matrix4::identity(), creatureFrame(),
                              Matrix4::scaling(2.0, 3.0, 0.5) * Matrix4::rotation(-70.0, 0.0, 1.0, 0.0)};
    for (const Matrix4& start : starts) {
        loadModelview(start);
        ModelerRecorder recorder;
        drawPlatform();
        const auto& calls = recorder.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].primitive, MODELER_DIFFUSE_COLOR);
        EXPECT_EQ(calls[0].args[0], 0.3);
        EXPECT_EQ(calls[0].args[1], 0.8);
        EXPECT_EQ(calls[0].args[2], 0.9);
        EXPECT_EQ(calls[1].primitive, MODELER_BOX);
        EXPECT_EQ(calls[1].args[0], 11.5);
        EXPECT_EQ(calls[1].args[1], 1.0);
        EXPECT_EQ(calls[1].args[2], 53.0);
        EXPECT_EQ(Matrix4::translation(-10.0, -3.0, -70.0).distanceTo(calls[1].modelview), 0.0);
    }
}

TEST_F(CreatureDrawing, PupilsFollowTheExpression)
{
    // A deformed body, so the eyes must follow the live eye particles.
    position(kLeftEye) = Vector3(0.6, 0.1, 0.8);
    position(kRightEye) = Vector3(-0.5, -0.05, 0.9);
    const Matrix4 base = creatureFrame();
    for (int state : {0, 1, 2, 3, -1, 42}) {
        SCOPED_TRACE("eyeState " + std::to_string(state));
        eyeState = state;
        loadModelview(base);
        ModelerRecorder recorder;
        drawBody();

        const auto expected = expectedEyeCalls(state, base, position(kLeftEye), position(kRightEye));
        const auto& calls = recorder.calls();
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i));
            EXPECT_EQ(calls[i].primitive, expected[i].primitive);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(calls[i].args[k], expected[i].args[k]);
            }
            if (expected[i].primitive != MODELER_DIFFUSE_COLOR) {
                // Colour calls carry no expected matrix. The tolerance allows for rounding in GL's
                // own matrix products.
                EXPECT_LT(expected[i].modelview.distanceTo(calls[i].modelview), 1e-5);
            }
        }
        // The colour left behind: black after a pupil, white after the whites alone.
        const float left = (state >= 0 && state <= 2) ? 0.0f : 1.0f;
        GLfloat diffuse[4] = {};
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[0], left);
        EXPECT_FLOAT_EQ(diffuse[1], left);
        EXPECT_FLOAT_EQ(diffuse[2], left);
    }
}

TEST_F(CreatureDrawing, EveryOperationLeavesTheModelviewAndTheBodyAsItFoundThem)
{
    using DrawOperation = void (*)();
    const DrawOperation operations[] = {drawPlatform, drawBody, drawEyes};
    for (int state : {0, 1, 2, 3}) {
        eyeState = state;
        for (DrawOperation draw : operations) {
            loadModelview(creatureFrame());
            const std::vector<float> before = modelview();
            const GLint depthBefore = modelviewDepth();
            std::vector<Vector3> bodyBefore;
            for (const Particle* p : creatureSystem->particles) {
                bodyBefore.push_back(p->position);
            }

            draw();

            // Equality is exact: a popped matrix comes back bit for bit, while undoing a transform
            // with its inverse could leave rounding.
            EXPECT_EQ(modelview(), before) << "eyeState " << state;
            // A push without its pop can leave the top matrix equal, so the depth is compared as
            // well.
            EXPECT_EQ(modelviewDepth(), depthBefore) << "eyeState " << state;
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "eyeState " << state;
            for (int i = 0; i < kCreatureParticleCount; ++i) {
                EXPECT_EQ(creatureSystem->particles[i]->position.x, bodyBefore[i].x);
                EXPECT_EQ(creatureSystem->particles[i]->position.y, bodyBefore[i].y);
                EXPECT_EQ(creatureSystem->particles[i]->position.z, bodyBefore[i].z);
            }
        }
    }
}

TEST_F(CreatureDrawing, CollapsedTriangleIsDrawnWithTheZeroNormal)
{
    // The last face drawn, (7, 2, 11), collapses when 11 falls onto 2. With the
    // host's primitives silent, the current normal afterwards is that face's.
    modeler_set_drawing(0);
    drawBody();
    GLdouble normal[3] = {};
    glGetDoublev(GL_CURRENT_NORMAL, normal);
    const Vector3 centroid = (position(7) + position(2) + position(11)) / 3.0;
    // GL returns the current normal as it was given, untouched by the modelview, so it can be
    // compared with the centroid in body coordinates.
    EXPECT_NEAR(std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1.0, 1e-6);
    EXPECT_GT(normal[0] * centroid.x + normal[1] * centroid.y + normal[2] * centroid.z, 0.0);

    // With two corners equal, one edge is zero and so is the cross product; dividing that by its
    // length would give NaN, which fails the comparisons with 0.
    position(11) = position(2);
    drawBody();
    glGetDoublev(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[0], 0.0);
    EXPECT_EQ(normal[1], 0.0);
    EXPECT_EQ(normal[2], 0.0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CreatureDrawing, RenderedSceneShowsThePlatformAndTheBodyInTheirColours)
{
    // A host's view: 30 degrees vertical field, depth test on, one light above the eye.
    const double top = std::tan(15.0 * 3.14159265358979323846 / 180.0);
    // With the near plane at 1, the tangent of the half angle is the half-height itself, about
    // 0.268. Multiplying by kWidth first keeps the division in double.
    const double right = top * kWidth / kHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-right, right, -top, top, 1.0, 200.0);
    GLfloat projectionValues[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projectionValues);
    const Matrix4 projection = Matrix4::fromFloats(projectionValues);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0.0f, 3.0f, -2.0f, 1.0f};
    // GL transforms a light position by the modelview current at this call; with the identity
    // loaded, the light is fixed in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, light);

    const Matrix4 body = Matrix4::translation(0.0, -0.9, -20.0);
    loadModelview(body);
    drawPlatform();
    // The first colour drawBody sends to the host is the eyes' white, so the triangles take the
    // one set here, which must come after the platform's.
    diffuse_color(0.8, 0.3, 0.8);
    drawBody();
    // Switched off before the ASSERT, which would otherwise return with them still on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<std::uint8_t> rgba = pixels();
    // The pixel (top row first) where an eye-space point lands.
    auto pixelAt = [&](const std::array<double, 3>& eyePoint) {
        const auto ndc = projection.apply(eyePoint[0], eyePoint[1], eyePoint[2]);
        // Normalised coordinates run from -1 to 1, so 0 lands at kWidth / 2; the row is flipped
        // because y points up while rows count downward.
        const int column = static_cast<int>((ndc[0] + 1.0) * 0.5 * kWidth);
        const int row = static_cast<int>((1.0 - ndc[1]) * 0.5 * kHeight);
        const std::uint8_t* p = &rgba[(static_cast<size_t>(row) * kWidth + column) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };

    struct Probe {
        const char* what;
        std::array<double, 3> eyePoint;
    };
    // The platform's near face and top, and the body below and between the eyes.
    const Probe platform[] = {{"platform front", {-5.0, -2.5, -17.0}}, {"platform top", {-5.0, -2.0, -40.0}}};
    const Probe jelly[] = {{"body", body.apply(0.0, -0.4, 0.0)}, {"body", body.apply(0.0, 0.3, 0.0)}};
    // From its corner (-10, -3, -70) the 11.5 x 1 x 53 box reaches (1.5, -2, -17), so the first
    // probe is on its front and the second on its top.
    for (const Probe& probe : platform) {
        const auto c = pixelAt(probe.eyePoint);
        EXPECT_GT(c[1], c[0] + 40) << probe.what;  // (0.3, 0.8, 0.9): green and blue over red
        EXPECT_GT(c[2], c[0] + 40) << probe.what;
    }
    for (const Probe& probe : jelly) {
        const auto c = pixelAt(probe.eyePoint);
        EXPECT_GT(c[0], c[1] + 40) << probe.what;  // (0.8, 0.3, 0.8): red and blue over green
        EXPECT_GT(c[2], c[1] + 40) << probe.what;
    }
    // A point 0.2 above the eye's centre is inside the white, which reaches 0.2 * 1.5 = 0.3, and
    // clear of the 0.08 pupil of state 0.
    const auto white = pixelAt(body.apply(restPositions[kLeftEye].x, 0.2, restPositions[kLeftEye].z + 0.05));
    for (int channel : white) {
        EXPECT_GT(channel, 150) << "eye white";
    }
    const auto background = pixelAt({-3.0, 3.0, -20.0});
    EXPECT_EQ(background, (std::array<int, 3>{0, 0, 0}));
}

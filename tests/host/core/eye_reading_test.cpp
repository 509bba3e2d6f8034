/*
 * Checks that readEyes() works out, from a list of drawing calls and their matrices, how many eyes
 * there are, where they stand in the scene and which kind of pupil they show. The parameterised
 * cases turn a body frame in real OpenGL; drawEyes() issues the transforms and CallRecorder stores
 * each call with the matrix current at that moment, without drawing any primitive. The last test
 * builds its call lists by hand to cover order, near misses and pupils that disagree.
 */
#include "host/core/eye_reading.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "tests/support/gl_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Records primitive calls with the modelview real OpenGL has at the call,
// as the drawing library's observer reports them.
class CallRecorder {
public:
    void call(ModelerPrimitive primitive, double a, double b = 0, double c = 0)
    {
        ModelerCall call{};
        call.primitive = primitive;
        call.args[0] = a;
        call.args[1] = b;
        call.args[2] = c;
        // The query names the modelview matrix itself, so the current matrix mode does not matter.
        // OpenGL returns it column by column: elements 12 to 14 hold the translation, elements 0,
        // 5 and 10 the diagonal.
        glGetFloatv(GL_MODELVIEW_MATRIX, call.modelview);
        calls.push_back(call);
    }
    std::vector<ModelerCall> calls;
};

// The eyes exactly as a creature draws them: whites, then pupils by state,
// each eye at its particle position p in the body frame.
void drawEyes(CallRecorder& r, int state, const double (*eyes)[3])
{
    r.call(MODELER_DIFFUSE_COLOR, 1, 1, 1);
    for (int e = 0; e < 2; ++e) {
        glPushMatrix();
        glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
        glScaled(1.0, 1.5, 1.0);
        r.call(MODELER_CYLINDER, 0.05, 0.2, 0.2);
        glPopMatrix();
    }
    // Any other state leaves the whites without pupils: two eyes are still counted, but their kind
    // is None.
    if (state < 0 || state > 2) {
        return;
    }
    r.call(MODELER_DIFFUSE_COLOR, 0, 0, 0);
    for (int e = 0; e < 2; ++e) {
        glPushMatrix();
        if (state == 0) {
            glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
            r.call(MODELER_SPHERE, 0.08);
        } else if (state == 1) {
            glTranslated(eyes[e][0], eyes[e][1], eyes[e][2]);
            glScaled(1.0, 1.5, 1.0);
            r.call(MODELER_SPHERE, 0.15);
        } else {
            // The radius is the same as in state 1, so it cannot tell the two apart; the matrices
            // differ. The scale acts after the rotations, and a turned sphere is still a sphere,
            // so both calls cover one ellipsoid with half-axes 0.3, 0.075 and 0.075. It sits 0.1
            // below the white, yet the expected eye position is the white's.
            glTranslated(eyes[e][0], eyes[e][1] - 0.1, eyes[e][2]);
            glScaled(2.0, 0.5, 0.5);
            glRotated(45.0, 0.0, 0.0, 1.0);
            r.call(MODELER_SPHERE, 0.15);
            glRotated(90.0, 0.0, 0.0, 1.0);
            r.call(MODELER_SPHERE, 0.15);
        }
        glPopMatrix();
    }
}

struct Case {
    int state;
    PupilKind expected;
    double tiltDegrees;  // about x, like the "rotation" slider
    double yawDegrees;   // about y, like a hop's heading
};

class EyeReadingCase : public GlTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EyeReadingCase, FindsThePupilsKindAndTheEyesScenePositionsWhateverTheBodysTurn)
{
    const Case c = GetParam();
    const double origin[3] = {-3.0, -0.9, -27.0};
    const double eyes[2][3] = {{0.525731, 0.0, 0.850651}, {-0.525731, 0.0, 0.850651}};
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(origin[0], origin[1], origin[2]);
    // Each call multiplies on the right, so a point is yawed first, then tilted, then moved to the
    // origin. The expected positions below use the same order.
    glRotated(c.tiltDegrees, 1, 0, 0);
    glRotated(c.yawDegrees, 0, 1, 0);
    CallRecorder recorder;
    recorder.call(MODELER_BOX, 11.5, 1.0, 53.0);  // the platform, drawn first, is no eye
    drawEyes(recorder, c.state, eyes);

    const EyeObservation seen = readEyes(recorder.calls);
    EXPECT_EQ(seen.pupils, c.expected) << pupilKindName(seen.pupils);
    ASSERT_EQ(seen.eyeCount, 2);
    // Expected scene position: origin + Rx(tilt) Ry(yaw) p, worked out here.
    const double a = c.tiltDegrees * kPi / 180, b = c.yawDegrees * kPi / 180;
    for (int e = 0; e < 2; ++e) {
        const double* p = eyes[e];
        // For tilt 200 and yaw 90, eye 0 gives yx = 0.8507 and yz = -0.5257, so the expected point
        // is about (-2.1493, -1.0798, -26.5060).
        const double yx = std::cos(b) * p[0] + std::sin(b) * p[2];
        const double yz = -std::sin(b) * p[0] + std::cos(b) * p[2];
        const double yy = p[1];
        const double expected[3] = {origin[0] + yx, origin[1] + std::cos(a) * yy - std::sin(a) * yz,
                                    origin[2] + std::sin(a) * yy + std::cos(a) * yz};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(seen.eyes[e][k], expected[k], 1e-4) << "eye " << e << " axis " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ExpressionsAndTurns, EyeReadingCase,
                         ::testing::Values(Case{0, PupilKind::Normal, 0, 0}, Case{1, PupilKind::Wide, 0, 0},
                                           Case{2, PupilKind::Stunned, 0, 0}, Case{0, PupilKind::Normal, 30, 135},
                                           Case{1, PupilKind::Wide, 200, 90}, Case{2, PupilKind::Stunned, 75, 45},
                                           Case{3, PupilKind::None, 10, 10}));

TEST(EyeReading, AFrameWithoutEyesShowsNoneAndDisagreeingPupilsShowMixed)
{
    EXPECT_EQ(readEyes({}).eyeCount, 0);
    EXPECT_EQ(readEyes({}).pupils, PupilKind::None);

    ModelerCall identity{};
    identity.modelview[0] = identity.modelview[5] = identity.modelview[10] = identity.modelview[15] = 1.0f;
    ModelerCall white = identity;
    white.primitive = MODELER_CYLINDER;
    white.args[0] = 0.05;
    white.args[1] = white.args[2] = 0.2;
    ModelerCall normal = identity;
    normal.primitive = MODELER_SPHERE;
    normal.args[0] = 0.08;
    ModelerCall big = normal;
    big.args[0] = 0.5;  // no pupil of ours
    ModelerCall wide = normal;
    wide.args[0] = 0.15;
    // Element 5 is the y scale, so this is the upright ellipsoid that drawEyes() makes for state
    // 1.
    wide.modelview[5] = 1.5f;
    ModelerCall notAWhite = white;
    // Twice a white's thickness with the right radii: it must not count as an eye, and the sphere
    // after it then belongs to none.
    notAWhite.args[0] = 0.1;

    EXPECT_EQ(readEyes({normal, white}).pupils, PupilKind::None) << "a sphere before any eye is no pupil";
    EXPECT_EQ(readEyes({white, big}).pupils, PupilKind::None);
    EXPECT_EQ(readEyes({white, white, normal, normal}).pupils, PupilKind::Normal);
    EXPECT_EQ(readEyes({white, white, normal, wide}).pupils, PupilKind::Mixed);
    EXPECT_EQ(readEyes({notAWhite, normal}).eyeCount, 0);
}

}  // namespace

// The frame's two modes, chosen by the host's animation time, the rewind reset
// between them, and the placement of the body frame in each.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "physics/uniform_force.h"
#include "tests/support/matrix4.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"

namespace {

using FrameDriverTest = ModelTest;

constexpr double kPi = 3.14159265358979323846;

std::vector<float> currentModelview()
{
    std::vector<float> m(16);
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

void expectModelview(const Matrix4& expected, double tolerance = 2e-6)
{
    const std::vector<float> m = currentModelview();
    EXPECT_LT(expected.distanceTo(m.data()), tolerance);
}

bool bodyAtRest()
{
    for (int i = 0; i < 13; ++i) {
        const Vector3& p = ModelTest::particle(i).position;
        if (p.x != restPositions[i].x || p.y != restPositions[i].y || p.z != restPositions[i].z) {
            return false;
        }
    }
    return true;
}

TEST_F(FrameDriverTest, ConstantTimeEditsAndTheBodyFollowsTheSliders)
{
    startModel();
    host().time = 3.0;  // any constant time, the first frame included, once it has been seen
    host().set(contract::kStartX, 1.5);
    host().set(contract::kStartY, -0.5);
    host().set(contract::kStartZ, -4.0);
    host().set(contract::kRotation, 30.0);
    editFrames(1);
    host().controlReads.clear();
    editFrames(1);
    // The host is asked for z, y, x, the rotation, then the two buttons.
    const std::vector<int> reads = {contract::kStartZ,   contract::kStartY,         contract::kStartX,
                                    contract::kRotation, contract::kReadFileButton, contract::kSaveButton};
    EXPECT_EQ(host().controlReads, reads);
    EXPECT_FALSE(simulating);
    expectModelview(Matrix4::translation(1.5, -0.5, -24.0) * Matrix4::rotation(30.0, 1, 0, 0));

    host().set(contract::kStartX, -2.0);
    editFrames(1);
    expectModelview(Matrix4::translation(-2.0, -0.5, -24.0) * Matrix4::rotation(30.0, 1, 0, 0));

    editFrames(50);
    EXPECT_TRUE(bodyAtRest());
    EXPECT_FALSE(simulating);
}

// The light is positioned before the frame touches the modelview matrix, so
// it is transformed by whatever matrix the host left current.
TEST_F(FrameDriverTest, TheLightIsPlacedThroughTheHostsModelview)
{
    startModel();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    frame();
    GLfloat position[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 1.0f);
    EXPECT_FLOAT_EQ(position[1], 5.0f);
    EXPECT_FLOAT_EQ(position[2], 1.0f);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
}

TEST_F(FrameDriverTest, TheFirstFrameAboveTheThresholdSimulatesWithTheWholeTime)
{
    startModel();
    host().time = 0.5;
    frame();
    EXPECT_TRUE(simulating);
    EXPECT_EQ(creatureSystem->timeStep, 0.5);
    EXPECT_EQ(creatureSystem->time, 0.5);
}

TEST_F(FrameDriverTest, StepsOfAtMostTheThresholdNeverSimulate)
{
    startModel();
    saveAt(0.0, -0.9, -10.0);
    saveAt(1.0, -0.9, -10.0);
    host().time = contract::kSimulateThreshold;  // exactly the threshold after a clock at 0: not more
    frame();
    EXPECT_FALSE(simulating);
    for (int i = 0; i < 200; ++i) {
        host().time += 0.00009;
        frame();
        ASSERT_FALSE(simulating) << "frame " << i;
    }
    EXPECT_TRUE(bodyAtRest());
    EXPECT_EQ(hopIndex, 0);
}

TEST_F(FrameDriverTest, ASmallStepAfterSimulatingMakesTheRewindReset)
{
    startModel();
    saveAt(0.0, -0.9, -10.0);
    saveAt(1.0, -0.9, -10.0);
    play(30);
    ASSERT_TRUE(simulating);
    ASSERT_EQ(hopIndex, 1);
    host().time += 0.00005;
    frame();
    EXPECT_FALSE(simulating);
    EXPECT_EQ(hopIndex, 0);
    EXPECT_TRUE(bodyAtRest());
}

TEST_F(FrameDriverTest, TimeGoingBackMakesTheRewindResetAndTheNextRunStartsAfresh)
{
    startModel("");
    host().press(contract::kReadFileButton);
    editFrames(1);
    host().release(contract::kReadFileButton);
    ASSERT_TRUE(fileLoaded);
    saveAt(-3.0, -0.9, -10.0);
    saveAt(-1.0, -0.9, -10.0);
    saveAt(-1.0, -0.9, -12.0);
    host().set(contract::kInertia, 0.5);
    play(200);
    ASSERT_TRUE(simulating);
    ASSERT_GE(hopIndex, 1);
    // Stand in for every piece of state a run can leave behind.
    creatureSystem->forces[kGravityForce]->enabled = true;
    eyeState = 2;
    offPlatform = true;
    saveLatched = true;
    particle(kInnerCentre).marker = true;
    particle(kCore).marker = true;
    const int countBefore = waypointCount;
    const double pushBefore = push()->acceleration.z;

    host().time = 0.0;
    host().set(contract::kStartX, 4.0);
    host().set(contract::kStartZ, -10.0);
    frame();
    EXPECT_FALSE(simulating);
    EXPECT_EQ(hopIndex, 0);
    EXPECT_TRUE(hopPending);
    EXPECT_FALSE(offPlatform);
    EXPECT_FALSE(saveLatched);
    EXPECT_EQ(eyeState, 0);
    EXPECT_FALSE(creatureSystem->forces[kGravityForce]->enabled);
    // Both markers cleared, so the next run behaves like the first after load.
    EXPECT_FALSE(particle(kInnerCentre).marker);
    EXPECT_FALSE(particle(kCore).marker);
    EXPECT_TRUE(bodyAtRest());
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        EXPECT_EQ(particle(i).velocity.length(), 0.0) << "particle " << i;
    }
    // The frame went on as an editing frame.
    expectModelview(Matrix4::translation(4.0, -0.9, -30.0));
    // What the reset leaves alone.
    EXPECT_EQ(waypointCount, countBefore);
    EXPECT_TRUE(fileLoaded);
    EXPECT_EQ(push()->acceleration.z, pushBefore);
    EXPECT_EQ(creatureSystem->forces.size(), 68u);

    play(1);
    EXPECT_TRUE(simulating);
    EXPECT_EQ(hopIndex, 1);
    EXPECT_EQ(hopStart.x, waypoints[0].x);
    EXPECT_EQ(hopStart.z, waypoints[0].z);
    EXPECT_EQ(hopEnd.x, waypoints[1].x);
}

// The body frame after the launch frame of a hop A -> A + d: translated to A,
// tilted by "rotation", then turned by the yaw about y and the pitch about x,
// with degrees from radians by 180 / 3.14.
TEST_F(FrameDriverTest, TheBodyFrameTurnsTowardTheHop)
{
    struct Case {
        Vector3 d;
        double yaw;  // degrees; NAN for no rotation at all
        double pitch;
    };
    const double quarter = (kPi / 4) * 180 / 3.14;  // 45.0228..., not 45
    const Case cases[] = {
        {{1, 0, -1}, 180 - quarter, 0.0},  // about 134.977
        {{1, 0, 1}, quarter, 0.0},         // about 45.023
        {{0, 1, 1}, 0.0, -quarter},        // about -45.023
        {{0, 1, 0}, NAN, NAN},             // straight up: no horizontal extent
        {{0, -2, 0}, NAN, NAN},
        {{0, 0, 0}, NAN, NAN},  // two equal waypoints
    };
    const Vector3 a(-2.0, -0.9, -25.0);
    for (const Case& c : cases) {
        freshModel();
        startModel();
        host().set(contract::kRotation, 10.0);
        saveAt(a.x, a.y, contract::startZ(a.z));
        saveAt(a.x + c.d.x, a.y + c.d.y, contract::startZ(a.z + c.d.z));
        play(1);
        Matrix4 expected = Matrix4::translation(a.x, a.y, a.z) * Matrix4::rotation(10.0, 1, 0, 0);
        if (!std::isnan(c.yaw)) {
            expected = expected * Matrix4::rotation(c.yaw, 0, 1, 0) * Matrix4::rotation(c.pitch, 1, 0, 0);
        }
        expectModelview(expected);
    }
}

// With pi the turn would put the frame's +z exactly onto d; with 3.14 it
// misses by a fraction of a degree.
TEST_F(FrameDriverTest, TheTurnMissesTheHopByAFractionOfADegree)
{
    startModel();
    saveAt(-2.0, -0.9, -5.0);
    saveAt(-1.0, -0.9, -6.0);  // d = (1, 0, -1)
    play(1);
    const std::vector<float> m = currentModelview();
    const Vector3 localZ(m[8], m[9], m[10]);
    const Vector3 d = Vector3(1, 0, -1).normalized();
    const double angle = std::acos(dot(localZ, d) / localZ.length()) * 180 / kPi;
    EXPECT_GT(angle, 0.015);
    EXPECT_LT(angle, 0.03);
}

}  // namespace

// The behaviour step: support and hover, the fall, the strict radii of the
// hop's progress, and the rigid axis cross.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "animation/behaviour.h"
#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "physics/uniform_force.h"
#include "tests/support/axis_cross.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"

namespace {

using BehaviourTest = ModelTest;

bool gravityOn() { return creatureSystem->forces[kGravityForce]->enabled; }

struct FrameRecord {
    bool supported;
    int countdown;
    int eyes;
    bool gravity;
    bool stopMarker;
};

FrameRecord record()
{
    return {!offPlatform, hoverCountdown, eyeState, gravityOn(), ModelTest::particle(kCore).marker};
}

// The hover's frame counts, from the first unsupported frame on. The creature
// starts its hop beyond the platform's right edge and stays there.
TEST_F(BehaviourTest, TheHoverCountsFrames)
{
    struct Case {
        double unawareness;
        double delay;
        int firstCount;         // set at the first unsupported frame
        int normalFramesAfter;  // further frames with the eyes as they were
        int wideFrames;
        int fallFrame;  // frames after the first unsupported one
    };
    const Case cases[] = {
        {0.0, 3.0, 0, 0, 0, 1}, {0.5, 1.0, 25, 5, 18, 24}, {0.25, 1.5, 18, 0, 16, 17},  // 18.75 truncated
    };
    for (const Case& c : cases) {
        freshModel();
        startModel();
        saveAt(4.0, -0.9, -10.0);
        saveAt(4.0, -0.9, -11.0);
        host().set(contract::kUnawareness, c.unawareness);
        host().set(contract::kDelay, c.delay);
        std::vector<FrameRecord> frames;
        for (int i = 0; i < 40; ++i) {
            play(1);
            frames.push_back(record());
        }
        const std::string name = "unawareness " + std::to_string(c.unawareness) + ", delay " + std::to_string(c.delay);
        ASSERT_FALSE(frames[0].supported) << name;
        EXPECT_EQ(frames[0].countdown, c.firstCount) << name;
        EXPECT_EQ(frames[0].eyes, 0) << name;
        EXPECT_FALSE(frames[0].gravity) << name;

        int normal = 0;
        int wide = 0;
        int fall = -1;
        for (int i = 1; i < 40; ++i) {
            ASSERT_FALSE(frames[i].supported) << name;
            if (fall < 0 && frames[i].eyes == 0) {
                ++normal;
            }
            if (frames[i].eyes == 1) {
                ++wide;
                EXPECT_FALSE(frames[i].gravity) << name << ", frame " << i;
            }
            if (fall < 0 && frames[i].eyes == 2) {
                fall = i;
            }
        }
        EXPECT_EQ(normal, c.normalFramesAfter) << name;
        EXPECT_EQ(wide, c.wideFrames) << name;
        EXPECT_EQ(fall, c.fallFrame) << name;
        // Once falling: gravity, stunned eyes and the stop marker, every frame.
        for (int i = fall; i < 40; ++i) {
            EXPECT_TRUE(frames[i].gravity) << name << ", frame " << i;
            EXPECT_EQ(frames[i].eyes, 2) << name << ", frame " << i;
            EXPECT_TRUE(frames[i].stopMarker) << name << ", frame " << i;
        }
        for (int i = 0; i < fall; ++i) {
            EXPECT_FALSE(frames[i].stopMarker) << name << ", frame " << i;
        }
    }
}

// A hop from beyond the right edge back onto the platform, and then out again.
TEST_F(BehaviourTest, ComingBackDuringTheHoverEndsIt)
{
    startModel();
    // Turned toward -x, the body has particles 10 and 11 on its centre line
    // in x: it counts as back once its core is over the edge.
    saveAt(2.2, -0.9, -10.0);
    saveAt(-1.8, -0.9, -10.0);
    saveAt(3.5, -0.9, -10.0);
    host().set(contract::kUnawareness, 0.3);
    host().set(contract::kDelay, 4.0);  // a countdown of 60 frames
    host().set(contract::kUnitForce, 2.0);

    play(1);
    ASSERT_TRUE(offPlatform);
    ASSERT_EQ(hoverCountdown, 60);
    bool sawWideEyes = false;
    while (offPlatform && host().time < 5.0) {
        play(1);
        sawWideEyes = sawWideEyes || eyeState == 1;
    }
    ASSERT_FALSE(offPlatform);
    EXPECT_TRUE(sawWideEyes);
    EXPECT_EQ(eyeState, 0);
    EXPECT_FALSE(gravityOn());
    EXPECT_FALSE(particle(kCore).marker);

    // Hop 2 leaves over the same edge: a fresh countdown from the full value.
    while (!offPlatform && host().time < 30.0) {
        play(1);
    }
    ASSERT_TRUE(offPlatform);
    EXPECT_EQ(hopIndex, 2);
    EXPECT_EQ(hoverCountdown, 60);
}

TEST_F(BehaviourTest, ComingBackAfterTheFallEndsTheFallButNotTheStop)
{
    startModel();
    saveAt(2.5, -0.9, -10.0);
    saveAt(0.5, -0.9, -10.0);
    saveAt(-2.0, -0.9, -10.0);
    host().set(contract::kUnitForce, 2.0);  // "unawareness" 0: the fall begins in the second frame
    play(2);
    ASSERT_TRUE(particle(kCore).marker);
    ASSERT_TRUE(gravityOn());
    ASSERT_EQ(eyeState, 2);
    while (offPlatform && host().time < 5.0) {
        play(1);
    }
    ASSERT_FALSE(offPlatform);
    EXPECT_FALSE(gravityOn());
    EXPECT_EQ(eyeState, 0);
    EXPECT_TRUE(particle(kCore).marker);
    // Stranded: no arrival, so the push stays on and no further hop comes.
    for (int i = 0; i < 300; ++i) {
        play(1);
        ASSERT_TRUE(push()->enabled);
        ASSERT_FALSE(hopPending);
        ASSERT_EQ(hopIndex, 1);
    }
}

// Straight calls of the behaviour step on a body placed by hand, the core at
// the body-frame origin and the frame a pure translation.
class BehaviourRadiiTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        startModel();
        saveAt(-4.0, -0.9, -10.0);
        saveAt(-2.0, -0.9, -10.0);
        play(1);  // creates the push
        for (int i = 0; i < kCreatureParticleCount; ++i) {
            particle(i).position = Vector3();
            particle(i).velocity = Vector3();
        }
        push()->enabled = true;
        push()->acceleration = Vector3(0, 0, 1);
        particle(kInnerCentre).marker = false;
        particle(kCore).marker = false;
        hopPending = false;
        hopMidpoint = Vector3(100, 0, 0);
        hopEnd = Vector3(100, 0, 0);
        glLoadIdentity();
        glTranslatef(0.0f, -1.0f, -20.0f);  // the core at (0, -1, -20) in the scene
    }
};

TEST_F(BehaviourRadiiTest, TheMidpointRadiusIsStrict)
{
    hopMidpoint = Vector3(0.03, -1.0, -20.0);
    behaviourStep();
    EXPECT_EQ(push()->acceleration.z, 1.0);
    EXPECT_FALSE(particle(kInnerCentre).marker);

    hopMidpoint = Vector3(std::nextafter(0.03, 0.0), -1.0, -20.0);
    behaviourStep();
    EXPECT_EQ(push()->acceleration.z, -1.0);
    EXPECT_TRUE(particle(kInnerCentre).marker);
    // Once per hop: the marker blocks a second reversal.
    behaviourStep();
    EXPECT_EQ(push()->acceleration.z, -1.0);
}

TEST_F(BehaviourRadiiTest, TheArrivalRadiusIsStrict)
{
    hopEnd = Vector3(0.05, -1.0, -20.0);
    behaviourStep();
    EXPECT_TRUE(push()->enabled);

    hopEnd = Vector3(std::nextafter(0.05, 0.0), -1.0, -20.0);
    behaviourStep();
    EXPECT_FALSE(push()->enabled);
    EXPECT_TRUE(hopPending);  // inner centre and core coincide
}

TEST_F(BehaviourRadiiTest, TheSettleRadiusIsStrict)
{
    hopEnd = Vector3(0.0, -1.0, -20.0);
    particle(kInnerCentre).position = Vector3(0.05, 0.0, 0.0);
    behaviourStep();
    EXPECT_FALSE(push()->enabled);
    EXPECT_FALSE(hopPending);
    particle(kInnerCentre).position = Vector3(std::nextafter(0.05, 0.0), 0.0, 0.0);
    behaviourStep();
    EXPECT_TRUE(hopPending);
}

TEST_F(BehaviourRadiiTest, TheArrivalDampsOncePerHop)
{
    hopEnd = Vector3(0.0, -1.0, -20.0);
    particle(kInnerCentre).position = Vector3(1.0, 0.0, 0.0);  // not settled: the arrival repeats
    host().set(contract::kCease, 0.5);
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        particle(i).velocity = Vector3(1.0, 2.0, 3.0);
    }
    particle(kInnerCentre).marker = true;
    behaviourStep();
    EXPECT_EQ(particle(6).velocity.z, 0.9 * 3.0);
    EXPECT_EQ(particle(kCore).velocity.z, 0.0);
    EXPECT_FALSE(particle(kInnerCentre).marker);

    for (int i = 0; i < kCreatureParticleCount; ++i) {
        particle(i).velocity = Vector3(1.0, 2.0, 3.0);
    }
    particle(kInnerCentre).marker = true;
    behaviourStep();
    // Push already off: no second damping, but the marker is cleared again.
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        EXPECT_EQ(particle(i).velocity.z, 3.0) << "particle " << i;
    }
    EXPECT_FALSE(particle(kInnerCentre).marker);
    EXPECT_FALSE(hopPending);
}

TEST_F(BehaviourRadiiTest, NoArrivalOnceTheStopMarkerIsSet)
{
    hopEnd = Vector3(0.0, -1.0, -20.0);
    particle(kCore).marker = true;
    behaviourStep();
    EXPECT_TRUE(push()->enabled);
    EXPECT_FALSE(hopPending);
}

TEST_F(BehaviourRadiiTest, TheAxisCrossIsPutBackAroundTheCore)
{
    const Vector3 core(0.25, -0.5, 2.0);
    particle(kCore).position = core;
    for (int i = kAxisPosY; i <= kAxisNegZ; ++i) {
        particle(i).position = Vector3(9, 9, 9);
        particle(i).velocity = Vector3(1, 1, 1);
    }
    behaviourStep();
    const auto expected = expectedAxisCross(core);
    for (int k = 0; k < 6; ++k) {
        const Particle& p = particle(kAxisPosY + k);
        EXPECT_EQ(p.position.x, expected[k].x) << "particle " << kAxisPosY + k;
        EXPECT_EQ(p.position.y, expected[k].y) << "particle " << kAxisPosY + k;
        EXPECT_EQ(p.position.z, expected[k].z) << "particle " << kAxisPosY + k;
        EXPECT_EQ(p.velocity.x, 1.0) << "velocities are left as they were";
    }
    EXPECT_EQ(particle(kCore).position.x, core.x);
}

}  // namespace

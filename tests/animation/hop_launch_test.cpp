// The hop launch at the start of each hop, seen through the real frame: the
// launch frame's Euler step moves every particle by one step of the velocity
// the launch gave it.
#include <cmath>
#include <vector>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "physics/uniform_force.h"
#include "tests/support/model_contract.h"
#include "tests/support/model_fixture.h"
#include "tests/support/scenarios.h"

namespace {

using HopLaunchTest = ModelTest;

// Plays until the frame that launches hop `index`; false if it never comes.
bool playUntilHop(ModelTest& t, int index, int limit = 2000)
{
    for (int i = 0; i < limit && hopIndex < index; ++i) {
        t.play(1);
    }
    return hopIndex == index;
}

// The velocity that moved a particle off its rest position in the launch frame.
Vector3 launchVelocity(int particle, double step)
{
    const Vector3 rest = particle == kCore ? Vector3() : restPositions[particle];
    return (ModelTest::particle(particle).position - rest) / step;
}

TEST_F(HopLaunchTest, TheFirstHopOfARunRecoilsAndLaterHopsStartFromRest)
{
    startModel();
    saveTypicalRun();
    host().set(contract::kInertia, 0.5);
    host().set(contract::kPotential, 2.0);
    host().set(contract::kBodyMass, 4.0);
    host().set(contract::kBottomMass, 2.0);
    play(1);
    ASSERT_EQ(hopIndex, 1);

    struct Group {
        std::vector<int> particles;
        double velocityZ;
    };
    const Group groups[] = {
        {{6, 7, 10, 11, kInnerCentre, kCore}, -1.0},
        {{0, 1, 2, 3}, -0.25},  // waist ring, divided by "body mass"
        {{4, 5, 8, 9}, -0.5},   // bottom ring, divided by "bottom mass"
    };
    for (const Group& g : groups) {
        for (int i : g.particles) {
            const Vector3 v = launchVelocity(i, kFrame);
            EXPECT_EQ(v.x, 0.0) << "particle " << i;
            EXPECT_EQ(v.y, 0.0) << "particle " << i;
            EXPECT_NEAR(v.z, g.velocityZ, 1e-12) << "particle " << i;
        }
    }
    // The axis particles are put back around the core after the step, but
    // keep their velocity: the launch's -1, changed by one step of the push
    // and of the damping of their springs to the slower rings.
    for (int i = kAxisPosY; i <= kAxisNegZ; ++i) {
        EXPECT_NEAR(particle(i).velocity.z, -1.0, 0.02) << "particle " << i;
    }

    ASSERT_TRUE(playUntilHop(*this, 2));
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, kInnerCentre, kCore}) {
        const Vector3 v = launchVelocity(i, kFrame);
        EXPECT_EQ(v.length(), 0.0) << "particle " << i << " of the second hop";
    }
}

TEST_F(HopLaunchTest, TheFirstLaunchCreatesThePushOverEveryParticle)
{
    startModel();
    saveTypicalRun();
    ASSERT_EQ(creatureSystem->forces.size(), 67u);
    play(1);
    ASSERT_EQ(creatureSystem->forces.size(), 68u);
    UniformForce* force = push();
    EXPECT_TRUE(force->enabled);
    ASSERT_EQ(force->particles.size(), 20u);
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        EXPECT_EQ(force->particles[i], creatureSystem->particles[i]);
    }

    // Later runs switch the same force on again.
    play(100);
    host().time = 0.0;
    frame();
    play(1);
    EXPECT_EQ(creatureSystem->forces.size(), 68u);
    EXPECT_EQ(push(), force);
    EXPECT_TRUE(force->enabled);
}

TEST_F(HopLaunchTest, EachLaunchSetsThePushFromTheSliderOfThatMoment)
{
    startModel();
    saveTypicalRun();
    host().set(contract::kUnitForce, 2.0);
    play(1);
    EXPECT_EQ(push()->acceleration.x, 0.0);
    EXPECT_EQ(push()->acceleration.y, 0.0);
    EXPECT_EQ(push()->acceleration.z, 2.0);

    // Moved during the hop: no effect before the next launch.
    host().set(contract::kUnitForce, 3.0);
    bool reversed = false;
    while (hopIndex == 1 && host().time < 60.0) {
        play(1);
        if (hopIndex == 1) {
            ASSERT_EQ(std::fabs(push()->acceleration.z), 2.0);
            reversed = reversed || push()->acceleration.z < 0.0;
        }
    }
    ASSERT_TRUE(reversed);
    ASSERT_EQ(hopIndex, 2);
    // Positive again, whatever the sign the midpoint left.
    EXPECT_EQ(push()->acceleration.z, 3.0);
    EXPECT_TRUE(push()->enabled);
}

TEST_F(HopLaunchTest, HopsRunBetweenConsecutiveWaypoints)
{
    startModel("");
    saveTypicalRun();
    const Vector3 a(kRunA.x, kRunA.y, contract::sceneZ(kRunA.z));
    const Vector3 b(kRunB.x, kRunB.y, contract::sceneZ(kRunB.z));
    const Vector3 c(kRunC.x, kRunC.y, contract::sceneZ(kRunC.z));
    play(1);
    EXPECT_EQ(hopIndex, 1);
    EXPECT_EQ(hopStart.x, a.x);
    EXPECT_EQ(hopStart.z, a.z);
    EXPECT_EQ(hopEnd.x, b.x);
    EXPECT_EQ(hopEnd.z, b.z);
    EXPECT_EQ(hopMidpoint.x, (a.x + b.x) / 2.0);
    EXPECT_EQ(hopMidpoint.y, (a.y + b.y) / 2.0);
    EXPECT_EQ(hopMidpoint.z, (a.z + b.z) / 2.0);

    ASSERT_TRUE(playUntilHop(*this, 2));
    EXPECT_EQ(hopStart.x, b.x);
    EXPECT_EQ(hopEnd.x, c.x);
    EXPECT_EQ(hopMidpoint.z, (b.z + c.z) / 2.0);
    ASSERT_NE(waypointFile, nullptr);

    // The launch after C finds no pair left.
    for (int i = 0; i < 2000 && !particle(kCore).marker; ++i) {
        play(1);
    }
    EXPECT_TRUE(particle(kCore).marker);
    EXPECT_TRUE(particle(kInnerCentre).marker);
    EXPECT_FALSE(push()->enabled);
    EXPECT_EQ(waypointFile, nullptr);
    EXPECT_EQ(hopIndex, 2);
    EXPECT_EQ(hopStart.x, b.x);
    EXPECT_EQ(hopEnd.x, c.x);
}

TEST_F(HopLaunchTest, FewerThanTwoWaypointsMakeNoHop)
{
    for (int saved = 0; saved < 2; ++saved) {
        freshModel();
        startModel("");
        if (saved == 1) {
            saveAt(kRunA.x, kRunA.y, kRunA.z);
        }
        play(1);
        EXPECT_EQ(hopIndex, 0) << saved << " waypoints";
        EXPECT_TRUE(particle(kCore).marker) << saved << " waypoints";
        EXPECT_TRUE(particle(kInnerCentre).marker) << saved << " waypoints";
        EXPECT_EQ(creatureSystem->forces.size(), 67u) << "no push without a hop";
        EXPECT_EQ(waypointFile, nullptr) << saved << " waypoints";
        play(100);  // nothing reverses or arrives without a push
        EXPECT_EQ(creatureSystem->forces.size(), 67u);
        EXPECT_FALSE(hopPending);
    }
}

}  // namespace

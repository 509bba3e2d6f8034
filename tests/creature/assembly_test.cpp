/*
 * Compares a freshly assembled creature with the body tables: particle start values, spring wiring
 * and constants, the gravity force, and what a reset restores or keeps. The fixture's creature
 * member runs assembleCreature before the test body, and the tests then reach particles and forces
 * through the global creatureSystem. Forces are found by index, so their order is part of what is
 * checked: springs, then gravity, then the push that one test appends. Positions are compared with
 * EXPECT_EQ, so they must match exactly.
 */
#include "creature/assembly.h"

#include <gtest/gtest.h>

#include <vector>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"
#include "physics/uniform_force.h"
#include "tests/creature/fresh_creature.h"
#include "tests/support/axis_cross.h"

namespace {

class Assembly : public ::testing::Test {
protected:
    Particle* particle(int i) const { return creatureSystem->particles[i]; }
    // Null when force i is no spring, which the wiring tests assert before they use the pointer.
    SpringForce* spring(int i) const { return dynamic_cast<SpringForce*>(creatureSystem->forces[i]); }

    // Its destructor deletes whatever is in the force list, so a force that a test adds needs no
    // delete of its own.
    FreshCreature creature;
};

// The anchor group of axis particle 13 + i.
const int* const kGroups[6] = {topRing, bottomRing, sidePosX, sideNegX, sidePosZ, sideNegZ};

Vector3 assembledPosition(int i)
{
    // Particles 0 to 12 come from the table and 13 to 18 from the cross around a core at the
    // origin, so 15 takes cross entry 15 - 13 = 2. The core, 19, is handled before that
    // subtraction because it would give 6, past the six axis entries.
    if (i <= kInnerCentre) {
        return restPositions[i];
    }
    if (i == kCore) {
        return {0, 0, 0};
    }
    return expectedAxisCross(Vector3(0, 0, 0))[i - kAxisPosY];
}

}  // namespace

TEST_F(Assembly, BuildsTwentyParticlesAtTheirAssemblyPlaces)
{
    // Asserted rather than expected, since the loop below indexes up to this count.
    ASSERT_EQ(creatureSystem->particleCount, kCreatureParticleCount);
    ASSERT_EQ(creatureSystem->particles.size(), static_cast<size_t>(kCreatureParticleCount));
    EXPECT_EQ(creatureSystem->timeStep, 0.0);
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        const Particle& p = *particle(i);
        const Vector3 expected = assembledPosition(i);
        EXPECT_EQ(p.position.x, expected.x) << "particle " << i;
        EXPECT_EQ(p.position.y, expected.y) << "particle " << i;
        EXPECT_EQ(p.position.z, expected.z) << "particle " << i;
        EXPECT_EQ(p.velocity.lengthSquared(), 0.0);
        EXPECT_EQ(p.mass, 1.0);
        EXPECT_EQ(p.tag, -1);
        EXPECT_EQ(p.spareValue, 0.0);
        EXPECT_EQ(p.contactDistance, i <= kInnerCentre ? 0.9 : 0.1) << "particle " << i;
        EXPECT_FALSE(p.marker);
    }
    // Twice 0.850650808352, written out so that an error shared by the assembly and
    // expectedAxisCross would still show.
    EXPECT_EQ(particle(kAxisNegX)->position.x, -1.701301616704);
}

TEST_F(Assembly, WiresSixtySixSpringsByRole)
{
    // 30 shell edges, 12 spokes, 6 x 4 axis springs and gravity make 67.
    ASSERT_EQ(creatureSystem->forces.size(), 67u);
    for (int i = 0; i < kSpringCount; ++i) {
        const SpringForce* s = spring(i);
        ASSERT_NE(s, nullptr) << "force " << i << " is not a spring";
        ASSERT_EQ(s->particles.size(), 2u) << "force " << i;
        ASSERT_EQ(s->pairs.size(), 1u) << "force " << i;
        EXPECT_EQ(s->pairs[0].first, 0);
        EXPECT_EQ(s->pairs[0].second, 1);
        EXPECT_TRUE(s->enabled);
        EXPECT_EQ(s->stiffness, 0.6);

        int first, second;
        double damping, restLength;
        if (i < kEdgeAndSpokeSpringCount) {
            first = springEdges[i][0];
            second = springEdges[i][1];
            damping = 0.25;
            restLength = 1.0;
        } else {
            // Axis springs come in runs of kGroupSize per axis particle. Force 46 gives (46 - 42)
            // / 4 = 1 with remainder 0: the first member of bottomRing, tied to particle 14.
            const int axis = (i - kFirstAxisSpring) / kGroupSize;
            const int j = (i - kFirstAxisSpring) % kGroupSize;
            first = kGroups[axis][j];  // the shell particle first, the axis particle second
            second = kAxisPosY + axis;
            damping = 0.1;
            // The first two members of a group are its far ones, hence the longer rest length.
            restLength = j < 2 ? 1.4510592 : 1.0;
        }
        // Compares pointers, so the spring must hold the creature's own particle and not an equal
        // copy.
        EXPECT_EQ(s->particles[0], particle(first)) << "force " << i;
        EXPECT_EQ(s->particles[1], particle(second)) << "force " << i;
        EXPECT_EQ(s->damping, damping) << "force " << i;
        EXPECT_EQ(s->restLength, restLength) << "force " << i;
    }
}

TEST_F(Assembly, NamedForcesJoinTheListedParticles)
{
    struct Case {
        int force;
        int first;
        int second;
        double restLength;
    };
    // Written out by hand, apart from the index arithmetic above: the first spoke, the third
    // spring of topRing and the first of bottomRing.
    const Case cases[] = {{30, 12, 0, 1.0}, {44, 6, 13, 1.0}, {46, 9, 14, 1.4510592}};
    for (const Case& c : cases) {
        const SpringForce* s = spring(c.force);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->particles[0], particle(c.first)) << "force " << c.force;
        EXPECT_EQ(s->particles[1], particle(c.second)) << "force " << c.force;
        EXPECT_EQ(s->restLength, c.restLength) << "force " << c.force;
    }
}

TEST_F(Assembly, GravityActsOnAllParticlesButStartsSwitchedOff)
{
    const auto* gravity = dynamic_cast<GravityForce*>(creatureSystem->forces[kGravityForce]);
    ASSERT_NE(gravity, nullptr);
    EXPECT_FALSE(gravity->enabled);
    EXPECT_EQ(gravity->gravity.y, -9.8);
    ASSERT_EQ(gravity->particles.size(), static_cast<size_t>(kCreatureParticleCount));
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        EXPECT_EQ(gravity->particles[i], particle(i));
    }
}

TEST_F(Assembly, RestShapePullsOnlyAlongTheShellEdges)
{
    // Each spring alone on the still body: spokes and axis springs sit at their
    // rest lengths, while the shell edges (about 1.05 long) pull with 0.6 x 0.05.
    for (int i = 0; i < kSpringCount; ++i) {
        // Starts each round from zero, so the force read below is that of spring i alone.
        creatureSystem->clearForces();
        spring(i)->apply();
        const double magnitude = spring(i)->particles[0]->force.length();
        if (i < kShellEdgeSpringCount) {
            // 0.6 x 0.0515 is about 0.031. The body is at rest, so damping adds nothing.
            EXPECT_NEAR(magnitude, 0.6 * (1.0515 - 1.0), 1e-4) << "force " << i;
        } else {
            // Not compared with exact zero, because 1.4510592 is itself a rounded distance.
            EXPECT_LT(magnitude, 1e-8) << "force " << i;
        }
    }
}

TEST_F(Assembly, ResetRestoresTheAssemblyExactlyAndKeepsSwitchesAndMarkers)
{
    auto* push = new UniformForce(creatureSystem, Vector3(0.0, 0.0, 2.0));
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        push->addParticle(particle(i));
    }
    // Appended after the 67 assembled forces, so it gets index 67, which is looked up as
    // kHopPushForce after the reset.
    creatureSystem->addForce(push);
    // Gravity on and spring 5 off are the opposite of their assembled states, so a reset that put
    // the defaults back would fail below.
    creatureSystem->forces[kGravityForce]->enabled = true;
    creatureSystem->forces[5]->enabled = false;
    particle(kInnerCentre)->marker = true;
    particle(kCore)->marker = true;
    particle(kCore)->velocity = Vector3(0.5, -1.0, 0.25);  // so the core moves too
    // Assembly leaves the step at 0.0, so it must be set before stepping. Fifty steps of 0.01
    // cover 0.5 units of time.
    creatureSystem->timeStep = 0.01;
    for (int step = 0; step < 50; ++step) {
        creatureSystem->eulerStep();
    }
    // Had nothing moved, the position checks after the reset would pass without proving anything.
    ASSERT_NE(particle(kCore)->position.x, 0.0);
    ASSERT_NE(particle(0)->position.y, restPositions[0].y);
    const double timeBefore = creatureSystem->time;

    resetBody();

    for (int i = 0; i < kCreatureParticleCount; ++i) {
        const Vector3 expected = assembledPosition(i);
        EXPECT_EQ(particle(i)->position.x, expected.x) << "particle " << i;
        EXPECT_EQ(particle(i)->position.y, expected.y) << "particle " << i;
        EXPECT_EQ(particle(i)->position.z, expected.z) << "particle " << i;
        EXPECT_EQ(particle(i)->velocity.lengthSquared(), 0.0) << "particle " << i;
        EXPECT_EQ(particle(i)->marker, i == kInnerCentre || i == kCore) << "particle " << i;
    }
    ASSERT_EQ(creatureSystem->forces.size(), 68u);
    EXPECT_EQ(creatureSystem->forces[kHopPushForce], push);
    EXPECT_TRUE(push->enabled);
    EXPECT_EQ(push->acceleration.z, 2.0);
    EXPECT_TRUE(creatureSystem->forces[kGravityForce]->enabled);
    EXPECT_FALSE(creatureSystem->forces[5]->enabled);
    EXPECT_EQ(creatureSystem->time, timeBefore);
    EXPECT_EQ(creatureSystem->timeStep, 0.01);

    // The second round, with gravity off, shows that the reset keeps the switch rather than
    // turning it on.
    creatureSystem->forces[kGravityForce]->enabled = false;
    resetBody();
    EXPECT_FALSE(creatureSystem->forces[kGravityForce]->enabled);
}

TEST_F(Assembly, AxisCrossFollowsTheCore)
{
    // Three different coordinates, so mixed-up axes would show.
    const Vector3 core(0.25, -3.5, 7.0);
    // Only the core is moved; placeAxisCross takes no argument and has to read its live position.
    particle(kCore)->position = core;
    placeAxisCross();
    const auto expected = expectedAxisCross(core);
    for (int i = 0; i < 6; ++i) {
        const Vector3& p = particle(kAxisPosY + i)->position;
        EXPECT_EQ(p.x, expected[i].x) << "axis particle " << kAxisPosY + i;
        EXPECT_EQ(p.y, expected[i].y) << "axis particle " << kAxisPosY + i;
        EXPECT_EQ(p.z, expected[i].z) << "axis particle " << kAxisPosY + i;
    }
}

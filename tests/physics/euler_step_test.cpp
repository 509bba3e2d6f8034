/*
 * Drives ParticleSystem's explicit Euler integration, first through the flat state-vector calls
 * that make up a step, then through eulerStep itself with gravity, a zero time step, no particles
 * and a disabled force. Each force is built with a pointer to its system, given the particles it
 * acts on, and then registered with addForce. The last test builds one spring chain twice,
 * advances one copy with eulerStep and the other with the separate calls, and demands identical
 * numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"
#include "physics/uniform_force.h"

namespace {

TEST(StateVector, LayoutIsPositionThenVelocityPerParticle)
{
    ParticleSystem system(0.5);
    system.addParticle({1, 2, 3}, {4, 5, 6}, 2.0, -1, 0.0, 0.1);
    system.addParticle({7, 8, 9}, {10, 11, 12}, 4.0, -1, 0.0, 0.1);
    // Six doubles per particle, so two particles need 12; every buffer handed to the calls below
    // must have this length.
    ASSERT_EQ(system.stateLength(), 12);

    std::vector<double> state(12);
    system.getState(state.data());
    EXPECT_EQ(state, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // The uniform force scales with mass: particle 1 has mass 4, so it receives (4, 0, -4), and
    // dividing by the mass gives back the (1, 0, -1) expected as its acceleration.
    UniformForce push(&system, Vector3(1, 0, -1));
    push.addParticle(system.particles[1]);
    system.addForce(&push);
    std::vector<double> derivative(12);
    system.computeDerivative(derivative.data());
    EXPECT_EQ(derivative, (std::vector<double>{4, 5, 6, 0, 0, 0, 10, 11, 12, 1, 0, -1}));

    // Scaling multiplies by the time step of 0.5, so slot 6 goes from 10 to 5 and slot 0 from 4 to
    // 2.
    system.scaleVector(derivative.data());
    EXPECT_EQ(derivative[6], 5);
    // The sum lands in the second argument: state[0] becomes 1 + 2 = 3.
    system.addVectors(derivative.data(), state.data());
    EXPECT_EQ(state[0], 3);
    EXPECT_EQ(derivative[0], 2);  // a is left alone

    // Each value equals its own index, so a wrong offset shows up directly as a wrong number.
    std::vector<double> fresh{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    system.setState(fresh.data());
    EXPECT_EQ(system.particles[1]->position.x, 6);
    EXPECT_EQ(system.particles[1]->velocity.z, 11);
}

TEST(EulerStep, MovesWithTheVelocityFromBeforeTheStep)
{
    ParticleSystem system(0.5);
    system.addParticle({0, 0, 0}, {1, 0, 0}, 1.0, -1, 0.0, 0.1);
    system.eulerStep();
    EXPECT_EQ(system.particles[0]->position.x, 0.5);
    EXPECT_EQ(system.particles[0]->velocity.x, 1.0);
    EXPECT_EQ(system.time, 0.5);
}

TEST(EulerStep, TwoStepsUnderGravity)
{
    ParticleSystem system(0.1);
    system.addParticle({0, 0, 0}, {0, 0, 0}, 1.0, -1, 0.0, 0.1);
    GravityForce gravity(&system);
    gravity.addParticle(system.particles[0]);
    system.addForce(&gravity);
    const Particle& p = *system.particles[0];

    system.eulerStep();
    // The position moves with the old velocity, which is still zero, while the velocity gains -9.8
    // * 0.1. Updating the velocity first would already give y = -0.098 here.
    EXPECT_EQ(p.position.y, 0.0);
    EXPECT_NEAR(p.velocity.y, -0.98, 1e-15);
    // The accumulator keeps the forces of the step's one evaluation.
    EXPECT_NEAR(p.force.y, -9.8, 1e-15);

    system.eulerStep();
    // Only now does the first step's velocity show in the position: 0 + -0.98 * 0.1.
    EXPECT_NEAR(p.position.y, -0.098, 1e-15);
    EXPECT_NEAR(p.velocity.y, -1.96, 1e-15);
    EXPECT_EQ(system.time, 0.1 + 0.1);
}

TEST(EulerStep, ZeroStepRecomputesForcesOnly)
{
    ParticleSystem system(0.0);
    system.addParticle({1, 2, 3}, {4, 5, 6}, 2.0, -1, 0.0, 0.1);
    GravityForce gravity(&system);
    gravity.addParticle(system.particles[0]);
    system.addForce(&gravity);
    system.eulerStep();
    const Particle& p = *system.particles[0];
    EXPECT_EQ(p.position.x, 1);
    EXPECT_EQ(p.velocity.z, 6);
    // A step of zero scales every change to nothing, yet the forces are still evaluated: 2 * -9.8
    // = -19.6.
    EXPECT_NEAR(p.force.y, -19.6, 1e-12);
    EXPECT_EQ(system.time, 0.0);
}

TEST(EulerStep, EmptySystemOnlyAdvancesTime)
{
    ParticleSystem system(0.25);
    system.eulerStep();
    system.eulerStep();
    EXPECT_EQ(system.time, 0.5);
}

TEST(EulerStep, DisabledForceHasNoEffect)
{
    ParticleSystem system(0.1);
    system.addParticle({0, 0, 0}, {0, 0, 0}, 1.0, -1, 0.0, 0.1);
    GravityForce gravity(&system);
    gravity.addParticle(system.particles[0]);
    gravity.enabled = false;
    system.addForce(&gravity);
    // Two steps are needed, because a force that slipped through would reach the velocity in the
    // first step but the position only in the second.
    system.eulerStep();
    system.eulerStep();
    EXPECT_EQ(system.particles[0]->position.lengthSquared(), 0.0);
    EXPECT_EQ(system.particles[0]->velocity.lengthSquared(), 0.0);
}

}  // namespace

namespace {

// Springs between far-apart particles, so each particle's step depends on
// forces summed from others, at several sizes.
struct ChainSystem {
    // Must stay the first member: both forces take its address while they are constructed, and it
    // is destroyed after them.
    ParticleSystem system{0.01};
    SpringForce spring{&system, 0.25, 0.6, 1.0};
    GravityForce gravity{&system};

    explicit ChainSystem(int count)
    {
        for (int i = 0; i < count; ++i) {
            system.addParticle({i * 0.9, (i % 7) * 0.1, (i % 3) * -0.2}, {0.01 * (i % 5), 0, 0}, 1.0 + (i % 4), -1, 0.0,
                               0.1);
            // Adding particles in system order makes the spring's own indices equal the system's,
            // which addPair below relies on.
            spring.addParticle(system.particles[i]);
            gravity.addParticle(system.particles[i]);
        }
        for (int i = 0; i + 1 < count; ++i) {
            spring.addPair(i, i + 1);
            // Adds long-range pairs, for example 200 with 2400 when count is 5000. Some pairs join
            // a particle to itself, such as (0, 0); coincident ends produce no force.
            spring.addPair(i, (i * 37) % count);
        }
        system.addForce(&spring);
        system.addForce(&gravity);
    }
};

TEST(EulerStep, EqualsTheStateVectorStepsDoneOneAfterAnother)
{
    for (int count : {1, 127, 128, 129, 300, 5000}) {
        SCOPED_TRACE(count);
        ChainSystem stepped(count);
        ChainSystem manual(count);
        std::vector<double> s(manual.system.stateLength());
        std::vector<double> d(manual.system.stateLength());
        for (int step = 0; step < 5; ++step) {
            stepped.system.eulerStep();
            // The derivative has to come from the state before the step, so it is computed before
            // setState overwrites the particles. Time is advanced by hand because these calls
            // leave it alone.
            manual.system.computeDerivative(d.data());
            manual.system.scaleVector(d.data());
            manual.system.getState(s.data());
            manual.system.addVectors(d.data(), s.data());
            manual.system.setState(s.data());
            manual.system.time = manual.system.time + manual.system.timeStep;
        }
        for (int i = 0; i < count; ++i) {
            const Particle& a = *stepped.system.particles[i];
            const Particle& b = *manual.system.particles[i];
            // Compared without tolerance: eulerStep has to sum forces in the same order as the
            // separate calls, since another order could round differently.
            ASSERT_EQ(a.position.x, b.position.x) << "particle " << i;
            ASSERT_EQ(a.position.y, b.position.y) << "particle " << i;
            ASSERT_EQ(a.position.z, b.position.z) << "particle " << i;
            ASSERT_EQ(a.velocity.x, b.velocity.x) << "particle " << i;
            ASSERT_EQ(a.velocity.y, b.velocity.y) << "particle " << i;
            ASSERT_EQ(a.velocity.z, b.velocity.z) << "particle " << i;
            ASSERT_EQ(a.force.y, b.force.y) << "particle " << i;
        }
        EXPECT_EQ(stepped.system.time, manual.system.time);
    }
}

}  // namespace

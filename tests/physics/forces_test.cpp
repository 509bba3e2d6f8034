/*
 * Checks each force law by placing a few particles, registering a force, and reading the
 * accumulators after clearForces and applyForces. Those two calls go together because applyForces
 * adds to what is already there. Time steps are zero and eulerStep is not called, so the particles
 * stay where the tests put them. The last test checks the plane collision, which changes
 * velocities directly rather than through the accumulators.
 */
#include <gtest/gtest.h>

#include "physics/drag_force.h"
#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"
#include "physics/uniform_force.h"

namespace {

void expectNearly(const Vector3& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
}

void addAt(ParticleSystem& system, Vector3 position, Vector3 velocity = {}, double mass = 1.0)
{
    system.addParticle(position, velocity, mass, -1, 0.0, 0.9);
}

TEST(Forces, ANewForceIsEnabledAndADisabledOneAddsNothing)
{
    ParticleSystem system(0.0);
    addAt(system, {}, {}, 2.0);
    GravityForce gravity(&system);
    EXPECT_TRUE(gravity.enabled);
    gravity.addParticle(system.particles[0]);
    system.addForce(&gravity);

    // Without clearing, the second evaluation below would still show the -19.6 left by the first.
    system.clearForces();
    system.applyForces();
    expectNearly(system.particles[0]->force, 0, -19.6, 0);

    gravity.enabled = false;
    system.clearForces();
    system.applyForces();
    expectNearly(system.particles[0]->force, 0, 0, 0);
}

TEST(Forces, GravityAndUniformScaleWithMass)
{
    ParticleSystem system(0.0);
    addAt(system, {}, {}, 1.0);
    addAt(system, {}, {}, 3.0);
    UniformForce push(&system, Vector3(1, 2, 0));
    GravityForce gravity(&system);
    for (Particle* p : system.particles) {
        push.addParticle(p);
    }
    // Gravity lists only the heavier particle. A force acts on its own list, not on everything in
    // the system.
    gravity.addParticle(system.particles[1]);
    system.addForce(&push);

    system.clearForces();
    system.applyForces();
    expectNearly(system.particles[0]->force, 1, 2, 0);
    // The given vector acts as an acceleration: mass 3 turns (1, 2, 0) into (3, 6, 0).
    expectNearly(system.particles[1]->force, 3, 6, 0);

    system.addForce(&gravity);
    system.clearForces();
    system.applyForces();
    expectNearly(system.particles[1]->force, 3, 6 - 3 * 9.8, 0);
}

// The sign of every term is checked: a compressed spring must push, a
// stretched one pull, and damping must oppose the rate of stretch.
TEST(Forces, DampedSpringLaw)
{
    struct Case {
        const char* what;
        Vector3 aPosition, aVelocity;
        double expectedOnA;  // x component of A's force; B gets the opposite
    };
    // B rests at the origin, so A's x is the spring's length. At 2 the stretch is 1 and the force
    // -0.6 * 1; separating at speed 1 adds -0.25 * 1, giving -0.85. At 0.5 the stretch is -0.5,
    // which gives +0.3.
    const Case cases[] = {
        {"stretched at rest pulls together", {2, 0, 0}, {0, 0, 0}, -0.6},
        {"stretched and separating pulls harder", {2, 0, 0}, {1, 0, 0}, -0.85},
        {"stretched and approaching pulls less", {2, 0, 0}, {-1, 0, 0}, -0.35},
        {"compressed at rest pushes apart", {0.5, 0, 0}, {0, 0, 0}, 0.3},
        {"at rest length and still: nothing", {1, 0, 0}, {0, 0, 0}, 0.0},
        {"sideways motion has no damping term", {1, 0, 0}, {0, 3, 0}, 0.0},
        {"coincident ends: no direction, no force", {0, 0, 0}, {1, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem system(0.0);
        addAt(system, c.aPosition, c.aVelocity);
        addAt(system, {0, 0, 0});
        // The numbers are the damping factor 0.25, the stiffness 0.6 and the rest length 1.0, in
        // that order.
        SpringForce spring(&system, 0.25, 0.6, 1.0);
        spring.addParticle(system.particles[0]);
        spring.addParticle(system.particles[1]);
        spring.addPair(0, 1);
        system.addForce(&spring);
        system.clearForces();
        system.applyForces();
        expectNearly(system.particles[0]->force, c.expectedOnA, 0, 0);
        expectNearly(system.particles[1]->force, -c.expectedOnA, 0, 0);
    }
}

TEST(Forces, SpringPairsIndexTheSpringsOwnListAndRepeatedPairsAddTwice)
{
    ParticleSystem system(0.0);
    addAt(system, {5, 5, 5});  // not in the spring
    addAt(system, {0, 0, 0});
    addAt(system, {0, 2, 0});
    SpringForce spring(&system, 0.25, 0.6, 1.0);
    // Added in reverse, so the spring's entry 0 is system particle 2 and its entry 1 is system
    // particle 1. Reading the pair as system indices would load the bystander, particle 0.
    spring.addParticle(system.particles[2]);
    spring.addParticle(system.particles[1]);
    spring.addPair(0, 1);
    spring.addPair(0, 1);
    system.addForce(&spring);
    system.clearForces();
    system.applyForces();
    expectNearly(system.particles[0]->force, 0, 0, 0);
    // The ends are 2 apart, so each pair pulls with 0.6 * (2 - 1); the pair entered twice gives
    // 1.2, downwards for the upper particle.
    expectNearly(system.particles[2]->force, 0, -1.2, 0);
    expectNearly(system.particles[1]->force, 0, 1.2, 0);
}

TEST(Forces, DragOpposesVelocity)
{
    ParticleSystem system(0.0);
    addAt(system, {}, {2, 0, -4});
    DragForce drag(&system, 0.5);
    drag.addParticle(system.particles[0]);
    system.addForce(&drag);
    system.clearForces();
    system.applyForces();
    // The force is the velocity times -0.5, component by component: (2, 0, -4) becomes (-1, 0, 2).
    expectNearly(system.particles[0]->force, -1, 0, 2);
}

TEST(Forces, ClearForcesZeroesEveryParticleEvenUnlisted)
{
    ParticleSystem system(0.0);
    addAt(system, {});
    // Written straight into the accumulator with no force registered, so clearing has to walk the
    // system's particles rather than the forces' lists.
    system.particles[0]->force = Vector3(7, 7, 7);
    system.clearForces();
    expectNearly(system.particles[0]->force, 0, 0, 0);
}

TEST(CollideWithPlane, RespondsOnlyWhenApproachingAndStrictlyCloser)
{
    struct Case {
        const char* what;
        Vector3 position, velocity;
        bool responds;
        Vector3 velocityAfter;
    };
    // The plane passes through the origin facing +y. A response reverses the normal velocity and
    // halves it, -2 becoming 1, and keeps the tangential part. Distance is signed: -3 lies below
    // the contact distance, so a particle behind the plane responds too.
    const Case cases[] = {
        {"approaching and close", {0, 0.5, 0}, {1, -2, 0}, true, {1, 1, 0}},
        {"exactly at the contact distance", {0, 0.9, 0}, {1, -2, 0}, false, {1, -2, 0}},
        {"farther than the contact distance", {0, 1.0, 0}, {1, -2, 0}, false, {1, -2, 0}},
        {"moving parallel to the plane", {0, 0.5, 0}, {1, 0, 0}, false, {1, 0, 0}},
        {"moving away", {0, 0.5, 0}, {1, 2, 0}, false, {1, 2, 0}},
        {"behind the plane, approaching", {0, -3, 0}, {0, -1, 0}, true, {0, 0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystem system(0.0);
        // The last argument, 0.9, is the contact distance the rows above are built around.
        system.addParticle(c.position, c.velocity, 1.0, -1, 0.0, 0.9);
        Particle* p = system.particles[0];
        EXPECT_EQ(system.collideWithPlane({0, 0, 0}, {0, 1, 0}, 0.5, p), c.responds);
        expectNearly(p->velocity, c.velocityAfter.x, c.velocityAfter.y, c.velocityAfter.z);
        // A response must not push the particle out of the plane; only its velocity may change.
        expectNearly(p->position, c.position.x, c.position.y, c.position.z);
    }
}

}  // namespace

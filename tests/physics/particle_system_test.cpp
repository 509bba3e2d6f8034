/*
 * Checks how the particle system stores its particles and what happens to them on removal. The
 * system lists pointers in the order of insertion with particleCount matching the list's size, and
 * forces keep lists of the same pointers. A removal therefore has to purge the pointer from the
 * registered forces too, and growth must not move a particle that others already point to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/gravity_force.h"
#include "physics/particle_system.h"

namespace {

TEST(ParticleSystem, StartsEmptyWithItsStep)
{
    ParticleSystem system(0.25);
    EXPECT_TRUE(system.particles.empty());
    EXPECT_TRUE(system.forces.empty());
    EXPECT_EQ(system.time, 0.0);
    EXPECT_EQ(system.timeStep, 0.25);
    EXPECT_EQ(system.particleCount, 0);
}

TEST(ParticleSystem, AddParticleStoresEveryArgumentInItsField)
{
    ParticleSystem system(0.0);
    system.addParticle({1, 2, 3}, {4, 5, 6}, 2.5, -1, 0.0, 0.9);
    ASSERT_EQ(system.particleCount, 1);
    const Particle& p = *system.particles[0];
    EXPECT_EQ(p.mass, 2.5);
    EXPECT_EQ(p.tag, -1);
    EXPECT_EQ(p.position.y, 2);
    EXPECT_EQ(p.velocity.z, 6);
    // The fifth argument is the spare value, the sixth the contact distance.
    EXPECT_EQ(p.spareValue, 0.0);
    EXPECT_EQ(p.contactDistance, 0.9);
    EXPECT_EQ(p.force.lengthSquared(), 0.0);
    EXPECT_EQ(p.spareVector.lengthSquared(), 0.0);
    EXPECT_FALSE(p.marker);
}

TEST(ParticleSystem, RemoveParticleKeepsOrderAndPurgesRepeatedEntriesFromForces)
{
    ParticleSystem system(0.0);
    for (int i = 0; i < 3; ++i) {
        // The x coordinate repeats the original index, so survivors can be told apart after the
        // list has shifted.
        system.addParticle({double(i), 0, 0}, {}, 1.0, i, 0.0, 0.1);
    }
    Particle* first = system.particles[0];
    Particle* second = system.particles[1];
    Particle* third = system.particles[2];
    GravityForce a(&system);
    // The repeats sit both next to each other and on either side of third, so purging a single
    // entry or a single run would leave some behind.
    a.addParticle(first);
    a.addParticle(first);
    a.addParticle(third);
    a.addParticle(first);
    GravityForce b(&system);
    b.addParticle(second);
    system.addForce(&a);
    system.addForce(&b);

    // The pointer first no longer stands for a live particle after this call and is not used
    // again. The survivors keep their addresses while their indices drop by one.
    system.removeParticle(0);

    EXPECT_EQ(system.particleCount, 2);
    ASSERT_EQ(system.particles.size(), 2u);
    EXPECT_EQ(system.particles[0], second);
    EXPECT_EQ(system.particles[1], third);
    ASSERT_EQ(a.particles.size(), 1u);
    EXPECT_EQ(a.particles[0], third);
    ASSERT_EQ(b.particles.size(), 1u);
    EXPECT_EQ(b.particles[0], second);

    // A particle added after a removal appends at the end like any other.
    system.addParticle({9, 0, 0}, {}, 1.0, 9, 0.0, 0.1);
    EXPECT_EQ(system.particles[2]->position.x, 9);
    EXPECT_EQ(system.particles[0]->position.x, 1);
    EXPECT_EQ(system.particles[1]->position.x, 2);
}

TEST(ParticleSystem, DeleteAllParticlesLeavesForcesAndClock)
{
    ParticleSystem system(0.1);
    system.addParticle({}, {}, 1.0, -1, 0.0, 0.1);
    system.addParticle({}, {}, 1.0, -1, 0.0, 0.1);
    GravityForce g(&system);
    system.addForce(&g);
    // A nonzero clock, so that a reset would show.
    system.time = 3.0;
    system.deleteAllParticles();
    EXPECT_EQ(system.particleCount, 0);
    EXPECT_TRUE(system.particles.empty());
    EXPECT_EQ(system.forces.size(), 1u);
    EXPECT_EQ(system.time, 3.0);
}

// Enough particles for storage blocks of every size, the largest ones on huge
// pages: each particle keeps its own place while others are added after it.
TEST(ParticleSystem, ManyParticlesKeepDistinctStableAddresses)
{
    constexpr int kCount = 140000;
    ParticleSystem system(0.0);
    system.addParticle({-1, 0, 0}, {}, 1.0, -1, 0.0, 0.1);
    // Taken before the growth; if adding moved particles, this pointer would no longer match
    // particles[0] afterwards.
    Particle* first = system.particles[0];
    for (int i = 1; i < kCount; ++i) {
        system.addParticle({double(i), 0, 0}, {}, 1.0, i, 0.0, 0.1);
    }
    EXPECT_EQ(system.particles[0], first);
    EXPECT_EQ(first->position.x, -1);
    for (int i = 1; i < kCount; ++i) {
        ASSERT_EQ(system.particles[i]->tag, i);
        ASSERT_EQ(system.particles[i]->position.x, i);
        ASSERT_EQ(system.particles[i]->force.lengthSquared(), 0.0);
    }
    // Sorting brings equal pointers together, so finding no equal neighbours means that all 140000
    // addresses differ. A copy is sorted to leave the system's order alone.
    std::vector<Particle*> sorted(system.particles);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    // A removed particle's storage is handed to the next one, fresh.
    Particle* removed = system.particles[70000];
    // Set so that a value left over in reused storage would show.
    removed->marker = true;
    system.removeParticle(70000);
    system.addParticle({5, 5, 5}, {}, 2.0, 7, 0.0, 0.1);
    // The reads through removed below rely on this match, which makes the address that of a live
    // particle again.
    EXPECT_EQ(system.particles.back(), removed);
    EXPECT_FALSE(removed->marker);
    EXPECT_EQ(removed->tag, 7);
}

}  // namespace

// Counts every heap allocation made in this binary, to show that an Euler
// step allocates nothing, the first one and the first after growth included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"

namespace {
// Constant-initialised, so it is ready before dynamic initialisers that may already allocate.
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here, while operator new must
    // return a non-null pointer for size 0.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from malloc has to go back through free, so the delete forms are replaced together with
// new.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(EulerStepAllocation, SteadyStepsAllocateNothing)
{
    ParticleSystem system(0.01);
    for (int i = 0; i < 20; ++i) {
        system.addParticle({double(i), 0, 0}, {0, 0, 0}, 1.0, -1, 0.0, 0.1);
    }
    GravityForce gravity(&system);
    SpringForce spring(&system, 0.25, 0.6, 1.0);
    for (Particle* p : system.particles) {
        gravity.addParticle(p);
        spring.addParticle(p);
    }
    for (int i = 0; i + 1 < 20; ++i) {
        spring.addPair(i, i + 1);
    }
    system.addForce(&gravity);
    system.addForce(&spring);

    // Read after all the setup and without a warm-up step, so the first step is covered too.
    const long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        system.eulerStep();
    }
    EXPECT_EQ(allocations.load() - before, 0);

    // Growing the system allocates in addParticle, never in the steps after it.
    system.addParticle({0, 5, 0}, {}, 1.0, -1, 0.0, 0.1);
    // Read after addParticle, which leaves its own allocations out of the difference.
    const long afterGrowth = allocations.load();
    for (int i = 0; i < 100; ++i) {
        system.eulerStep();
    }
    EXPECT_EQ(allocations.load() - afterGrowth, 0);
}

TEST(EulerStepAllocation, TheCounterSeesAllocations)
{
    // Guards the test above, which would also see a difference of 0 if the replaced operators were
    // not in use.
    const long before = allocations.load();
    auto* p = new ParticleSystem(0.0);
    delete p;
    EXPECT_GT(allocations.load(), before);
}

}  // namespace

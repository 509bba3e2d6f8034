// A seeded random system run for thousands of steps, its whole state folded
// into one hash and compared with the hash the engine gave when it was
// written. Any change to the engine's storage or loops must leave every bit of
// every result as it was; this is the test that says so.
//
// The expected hash holds for GCC on x86-64 Debian 12 with -ffp-contract=off
// (SSE2 doubles, no fused multiply-add), in optimised and in Debug/sanitizer
// builds alike. Another compiler, library or architecture may round sqrt or
// contract differently and would need its own figure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <unordered_map>
#include <vector>

#include "physics/drag_force.h"
#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"
#include "physics/uniform_force.h"
#include "tests/support/hash_mix.h"

namespace {

// mt19937_64's sequence is fixed by the standard; the conversion to doubles is
// ours, so no library's distribution decides the numbers.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
    Vector3 vector(double lo, double hi) { return {between(lo, hi), between(lo, hi), between(lo, hi)}; }

private:
    std::mt19937_64 engine_;
};

constexpr double kMasses[] = {0.5, 1.0, 2.0, 3.5};

struct Shape {
    int sprungParticles;  // joined by springs; never removed
    int freeParticles;    // only under gravity, push and drag; removed and re-added
    int springs;          // two-particle springs drawn (a draw joining a particle to itself is skipped)
    int steps;
    int removalEvery;    // steps between removals
    std::uint64_t hash;  // recorded from the engine as it was
};

void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.sprungParticles << " sprung particles, " << shape.springs << " springs, " << shape.steps << " steps";
}

struct RandomSystem {
    const Shape shape;
    ParticleSystem system{0.002};
    std::vector<std::unique_ptr<Force>> owned;
    GravityForce* gravity = nullptr;
    UniformForce* push = nullptr;
    DragForce* drag = nullptr;
    Random random{20240611};
    int stretched = 0;
    int compressed = 0;

    template <class F, class... Args>
    F* make(Args... args)
    {
        owned.push_back(std::make_unique<F>(&system, args...));
        return static_cast<F*>(owned.back().get());
    }

    void addRandomParticle()
    {
        // One draw per statement: the order of a call's arguments is unspecified.
        const Vector3 position = random.vector(-2.0, 2.0) + Vector3(0, 2.5, 0);
        const Vector3 velocity = random.vector(-1.0, 1.0);
        const double mass = kMasses[random.below(4)];
        const double spare = random.unit();
        const double contact = random.between(0.05, 0.3);
        system.addParticle(position, velocity, mass, system.particleCount, spare, contact);
    }

    // A spring whose rest length is its ends' distance scaled by 0.6..1.4, so
    // it starts stretched or compressed.
    SpringForce* randomSpring(Particle* a, Particle* b)
    {
        const double distance = (a->position - b->position).length();
        const double factor = random.between(0.6, 1.4);
        (factor < 1.0 ? stretched : compressed) += 1;
        const double damping = random.between(0.0, 0.5);
        const double stiffness = random.between(0.5, 6.0);
        return make<SpringForce>(damping, stiffness, distance * factor);
    }

    explicit RandomSystem(const Shape& s) : shape(s)
    {
        const int sprung = shape.sprungParticles;
        for (int i = 0; i < sprung + shape.freeParticles; ++i) {
            addRandomParticle();
        }
        std::vector<Particle*>& p = system.particles;

        Force* inert = make<Force>();  // the base kind adds nothing
        inert->addParticle(p[3]);
        system.addForce(inert);

        gravity = make<GravityForce>();
        push = make<UniformForce>(Vector3(0.4, 0.0, -0.3));
        drag = make<DragForce>(0.3);
        for (int i = 0; i < system.particleCount; ++i) {
            gravity->addParticle(p[i]);
            if (i % 3 == 0) push->addParticle(p[i]);
            if (i % 2 == 0) drag->addParticle(p[i]);
            if (i % 11 == 0) drag->addParticle(p[i]);  // listed twice: dragged twice
        }
        system.addForce(gravity);

        // Two-particle springs, the way the creature is built, with the push
        // and drag registered among them.
        for (int k = 0; k < shape.springs; ++k) {
            Particle* a = p[random.below(sprung)];
            Particle* b = p[random.below(sprung)];
            if (a == b) continue;
            SpringForce* spring = randomSpring(a, b);
            spring->addParticle(a);
            spring->addParticle(b);
            spring->addPair(0, 1);
            spring->enabled = k % 37 != 5;
            system.addForce(spring);
            if (k == 100) system.addForce(push);
            if (k == 200) system.addForce(drag);
        }

        // One spring over many pairs, with a repeated pair and one whose ends
        // coincide.
        SpringForce* web = randomSpring(p[0], p[sprung - 1]);
        for (int i = 0; i < 60; ++i) {
            web->addParticle(p[random.below(sprung)]);
        }
        for (int k = 0; k < 120; ++k) {
            const int first = random.below(60);
            web->addPair(first, random.below(60));
        }
        web->addPair(7, 8);
        web->addPair(7, 8);
        web->addPair(4, 4);
        system.addForce(web);
    }

    // Every particle field, the clock, and each force's list as positions in
    // the system (addresses differ from run to run, positions do not).
    void mixState(std::uint64_t& h) const
    {
        std::unordered_map<const Particle*, int> indexOf;
        for (int i = 0; i < system.particleCount; ++i) {
            indexOf.emplace(system.particles[i], i);
        }
        mix(h, system.time);
        mix(h, system.timeStep);
        mix(h, system.particleCount);
        for (const Particle* q : system.particles) {
            mix(h, q->mass);
            mix(h, q->tag);
            mix(h, q->position);
            mix(h, q->velocity);
            mix(h, q->force);
            mix(h, q->spareVector);
            mix(h, q->contactDistance);
            mix(h, q->spareValue);
            mix(h, q->marker);
        }
        for (const Force* f : system.forces) {
            mix(h, f->enabled);
            mix(h, f->particleCount);
            mix(h, f->particles.size());
            for (const Particle* q : f->particles) {
                const auto found = indexOf.find(q);
                mix(h, found == indexOf.end() ? -1 : found->second);
            }
        }
    }
};

bool allFinite(const ParticleSystem& system)
{
    for (const Particle* p : system.particles) {
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(p->position[c]) || !std::isfinite(p->velocity[c]) || !std::isfinite(p->force[c])) {
                return false;
            }
        }
    }
    return true;
}

// The small system runs long; the large one has lists long enough for the
// step's look-ahead loops and particles in several storage blocks.
const Shape kShapes[] = {
    {200, 40, 300, 3000, 150, 0x67ba27049b959b39ull},
    {4500, 300, 6000, 300, 30, 0x66f01d584289dcd2ull},
};

class Determinism : public ::testing::TestWithParam<Shape> {};

TEST_P(Determinism, SeededRandomSystemMatchesTheRecordedHash)
{
    const Shape& shape = GetParam();
    const int sprung = shape.sprungParticles;
    RandomSystem r(shape);
    ASSERT_GT(r.stretched, 0);
    ASSERT_GT(r.compressed, 0);
    ParticleSystem& system = r.system;
    const Vector3 floorPoint(0, 0, 0), floorNormal(0, 1, 0);
    const Vector3 wallPoint(-3, 0, 0), wallNormal = Vector3(1, 0.2, 0).normalized();

    std::uint64_t h = kHashStart;
    int collisions = 0;
    int removals = 0;
    for (int step = 0; step < shape.steps; ++step) {
        system.timeStep = r.random.between(0.001, 0.004);
        system.eulerStep();
        for (Particle* p : system.particles) {
            collisions += system.collideWithPlane(floorPoint, floorNormal, 0.6, p) ? 1 : 0;
            collisions += system.collideWithPlane(wallPoint, wallNormal, 0.9, p) ? 1 : 0;
        }
        // Remove a free particle now and then (it leaves every force's list),
        // and add a fresh one in its storage under gravity.
        const int half = shape.removalEvery / 2;
        if (step % shape.removalEvery == half && system.particleCount > sprung) {
            system.removeParticle(sprung + r.random.below(system.particleCount - sprung));
            ++removals;
            if (step % (2 * shape.removalEvery) == half) {
                r.addRandomParticle();
                r.gravity->addParticle(system.particles.back());
            }
        }
        if (step % 250 == 249) {
            r.mixState(h);
        }
    }
    r.mixState(h);
    mix(h, collisions);

    ASSERT_TRUE(allFinite(system));
    EXPECT_GT(collisions, 100);
    EXPECT_EQ(removals, shape.steps / shape.removalEvery);
    EXPECT_LT(system.particleCount, sprung + shape.freeParticles);
    EXPECT_EQ(h, shape.hash) << std::hex << "hash 0x" << h;
}

INSTANTIATE_TEST_SUITE_P(Shapes, Determinism, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return info.param.sprungParticles < 1000 ? "Small" : "Large";
                         });

}  // namespace

// The Euler step's cost per particle: on a creature-sized system and on cubic
// spring lattices, each lattice form reported against a flat-array baseline
// measured in the same run (absolute times drift; ratios are what we track).

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "lattice.h"
#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"

namespace {

// Side lengths giving about 10^3, 10^4, 10^5 and 10^6 particles.
constexpr int kSides[] = {10, 22, 46, 100};

// Runs one untimed step, then times whole steps until the budget is used up and returns their
// mean. The check comes after each step, so at least one is timed and the divisor is never zero; a
// slow step can overrun the budget.
double secondsPerStep(const std::function<void()>& step, double budgetSeconds)
{
    using Clock = std::chrono::steady_clock;
    step();  // warm the caches the way the measured loop found them
    int steps = 0;
    const auto start = Clock::now();
    double elapsed = 0.0;
    do {
        step();
        ++steps;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < budgetSeconds);
    return elapsed / steps;
}

// Baseline time per particle-step, measured once per lattice side.
double baselineNsPerParticleStep(int n)
{
    // Kept across calls, so the benchmarks that share a side are divided by the same baseline
    // figure and its one-second measurement runs once per side.
    static std::map<int, double> measured;
    auto found = measured.find(n);
    if (found != measured.end()) {
        return found->second;
    }
    FlatLattice flat(n);
    const double seconds = secondsPerStep([&] { flat.step(kLatticeStep); }, 1.0);
    // Using the checksum gives the steps a visible result, so the optimizer cannot discard them.
    benchmark::DoNotOptimize(flat.checksum());
    const double ns = seconds * 1e9 / static_cast<double>(flat.particleCount());
    measured.emplace(n, ns);
    return ns;
}

void reportPerParticle(benchmark::State& state, double particles)
{
    // Rate divides the total by the elapsed time and invert flips it, giving seconds per
    // particle-step: 1000 particles over 500 iterations in 0.01 s is 5e7 per second, shown as 20
    // ns.
    state.counters["per_particle_step"] = benchmark::Counter(particles * static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["particles"] = particles;
}

void reportRatio(benchmark::State& state, int n, double ownNsPerParticleStep)
{
    // May itself run for over a second, so callers must come here only after their timed loop.
    const double baseline = baselineNsPerParticleStep(n);
    state.counters["baseline_ns"] = baseline;
    state.counters["ratio_to_baseline"] = ownNsPerParticleStep / baseline;
}

void BM_CreatureSizedStep(benchmark::State& state)
{
    ParticleSystem system(0.001);
    for (int i = 0; i < 20; ++i) {
        system.addParticle(latticePosition(3, i), {}, 1.0, -1, 0.0, 0.9);
    }
    // Owns the springs while the system is handed raw pointers, so it has to outlive the stepping
    // loop.
    std::vector<std::unique_ptr<SpringForce>> springs;
    for (int k = 0; k < 66; ++k) {
        const int a = k % 20;
        // Integer division makes the offset from a grow by 3 every 20 springs: 1, 4, 7, then 10.
        // For k = 45, a is 5 and b is 12. No offset reaches 20, so a spring never joins a particle
        // to itself.
        const int b = (a + 1 + k / 20 * 3) % 20;
        auto spring = std::make_unique<SpringForce>(&system, 0.25, 0.6, 1.0);
        spring->addParticle(system.particles[a]);
        spring->addParticle(system.particles[b]);
        spring->addPair(0, 1);
        system.addForce(spring.get());
        springs.push_back(std::move(spring));
    }
    GravityForce gravity(&system);
    for (Particle* p : system.particles) {
        gravity.addParticle(p);
    }
    system.addForce(&gravity);
    for (auto _ : state) {
        system.eulerStep();
        benchmark::ClobberMemory();
    }
    reportPerParticle(state, 20);
}
BENCHMARK(BM_CreatureSizedStep);

template <EngineLattice (*Build)(int)>
void BM_LatticeStep(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    EngineLattice lattice = Build(n);
    ParticleSystem& system = *lattice.system;
    system.eulerStep();
    using Clock = std::chrono::steady_clock;
    // Timed by hand on the same clock as the baseline, because the ratio is worked out before the
    // function returns.
    const auto start = Clock::now();
    for (auto _ : state) {
        system.eulerStep();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double particles = static_cast<double>(system.particleCount);
    reportPerParticle(state, particles);
    // With 1000 particles and 10000 iterations in 0.5 s this passes 50 ns; against a baseline of
    // 25 ns the ratio is 2.
    reportRatio(state, n, seconds * 1e9 / (particles * static_cast<double>(state.iterations())));
}

void BM_LatticeBaseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    FlatLattice flat(n);
    flat.step(kLatticeStep);
    for (auto _ : state) {
        flat.step(kLatticeStep);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(flat.checksum());
    reportPerParticle(state, static_cast<double>(flat.particleCount()));
}

void sides(benchmark::internal::Benchmark* b)
{
    for (int n : kSides) {
        b->Arg(n);
    }
    b->Unit(benchmark::kMillisecond);
}

// Reported for comparison only; the ratios use the separate measurement in
// baselineNsPerParticleStep.
BENCHMARK(BM_LatticeBaseline)->Apply(sides);
BENCHMARK_TEMPLATE(BM_LatticeStep, buildOneManyPairSpring)->Name("BM_LatticeStep_ManyPairSpring")->Apply(sides);
BENCHMARK_TEMPLATE(BM_LatticeStep, buildOneForcePerSpring)->Name("BM_LatticeStep_ForcePerSpring")->Apply(sides);

}  // namespace

BENCHMARK_MAIN();

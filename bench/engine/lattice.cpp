/*
 * Generates the particles and edges of a cubic mesh and loads them into two engine-backed layouts
 * and one flat-array layout. Particle index i ties everything together: edges store such indices,
 * positions and velocities are computed from them, and all three builders add particles in
 * ascending i, so an edge means the same pair everywhere. The flat layout also carries its own
 * integrator, whose force arrays must be zero whenever a step begins.
 */
#include "lattice.h"

#include <cmath>

std::vector<LatticeEdge> latticeEdges(int n)
{
    std::vector<LatticeEdge> edges;
    // Each of the three directions has n * n * (n - 1) edges, so n = 2 reserves 12.
    edges.reserve(static_cast<std::size_t>(3) * n * n * (n - 1));
    auto index = [n](int x, int y, int z) { return (z * n + y) * n + x; };
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Linking only towards higher coordinates lists each edge once, with a below b.
                if (x + 1 < n) edges.push_back({index(x, y, z), index(x + 1, y, z)});
                if (y + 1 < n) edges.push_back({index(x, y, z), index(x, y + 1, z)});
                if (z + 1 < n) edges.push_back({index(x, y, z), index(x, y, z + 1)});
            }
        }
    }
    return edges;
}

namespace {
// A small hash so every particle starts slightly off its lattice site and the
// springs carry real forces from the first step.
double jitter(int i, int salt)
{
    unsigned h = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The remainder 0..2000 maps to -1..1 and is then scaled, so the result lies within
    // -0.05..0.05.
    return (static_cast<double>(h % 2001u) / 1000.0 - 1.0) * 0.05;
}
}  // namespace

Vector3 latticePosition(int n, int i)
{
    // Inverts the index formula of latticeEdges: for n = 3, i = 14 gives x = 2, y = 1, z = 1, and
    // (1 * 3 + 1) * 3 + 2 = 14.
    const int x = i % n;
    const int y = (i / n) % n;
    const int z = i / (n * n);
    return {x + jitter(i, 1), y + jitter(i, 2), z + jitter(i, 3)};
}

Vector3 latticeVelocity(int i) { return {jitter(i, 4), jitter(i, 5), jitter(i, 6)}; }

namespace {
std::unique_ptr<ParticleSystem> latticeParticles(int n)
{
    auto system = std::make_unique<ParticleSystem>(kLatticeStep);
    const int count = n * n * n;
    for (int i = 0; i < count; ++i) {
        system->addParticle(latticePosition(n, i), latticeVelocity(i), 1.0, -1, 0.0, 0.1);
    }
    return system;
}
}  // namespace

EngineLattice buildOneForcePerSpring(int n)
{
    EngineLattice lattice;
    lattice.system = latticeParticles(n);
    ParticleSystem& system = *lattice.system;
    for (const LatticeEdge& e : latticeEdges(n)) {
        auto spring = std::make_unique<SpringForce>(&system, kLatticeDamping, kLatticeStiffness, kLatticeRestLength);
        spring->addParticle(system.particles[e.a]);
        spring->addParticle(system.particles[e.b]);
        // These indices count within this spring's own two particles, not within the lattice.
        spring->addPair(0, 1);
        // Register the raw pointer before the move below empties the local one; lattice.springs
        // keeps ownership.
        system.addForce(spring.get());
        lattice.springs.push_back(std::move(spring));
    }
    return lattice;
}

EngineLattice buildOneManyPairSpring(int n)
{
    EngineLattice lattice;
    lattice.system = latticeParticles(n);
    ParticleSystem& system = *lattice.system;
    auto spring = std::make_unique<SpringForce>(&system, kLatticeDamping, kLatticeStiffness, kLatticeRestLength);
    // Adding every particle in system order makes the spring's local indices equal the lattice
    // indices, so edges can be passed to addPair unchanged.
    for (Particle* p : system.particles) {
        spring->addParticle(p);
    }
    for (const LatticeEdge& e : latticeEdges(n)) {
        spring->addPair(e.a, e.b);
    }
    system.addForce(spring.get());
    lattice.springs.push_back(std::move(spring));
    return lattice;
}

FlatLattice::FlatLattice(int n)
{
    const int count = n * n * n;
    for (int i = 0; i < count; ++i) {
        const Vector3 p = latticePosition(n, i);
        const Vector3 v = latticeVelocity(i);
        px_.push_back(p.x);
        py_.push_back(p.y);
        pz_.push_back(p.z);
        vx_.push_back(v.x);
        vy_.push_back(v.y);
        vz_.push_back(v.z);
        inverseMass_.push_back(1.0);
    }
    fx_.assign(px_.size(), 0.0);
    fy_.assign(px_.size(), 0.0);
    fz_.assign(px_.size(), 0.0);
    for (const LatticeEdge& e : latticeEdges(n)) {
        a_.push_back(e.a);
        b_.push_back(e.b);
    }
}

void FlatLattice::step(double dt)
{
    const std::size_t springs = a_.size();
    for (std::size_t k = 0; k < springs; ++k) {
        const int a = a_[k];
        const int b = b_[k];
        const double dx = px_[a] - px_[b], dy = py_[a] - py_[b], dz = pz_[a] - pz_[b];
        const double wx = vx_[a] - vx_[b], wy = vy_[a] - vy_[b], wz = vz_[a] - vz_[b];
        const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Coincident ends have no direction, and dividing by zero would spread NaN through both
        // particles.
        if (len == 0.0) {
            continue;
        }
        // Positive s pulls the ends together. With a at x = 0, b at x = 1.1 and both at rest, s =
        // 0.1 * 0.6 = 0.06 and dx / len = -1, so a gains +0.06 towards b and b gains -0.06.
        const double s = ((wx * dx + wy * dy + wz * dz) / len) * kLatticeDamping +
                         (len - kLatticeRestLength) * kLatticeStiffness;
        const double fx = s * (dx / len), fy = s * (dy / len), fz = s * (dz / len);
        fx_[a] -= fx;
        fy_[a] -= fy;
        fz_[a] -= fz;
        fx_[b] += fx;
        fy_[b] += fy;
        fz_[b] += fz;
    }
    const std::size_t particles = px_.size();
    for (std::size_t i = 0; i < particles; ++i) {
        // Positions advance with the old velocity, so they must be updated before it; swapping the
        // two would change the integration method.
        px_[i] += dt * vx_[i];
        py_[i] += dt * vy_[i];
        pz_[i] += dt * vz_[i];
        vx_[i] += dt * fx_[i] * inverseMass_[i];
        vy_[i] += dt * fy_[i] * inverseMass_[i];
        vz_[i] += dt * fz_[i] * inverseMass_[i];
        // The spring loop only accumulates, so leftovers would count again in the next step.
        fx_[i] = 0.0;
        fy_[i] = 0.0;
        fz_[i] = 0.0;
    }
}

double FlatLattice::checksum() const
{
    double sum = 0.0;
    for (std::size_t i = 0; i < px_.size(); ++i) {
        sum += px_[i] + py_[i] + pz_[i];
    }
    return sum;
}

#pragma once
// A cubic spring lattice, side n: n^3 particles one unit apart, a spring along
// every lattice edge. Built three ways over the same numbers: one two-particle
// SpringForce per spring (as the creature is built), one SpringForce holding
// every pair (as the engine allows), and flat arrays for the baseline.

#include <cstddef>
#include <memory>
#include <vector>

#include "physics/particle_system.h"
#include "physics/spring_force.h"

constexpr double kLatticeDamping = 0.25;
constexpr double kLatticeStiffness = 0.6;
constexpr double kLatticeRestLength = 1.0;
constexpr double kLatticeStep = 0.001;

struct LatticeEdge {
    int a;
    int b;
};

// Edge list of the side-n lattice, in x, y, z order per particle.
std::vector<LatticeEdge> latticeEdges(int n);

// Deterministically jittered starting position and velocity of particle i.
Vector3 latticePosition(int n, int i);
Vector3 latticeVelocity(int i);

struct EngineLattice {
    std::unique_ptr<ParticleSystem> system;
    std::vector<std::unique_ptr<SpringForce>> springs;
};

EngineLattice buildOneForcePerSpring(int n);
EngineLattice buildOneManyPairSpring(int n);

// The same explicit Euler step over structure-of-arrays storage: one loop over
// the springs, one over the particles.
class FlatLattice {
public:
    explicit FlatLattice(int n);
    void step(double dt);
    std::size_t particleCount() const { return px_.size(); }
    double checksum() const;

private:
    std::vector<double> px_, py_, pz_, vx_, vy_, vz_, fx_, fy_, fz_, inverseMass_;
    std::vector<int> a_, b_;
};

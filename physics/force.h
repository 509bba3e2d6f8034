#pragma once
// Force: base of every force kind. A force keeps its own ordered list of the
// particles it acts on (not owned; the same particle may appear twice) and adds
// its contribution to their `force` accumulators in apply().

#include "small_list.h"

struct Particle;
class ParticleSystem;

// A spring usually acts on its two ends: up to two particles are kept inside
// the force itself, a longer list on the heap.
using ParticleList = SmallList<Particle*, 2>;

class Force {
public:
    explicit Force(ParticleSystem* system);
    virtual ~Force() = default;

    Force(const Force&) = delete;
    Force& operator=(const Force&) = delete;

    // Appends without a duplicate check.
    void addParticle(Particle* particle);

    // Adds this force's contribution into the particles' accumulators.
    // The base force adds nothing.
    virtual void apply();

    ParticleList particles;
    ParticleSystem* system;  // stored, read by no force
    int particleCount = 0;   // incremented by addParticle, read by nothing
    bool enabled = true;     // applyForces skips a disabled force
};

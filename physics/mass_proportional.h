#pragma once
// The law shared by gravity and the uniform push, kept in one place.
#include "force.h"
#include "particle.h"

// For each particle in order: p.force += p.mass * a, component by component.
inline void addMassProportional(const ParticleList& particles, const Vector3& a)
{
    for (Particle* p : particles) {
        p->force.x += p->mass * a.x;
        p->force.y += p->mass * a.y;
        p->force.z += p->mass * a.z;
    }
}

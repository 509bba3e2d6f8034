#pragma once
// The law shared by gravity and the uniform push, kept in one place.
#include <vector>

#include "particle.h"

// For each particle in order: p.force += p.mass * a, component by component.
inline void addMassProportional(const std::vector<Particle*>& particles, const Vector3& a)
{
    for (Particle* p : particles) {
        p->force.x += p->mass * a.x;
        p->force.y += p->mass * a.y;
        p->force.z += p->mass * a.z;
    }
}

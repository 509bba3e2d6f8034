#pragma once
#include "force.h"
#include "vector3.h"

// A push of one acceleration for every listed particle:
// p.force += p.mass * acceleration. Clients may reassign or flip the
// acceleration between steps.
class UniformForce : public Force {
public:
    UniformForce(ParticleSystem* system, Vector3 acceleration);
    void apply() override;

    Vector3 acceleration;
};

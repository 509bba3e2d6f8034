#pragma once
#include "force.h"
#include "vector3.h"

// Constant acceleration on every listed particle: p.force += p.mass * gravity.
class GravityForce : public Force {
public:
    explicit GravityForce(ParticleSystem* system);
    void apply() override;

    Vector3 gravity{0.0, -9.8, 0.0};
};

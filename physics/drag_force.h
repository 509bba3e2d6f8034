#pragma once
#include "force.h"

// Viscous drag on every listed particle: p.force -= coefficient * p.velocity.
class DragForce : public Force {
public:
    DragForce(ParticleSystem* system, double coefficient);
    void apply() override;

    double coefficient;
};

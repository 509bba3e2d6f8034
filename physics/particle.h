#pragma once
// Particle: one point mass. Plain data; clients read and write the fields
// between steps. Created only by ParticleSystem::addParticle.

#include "vector3.h"

struct Particle {
    double mass = 0.0;  // divides the accumulated force in the derivative
    int tag = 0;        // stored for clients, never read by the engine
    Vector3 position;
    Vector3 velocity;
    Vector3 force;                 // accumulator: cleared and refilled at each derivative evaluation
    Vector3 spareVector;           // stays zero
    double contactDistance = 0.0;  // plane distance below which collideWithPlane acts
    double spareValue = 0.0;       // stored for clients, never read by the engine
    bool marker = false;           // a client's one-shot flag; the engine never touches it
};

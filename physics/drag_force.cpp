/*
 * Adds velocity-proportional drag to the force accumulators; a particle listed twice is slowed
 * twice.
 */
#include "drag_force.h"

#include "particle.h"

DragForce::DragForce(ParticleSystem* system_, double coefficient_) : Force(system_), coefficient(coefficient_) {}

void DragForce::apply()
{
    for (Particle* p : particles) {
        p->force -= coefficient * p->velocity;
    }
}

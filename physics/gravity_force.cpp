/*
 * Scales gravity by mass, so listed particles accelerate alike whatever they weigh.
 */
#include "gravity_force.h"

#include "mass_proportional.h"

GravityForce::GravityForce(ParticleSystem* system_) : Force(system_) {}

void GravityForce::apply() { addMassProportional(particles, gravity); }

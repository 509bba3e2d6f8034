/*
 * Pushes the listed particles in proportion to mass, reading acceleration afresh on each apply.
 */
#include "uniform_force.h"

#include "mass_proportional.h"

UniformForce::UniformForce(ParticleSystem* system_, Vector3 acceleration_) : Force(system_), acceleration(acceleration_)
{}

void UniformForce::apply() { addMassProportional(particles, acceleration); }

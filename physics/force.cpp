/*
 * Keeps the ordered particle list that derived forces walk in apply().
 */
#include "force.h"

Force::Force(ParticleSystem* system_) : system(system_) {}

void Force::addParticle(Particle* particle)
{
    particles.push_back(particle);
    ++particleCount;
}

void Force::apply() {}

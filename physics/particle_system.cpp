#include "particle_system.h"

#include <algorithm>
#include <cassert>

#include "force.h"

ParticleSystem::ParticleSystem(double timeStep_) : timeStep(timeStep_) {}

ParticleSystem::~ParticleSystem() = default;

Particle* ParticleSystem::allocateParticle()
{
    if (!freeParticles_.empty()) {
        Particle* p = freeParticles_.back();
        freeParticles_.pop_back();
        *p = Particle{};
        return p;
    }
    if (usedInLastBlock_ == kBlockSize) {
        blocks_.push_back(std::make_unique<Particle[]>(kBlockSize));
        usedInLastBlock_ = 0;
    }
    return &blocks_.back()[usedInLastBlock_++];
}

void ParticleSystem::releaseParticle(Particle* p) { freeParticles_.push_back(p); }

void ParticleSystem::addParticle(Vector3 position, Vector3 velocity, double mass, int tag, double spareValue,
                                 double contactDistance)
{
    Particle* p = allocateParticle();
    p->mass = mass;
    p->tag = tag;
    p->position = position;
    p->velocity = velocity;
    p->contactDistance = contactDistance;
    p->spareValue = spareValue;
    p->marker = false;
    particles.push_back(p);
    ++particleCount;
}

void ParticleSystem::addForce(Force* force) { forces.push_back(force); }

void ParticleSystem::removeParticle(int index)
{
    assert(index >= 0 && index < particleCount && "removeParticle: index out of range");
    Particle* p = particles[index];
    for (Force* f : forces) {
        f->particles.erase(std::remove(f->particles.begin(), f->particles.end(), p), f->particles.end());
    }
    releaseParticle(p);
    particles.erase(particles.begin() + index);
    --particleCount;
}

void ParticleSystem::deleteAllParticles()
{
    for (Particle* p : particles) {
        releaseParticle(p);
    }
    particles.clear();
    particleCount = 0;
}

void ParticleSystem::clearForces()
{
    for (Particle* p : particles) {
        p->force = Vector3();
    }
}

void ParticleSystem::applyForces()
{
    for (Force* f : forces) {
        if (f->enabled) {
            f->apply();
        }
    }
}

// With n the (unit) plane normal and v the velocity:
//   vn = (n . v) n,  vt = v - vn,  v' = vt - restitution * vn
bool ParticleSystem::collideWithPlane(Vector3 planePoint, Vector3 planeNormal, double restitution, Particle* particle)
{
    const Vector3 d = particle->position - planePoint;
    const double approach = dot(planeNormal, particle->velocity);
    if (!(approach < 0.0)) {
        return false;
    }
    if (!(dot(d, planeNormal) < particle->contactDistance)) {
        return false;
    }
    const Vector3 vn = approach * planeNormal;
    const Vector3 vt = particle->velocity - vn;
    particle->velocity = vt - restitution * vn;
    return true;
}

int ParticleSystem::stateLength() const { return particleCount * 6; }

void ParticleSystem::getStateRange(double* out, int begin, int end) const
{
    for (int i = begin; i < end; ++i) {
        const Particle& p = *particles[i];
        double* s = out + 6 * i;
        s[0] = p.position.x;
        s[1] = p.position.y;
        s[2] = p.position.z;
        s[3] = p.velocity.x;
        s[4] = p.velocity.y;
        s[5] = p.velocity.z;
    }
}

void ParticleSystem::setStateRange(const double* in, int begin, int end)
{
    for (int i = begin; i < end; ++i) {
        Particle& p = *particles[i];
        const double* s = in + 6 * i;
        p.position = Vector3(s[0], s[1], s[2]);
        p.velocity = Vector3(s[3], s[4], s[5]);
    }
}

void ParticleSystem::writeDerivativeRange(double* out, int begin, int end) const
{
    for (int i = begin; i < end; ++i) {
        const Particle& p = *particles[i];
        assert(p.mass != 0.0 && "computeDerivative: a particle has zero mass");
        double* d = out + 6 * i;
        d[0] = p.velocity.x;
        d[1] = p.velocity.y;
        d[2] = p.velocity.z;
        d[3] = p.force.x / p.mass;
        d[4] = p.force.y / p.mass;
        d[5] = p.force.z / p.mass;
    }
}

void ParticleSystem::scaleRange(double* v, int begin, int end) const
{
    for (int k = 6 * begin; k < 6 * end; ++k) {
        v[k] *= timeStep;
    }
}

void ParticleSystem::addRange(const double* a, double* b, int begin, int end) const
{
    for (int k = 6 * begin; k < 6 * end; ++k) {
        b[k] = b[k] + a[k];
    }
}

void ParticleSystem::getState(double* out) const { getStateRange(out, 0, particleCount); }

void ParticleSystem::setState(const double* in) { setStateRange(in, 0, particleCount); }

void ParticleSystem::computeDerivative(double* out)
{
    clearForces();
    applyForces();
    writeDerivativeRange(out, 0, particleCount);
}

void ParticleSystem::scaleVector(double* v) const { scaleRange(v, 0, particleCount); }

void ParticleSystem::addVectors(const double* a, double* b) const { addRange(a, b, 0, particleCount); }

// Forward Euler: forces are evaluated once, at the start of the step, and the
// position moves with the velocity from before the step:
//   position' = position + timeStep * velocity
//   velocity' = velocity + timeStep * force / mass
//
// The steps are computeDerivative(D), scaleVector(D), getState(S),
// addVectors(D, S), setState(S). Every one after the force evaluation works
// element by element, so they run block by block of particles: the same
// operations on the same numbers in the same order per element, while a block
// of particles and of S and D is still in cache. A large system is then not
// walked five times over.
void ParticleSystem::eulerStep()
{
    const std::size_t n = static_cast<std::size_t>(stateLength());
    // resize() only allocates when the system has grown past any earlier step.
    stateScratch_.resize(n);
    derivativeScratch_.resize(n);
    double* s = stateScratch_.data();
    double* d = derivativeScratch_.data();

    clearForces();
    applyForces();
    constexpr int kParticlesPerBlock = 128;
    for (int begin = 0; begin < particleCount; begin += kParticlesPerBlock) {
        const int end = begin + kParticlesPerBlock < particleCount ? begin + kParticlesPerBlock : particleCount;
        writeDerivativeRange(d, begin, end);
        scaleRange(d, begin, end);
        getStateRange(s, begin, end);
        addRange(d, s, begin, end);
        setStateRange(s, begin, end);
    }
    time = time + timeStep;
}

#include "particle_system.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <type_traits>

#include "bulk_memory.h"
#include "force.h"

namespace {

// The step's loops reach forces and particles through lists of pointers. In
// a system far larger than the caches the processor's own prefetching loses
// the thread at every page, so a loop over a long list asks for the object it
// will need some way ahead. Forces are objects the client allocated, a cache
// line or two each; particles are denser, so a shorter lead serves them. The
// distances were measured on million-particle lattices; lists shorter than
// kLookAheadFrom fit the caches and take the plain loop. None of this changes
// any result.
constexpr std::size_t kLookAheadFrom = 4096;
constexpr std::size_t kForcesAhead = 48;
constexpr std::size_t kParticlesAhead = 32;

// visit(i) for every i below n in order; on a long list, fetchAhead(i + ahead)
// before visit(i) while such an index exists.
template <class FetchAhead, class Visit>
void forEachLookingAhead(std::size_t n, std::size_t ahead, FetchAhead fetchAhead, Visit visit)
{
    std::size_t i = 0;
    if (n >= kLookAheadFrom) {
        for (; i + ahead < n; ++i) {
            fetchAhead(i + ahead);
            visit(i);
        }
    }
    for (; i < n; ++i) {
        visit(i);
    }
}

// Hints to start loading the cache line holding `address`.
inline void prefetchForReading(const void* address) { __builtin_prefetch(address, 0); }
inline void prefetchForWriting(const void* address) { __builtin_prefetch(address, 1); }

}  // namespace

// Storage blocks are raw memory: particles are constructed in place and the
// blocks released without running destructors.
static_assert(std::is_trivially_destructible<Particle>::value, "particles are released with their block");

ParticleSystem::ParticleSystem(double timeStep_) : timeStep(timeStep_) {}

ParticleSystem::~ParticleSystem()
{
    for (const StorageBlock& block : blocks_) {
        releaseBulk(block.first, sizeof(Particle) * static_cast<std::size_t>(block.capacity));
    }
}

Particle* ParticleSystem::allocateParticle()
{
    if (!freeParticles_.empty()) {
        Particle* p = freeParticles_.back();
        freeParticles_.pop_back();
        *p = Particle{};
        return p;
    }
    if (blocks_.empty() || usedInLastBlock_ == blocks_.back().capacity) {
        const int capacity = blocks_.empty() ? kFirstStorageBlockParticles
                                             : std::min(2 * blocks_.back().capacity, kLargestStorageBlockParticles);
        void* memory = allocateBulk(sizeof(Particle) * static_cast<std::size_t>(capacity));
        blocks_.push_back({static_cast<Particle*>(memory), capacity});
        usedInLastBlock_ = 0;
    }
    return new (blocks_.back().first + usedInLastBlock_++) Particle{};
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
    forEachLookingAhead(
        particles.size(), kParticlesAhead, [this](std::size_t i) { prefetchForWriting(&particles[i]->force); },
        [this](std::size_t i) { particles[i]->force = Vector3(); });
}

void ParticleSystem::applyForces()
{
    forEachLookingAhead(
        forces.size(), kForcesAhead,
        [this](std::size_t i) {
            // The flag and the fields a force reads span its first two lines.
            const char* force = reinterpret_cast<const char*>(forces[i]);
            prefetchForReading(force);
            prefetchForReading(force + 64);
        },
        [this](std::size_t i) {
            Force* f = forces[i];
            if (f->enabled) {
                f->apply();
            }
        });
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

void ParticleSystem::getState(double* out) const
{
    for (int i = 0; i < particleCount; ++i) {
        const Particle& p = *particles[i];
        double* s = out + static_cast<std::ptrdiff_t>(6) * i;
        s[0] = p.position.x;
        s[1] = p.position.y;
        s[2] = p.position.z;
        s[3] = p.velocity.x;
        s[4] = p.velocity.y;
        s[5] = p.velocity.z;
    }
}

void ParticleSystem::setState(const double* in)
{
    for (int i = 0; i < particleCount; ++i) {
        Particle& p = *particles[i];
        const double* s = in + static_cast<std::ptrdiff_t>(6) * i;
        p.position = Vector3(s[0], s[1], s[2]);
        p.velocity = Vector3(s[3], s[4], s[5]);
    }
}

void ParticleSystem::computeDerivative(double* out)
{
    clearForces();
    applyForces();
    for (int i = 0; i < particleCount; ++i) {
        const Particle& p = *particles[i];
        assert(p.mass != 0.0 && "computeDerivative: a particle has zero mass");
        double* d = out + static_cast<std::ptrdiff_t>(6) * i;
        d[0] = p.velocity.x;
        d[1] = p.velocity.y;
        d[2] = p.velocity.z;
        d[3] = p.force.x / p.mass;
        d[4] = p.force.y / p.mass;
        d[5] = p.force.z / p.mass;
    }
}

void ParticleSystem::scaleVector(double* v) const
{
    for (int k = 0; k < stateLength(); ++k) {
        v[k] *= timeStep;
    }
}

void ParticleSystem::addVectors(const double* a, double* b) const
{
    for (int k = 0; k < stateLength(); ++k) {
        b[k] = b[k] + a[k];
    }
}

// Forward Euler: forces are evaluated once, at the start of the step, and the
// position moves with the velocity from before the step:
//   position' = position + timeStep * velocity
//   velocity' = velocity + timeStep * force / mass
//
// The state-vector route (computeDerivative, scaleVector, getState,
// addVectors, setState) works element by element after the force evaluation,
// so each particle's six elements are computed here directly: the same
// operations on the same numbers, in registers instead of two arrays of six
// doubles per particle that a large system would stream through memory.
void ParticleSystem::eulerStep()
{
    clearForces();
    applyForces();
    const double dt = timeStep;
    forEachLookingAhead(
        particles.size(), kParticlesAhead,
        [this](std::size_t i) {
            // mass to force: the fields the update reads and writes.
            prefetchForWriting(particles[i]);
            prefetchForWriting(&particles[i]->force);
        },
        [this, dt](std::size_t i) {
            Particle* p = particles[i];
            assert(p->mass != 0.0 && "eulerStep: a particle has zero mass");
            const Vector3 v = p->velocity;
            const Vector3 f = p->force;
            p->position.x = p->position.x + v.x * dt;
            p->position.y = p->position.y + v.y * dt;
            p->position.z = p->position.z + v.z * dt;
            p->velocity.x = v.x + (f.x / p->mass) * dt;
            p->velocity.y = v.y + (f.y / p->mass) * dt;
            p->velocity.z = v.z + (f.z / p->mass) * dt;
        });
    time = time + timeStep;
}

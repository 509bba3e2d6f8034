#pragma once
// ParticleSystem: owns its particles, keeps the registered forces (not owned),
// carries the simulation clock, and advances everything by explicit Euler steps.
//
// Particles and forces are identified by their position in `particles` and
// `forces`, i.e. by the order in which they were added.

#include <vector>

#include "particle.h"

class Force;

class ParticleSystem {
public:
    explicit ParticleSystem(double timeStep);
    ~ParticleSystem();

    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Note the order: the fifth argument is spareValue, the sixth contactDistance.
    // The new particle's position in `particles` is the particleCount before the call.
    void addParticle(Vector3 position, Vector3 velocity, double mass, int tag, double spareValue,
                     double contactDistance);

    // The system keeps the pointer and never releases the force.
    void addForce(Force* force);

    // Releases particle `index`, purging every entry of it from every force's
    // particle list; later particles move down one position. Spring index
    // pairs are not adjusted. Unchecked index.
    void removeParticle(int index);

    // Releases every particle. Forces keep listing them: do not step afterwards
    // while a force still refers to one.
    void deleteAllParticles();

    // Force evaluation: zero every accumulator, then apply each enabled force
    // in list order.
    void clearForces();
    void applyForces();

    // Velocity-level response against the plane through planePoint with unit
    // normal planeNormal. Acts only when the particle moves against the normal
    // and lies closer than its contactDistance (both tests strict); the normal
    // part of the velocity is reflected and scaled by restitution. Position is
    // not corrected. Returns whether it acted.
    bool collideWithPlane(Vector3 planePoint, Vector3 planeNormal, double restitution, Particle* particle);

    // State vector: six doubles per particle i at 6i..6i+5,
    // position.xyz then velocity.xyz; the derivative holds velocity.xyz then force.xyz / mass.
    int stateLength() const;
    void getState(double* out) const;
    void setState(const double* in);
    void computeDerivative(double* out);
    void scaleVector(double* v) const;                  // v *= timeStep
    void addVectors(const double* a, double* b) const;  // b += a

    // One forward Euler step of length timeStep; advances time by timeStep.
    // Gives the same results as the state-vector operations done one after
    // another, and allocates nothing.
    void eulerStep();

    std::vector<Particle*> particles;
    std::vector<Force*> forces;
    double time = 0.0;
    double timeStep;
    int particleCount = 0;

private:
    Particle* allocateParticle();
    void releaseParticle(Particle* p);

    // Particles live in storage blocks that never move, so the pointers in
    // `particles` stay valid and neighbours in the list are neighbours in
    // memory. Each block holds twice the particles of the one before, up to
    // the largest size: a small system stays small, a large one lies in few
    // large blocks.
    static constexpr int kFirstStorageBlockParticles = 256;
    static constexpr int kLargestStorageBlockParticles = 65536;
    struct StorageBlock {
        Particle* first;
        int capacity;
    };
    std::vector<StorageBlock> blocks_;
    int usedInLastBlock_ = 0;
    std::vector<Particle*> freeParticles_;
};

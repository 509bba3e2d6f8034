#include "spring_force.h"

#include <cassert>

#include "particle.h"

SpringForce::SpringForce(ParticleSystem* system_, double damping_, double stiffness_, double restLength_)
    : Force(system_), damping(damping_), stiffness(stiffness_), restLength(restLength_)
{}

void SpringForce::addPair(int first, int second) { pairs.push_back({first, second}); }

bool SpringForce::inRange(int position) const
{
    return position >= 0 && static_cast<std::size_t>(position) < particles.size();
}

// For each pair (A, B), in order:
//   d = A.position - B.position,  w = A.velocity - B.velocity,  L = |d|,  u = d / L
//   s = ((w . d) / L) * damping + (L - restLength) * stiffness
//   F = s * u;   A.force -= F;   B.force += F
// s > 0 (stretched, or separating) pulls A and B together; s < 0 pushes them apart.
void SpringForce::apply()
{
    for (const IndexPair& pair : pairs) {
        assert(inRange(pair.first) && inRange(pair.second) &&
               "spring pair names a position past the spring's particles");
        Particle& a = *particles[pair.first];
        Particle& b = *particles[pair.second];
        const Vector3 d = a.position - b.position;
        const Vector3 w = a.velocity - b.velocity;
        const double len = d.length();
        // Coincident ends have no direction to push along; such a pair
        // contributes nothing rather than a NaN that would spread through the body.
        if (len == 0.0) {
            continue;
        }
        const Vector3 u = d / len;
        const double s = (dot(w, d) / len) * damping + (len - restLength) * stiffness;
        const Vector3 f = s * u;
        a.force -= f;
        b.force += f;
    }
}

#include "animation/hop_launch.h"

#include <cstddef>

#include "animation/waypoints.h"
#include "creature/assembly.h"
#include "creature/body_tables.h"
#include "model/controls.h"
#include "model/host_readers.h"
#include "model/model_state.h"
#include "physics/uniform_force.h"

namespace {

void setVelocity(int particle, const Vector3& velocity) { creatureSystem->particles[particle]->velocity = velocity; }

void advance()
{
    hopStart = waypoints[hopIndex];
    hopIndex = hopIndex + 1;
    hopEnd = waypoints[hopIndex];
    resetBody();
    hopMidpoint = (hopStart + hopEnd) / 2.0;

    // Along the body frame's +z, which the frame driver turns toward hopEnd.
    const Vector3 push = Vector3(0.0, 0.0, 1.0).normalized() * sliderValue(kUnitForce);
    // A recoil away from hopEnd; only the first hop of a run gets it.
    const double potential = sliderValue(kPotential);
    const double inertia = sliderValue(kInertia);
    const Vector3 launchVelocity = Vector3(0.0, 0.0, -1.0).normalized() * (potential * inertia);

    if (!needPushForce) {
        auto* force = hopPushForce();
        force->enabled = true;
        force->acceleration = push;  // also undoes the previous hop's midpoint reversal
        if (hopIndex == 1) {
            for (int i = 0; i < kCreatureParticleCount; ++i) {
                setVelocity(i, launchVelocity);
            }
        }
    } else {
        // Created once per loaded plug-in and kept by the system for good.
        auto* force = new UniformForce(creatureSystem, push);
        for (int i = 0; i < kCreatureParticleCount; ++i) {
            force->addParticle(creatureSystem->particles[i]);
            setVelocity(i, launchVelocity);
        }
        creatureSystem->addForce(force);
        needPushForce = false;
    }

    // The rings start slower, so the body deforms as it sets off.
    if (hopIndex == 1) {
        for (int i : waistRing) {
            setVelocity(i, launchVelocity / sliderValue(kBodyMass));
        }
        for (int i : bottomRing) {
            setVelocity(i, launchVelocity / sliderValue(kBottomMass));
        }
    }
}

void endOfWaypoints()
{
    creatureSystem->particles[kCore]->marker = true;
    creatureSystem->particles[kInnerCentre]->marker = true;
    if (UniformForce* force = hopPushForce()) {
        force->enabled = false;
    }
    closeWaypointFile();
}

}  // namespace

UniformForce* hopPushForce()
{
    if (creatureSystem->forces.size() <= static_cast<std::size_t>(kHopPushForce)) {
        return nullptr;
    }
    return static_cast<UniformForce*>(creatureSystem->forces[kHopPushForce]);
}

void launchHop()
{
    if (hopIndex < waypointCount - 1) {
        advance();
    } else {
        endOfWaypoints();
    }
}

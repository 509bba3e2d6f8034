#include "animation/behaviour.h"

#include <GL/gl.h>

#include <cmath>
#include <limits>

#include "animation/hop_launch.h"
#include "animation/platform_support.h"
#include "creature/assembly.h"
#include "creature/body_tables.h"
#include "model/controls.h"
#include "model/host_readers.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/uniform_force.h"

namespace {

Particle& particle(int index) { return *creatureSystem->particles[index]; }

void setGravity(bool on) { creatureSystem->forces[kGravityForce]->enabled = on; }

// Truncation toward zero. Slider values far outside their ranges (or NaN)
// would make the conversion undefined, so they saturate instead.
int truncateToInt(double value)
{
    constexpr double kLimit = 1e9;
    if (!(value > -kLimit)) {
        return std::isnan(value) ? 0 : -static_cast<int>(kLimit);
    }
    if (!(value < kLimit)) {
        return static_cast<int>(kLimit);
    }
    return static_cast<int>(value);
}

void supportAndHover()
{
    if (isSupported(platformMin, platformMax)) {
        setGravity(false);
        offPlatform = false;
        eyeState = eyesNormal;
    } else if (!offPlatform) {
        // The first unsupported frame only starts the count.
        const double unawareness = sliderValue(kUnawareness);
        const double delay = sliderValue(kDelay);
        hoverCountdown = truncateToInt((unawareness * hoverFramesPerUnit) * delay);
        offPlatform = true;
    } else {
        if (hoverCountdown > std::numeric_limits<int>::min()) {
            hoverCountdown = hoverCountdown - 1;
        }
        if (fallThreshold <= hoverCountdown && hoverCountdown < wideEyesThreshold) {
            eyeState = eyesWide;
        } else if (hoverCountdown < fallThreshold) {
            setGravity(true);
            eyeState = eyesStunned;
            particle(kCore).marker = true;
        }
    }
}

// Shell and inner centre keep min("cease" + 0.4, 1) of their velocity, the
// bottom ring that times "cease", the core and the axis cross nothing.
void dampArrival()
{
    for (int i = kAxisPosY; i <= kCore; ++i) {
        particle(i).velocity = Vector3(0.0, 0.0, 0.0);
    }
    for (int i = 0; i <= kInnerCentre; ++i) {
        double f = sliderValue(kCease) + ceaseBias;
        if (f > 1.0) {
            f = 1.0;
        }
        particle(i).velocity *= f;
    }
    for (int i : bottomRing) {
        particle(i).velocity *= sliderValue(kCease);
    }
}

void hopProgress(UniformForce* push)
{
    glGetFloatv(GL_MODELVIEW_MATRIX, modelviewMatrix);
    const Vector3& core = particle(kCore).position;
    coreWorldPosition = transformByModelview(core.x, core.y, core.z);

    const double toMidpoint = (coreWorldPosition - hopMidpoint).length();
    const double toEnd = (coreWorldPosition - hopEnd).length();

    Particle& midpointMarker = particle(kInnerCentre);
    Particle& stopMarker = particle(kCore);

    if (toMidpoint < midpointRadius && !midpointMarker.marker && push != nullptr) {
        push->acceleration *= -1.0;  // brake over the second half
        midpointMarker.marker = true;
    }

    if (toEnd < arrivalRadius && !stopMarker.marker && push != nullptr) {
        // The push is still on only in the first arrival frame of the hop.
        if (push->enabled) {
            dampArrival();
        }
        push->enabled = false;
        midpointMarker.marker = false;
        // The core rests where it arrived; the next hop waits for the jelly
        // to settle around it.
        if ((particle(kInnerCentre).position - particle(kCore).position).length() < settleRadius) {
            hopPending = true;
        }
    }
}

}  // namespace

void behaviourStep()
{
    supportAndHover();
    hopProgress(hopPushForce());
    placeAxisCross();
}

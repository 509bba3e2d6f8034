/*
 * Defines the model's shared globals with their load values; restoreLoadValues assigns the same
 * values again, so a second start in one process begins like the first.
 */
#include "model/model_state.h"

#include <algorithm>
#include <iterator>

#include "model/host_callbacks.h"

ParticleSystem* creatureSystem = nullptr;
float modelviewMatrix[16] = {};
Vector3 coreWorldPosition;
std::FILE* waypointFile = nullptr;
// Both corners are const, so the reset has nothing to restore here. With sceneDepthOffset
// subtracted, z runs from -70 to -17.
const Vector3 platformMin(-10.0, -3.0, -50.0);
const Vector3 platformMax(1.5, -2.0, 3.0);
Vector3 waypoints[kMaxWaypoints];
int waypointCount = 0;
int hopIndex = 0;
Vector3 hopStart;
Vector3 hopEnd;
Vector3 hopMidpoint;
bool hopPending = true;
bool needPushForce = true;
bool simulating = false;
bool saveLatched = false;
bool fileLoaded = false;
bool offPlatform = false;
int hoverCountdown = 0;
int eyeState = eyesNormal;

// Every global defined above, in the same order; a new global belongs in both lists.
void restoreLoadValues()
{
    creatureSystem = nullptr;
    std::fill(std::begin(modelviewMatrix), std::end(modelviewMatrix), 0.0f);
    coreWorldPosition = Vector3();
    waypointFile = nullptr;
    // Clears all 50 slots, not just the first waypointCount.
    std::fill(std::begin(waypoints), std::end(waypoints), Vector3());
    waypointCount = 0;
    hopIndex = 0;
    hopStart = Vector3();
    hopEnd = Vector3();
    hopMidpoint = Vector3();
    hopPending = true;
    needPushForce = true;
    simulating = false;
    saveLatched = false;
    fileLoaded = false;
    offPlatform = false;
    hoverCountdown = 0;
    eyeState = eyesNormal;
    // Every entry is null again, so the host readers must wait until a new table is stored.
    hostCallbacks = HostCallbacks{};
    modelId = 0;
}

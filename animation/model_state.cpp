/*
 * Gives the shared animation state its storage and load-time values: no creature system, an empty
 * waypoint list, and a hop already pending, so the first simulating frame launches.
 */
#include "animation/model_state.h"

ParticleSystem* creatureSystem = nullptr;
float modelviewMatrix[16] = {};
Vector3 coreWorldPosition;
std::FILE* waypointFile = nullptr;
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
int eyeState = 0;

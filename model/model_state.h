#pragma once
// The model's process-wide state: one instance per loaded plug-in, set to its
// load values before any entry point runs, never torn down.

#include <cstdio>

#include "physics/particle_system.h"
#include "physics/vector3.h"

constexpr int kMaxWaypoints = 50;

// Scene coordinates are slider coordinates with this subtracted from z.
constexpr double sceneDepthOffset = 20.0;

// The expressions eyeState selects.
constexpr int eyesNormal = 0;
constexpr int eyesWide = 1;
constexpr int eyesStunned = 2;

extern ParticleSystem* creatureSystem;    // built by assembleCreature
extern float modelviewMatrix[16];         // GL_MODELVIEW_MATRIX as last read back, column-major
extern Vector3 coreWorldPosition;         // the core particle seen through modelviewMatrix
extern std::FILE* waypointFile;           // "temp.txt", opened for reading by init; null when not open
extern const Vector3 platformMin;         // (-10, -3, -50), before the z offset
extern const Vector3 platformMax;         // (1.5, -2, 3), before the z offset
extern Vector3 waypoints[kMaxWaypoints];  // scene coordinates
extern int waypointCount;                 // stored waypoints; index of the next free slot
extern int hopIndex;                      // index of the current hop's end waypoint; 0 before the first hop
extern Vector3 hopStart;
extern Vector3 hopEnd;
extern Vector3 hopMidpoint;
extern bool hopPending;     // launch a hop at the next simulating frame
extern bool needPushForce;  // the hop push force (force 67) does not exist yet
extern bool simulating;     // the last frame found host time running ahead of the clock
extern bool saveLatched;    // the current press of "save" has been handled
extern bool fileLoaded;     // "read file" has been handled
extern bool offPlatform;    // unsupported; the hover countdown runs
extern int hoverCountdown;  // frames left before the fall
extern int eyeState;        // eyesNormal, eyesWide or eyesStunned; any other value shows only the whites

// Puts every global above, and the host callbacks and model id the model
// keeps, back to its load value. Nothing is closed or freed: a caller that
// owns the particle system or the stream releases them first. What is not
// the model's stays: the C locale the waypoint file keeps once made (the same
// for every start) and the entry points' guard against a second init. For
// hosts of the linked-in model (tests, benchmarks) that start it more than once.
void restoreLoadValues();

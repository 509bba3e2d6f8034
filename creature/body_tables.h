#pragma once
// The creature's constant body tables and the index roles of its particles and
// forces. Particles and forces have no names: their position in the creature
// system's lists, fixed by the order of assembly, is their identity.

#include "physics/vector3.h"

// Particle roles.
constexpr int kShellParticleCount = 12;  // 0..11, the visible surface
constexpr int kInnerCentre = 12;         // hub of the spokes; its marker is the midpoint marker
constexpr int kAxisPosY = 13;
constexpr int kAxisNegY = 14;
constexpr int kAxisPosX = 15;
constexpr int kAxisNegX = 16;
constexpr int kAxisPosZ = 17;
constexpr int kAxisNegZ = 18;
constexpr int kCore = 19;  // the creature's position; its marker is the stop marker
constexpr int kCreatureParticleCount = 20;
constexpr int kLeftEye = 2;
constexpr int kRightEye = 3;

// Force roles.
constexpr int kShellEdgeSpringCount = 30;     // forces 0..29
constexpr int kFirstSpoke = 30;               // force 30 + k joins the inner centre to shell particle k
constexpr int kEdgeAndSpokeSpringCount = 42;  // forces 0..41
constexpr int kFirstAxisSpring = 42;          // forces 42..65, four per axis particle
constexpr int kSpringCount = 66;
constexpr int kGravityForce = 66;
constexpr int kHopPushForce = 67;

constexpr int kFaceCount = 20;
constexpr int kGroupSize = 4;

extern const Vector3 restPositions[13];                     // rows 0..11 the icosahedron, 12 the origin
extern const int bodyFaces[kFaceCount][3];                  // counter-clockwise seen from outside
extern const int springEdges[kEdgeAndSpokeSpringCount][2];  // row i: particles of force i

extern const int bottomRing[kGroupSize];  // anchors 14 (-y)
extern const int waistRing[kGroupSize];   // anchors nothing; holds the eyes
extern const int topRing[kGroupSize];     // anchors 13 (+y)
extern const int sidePosX[kGroupSize];    // anchors 15 (+x)
extern const int sideNegX[kGroupSize];    // anchors 16 (-x)
extern const int sideNegZ[kGroupSize];    // anchors 18 (-z)
extern const int sidePosZ[kGroupSize];    // anchors 17 (+z)

// Distance of each axis particle from the core, twice the shell's reach.
constexpr double axisDistance = 1.701301616704;

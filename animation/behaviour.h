#pragma once
// The creature's behaviour, once per simulating frame. Its state lives in
// offPlatform, hoverCountdown and eyeState, in the switches of gravity (force
// 66) and of the hop push (force 67), in the sign of the push, and in two
// particle markers:
//   midpoint marker (particle 12): true from the midpoint reversal to the
//     arrival; blocks a second reversal in the same hop.
//   stop marker (particle 19): true once a fall has begun or the waypoints
//     have run out; blocks every further arrival, and so every further hop,
//     of the run.

// Distances below which (strictly) the behaviour acts.
constexpr double midpointRadius = 0.03;  // core to hopMidpoint: reverse the push
constexpr double arrivalRadius = 0.05;   // core to hopEnd: the arrival
constexpr double settleRadius = 0.05;    // inner centre to core: request the next hop

// Frames of hover per unit of "unawareness" * "delay".
constexpr int hoverFramesPerUnit = 50;
// Countdown values below this, down to fallThreshold, show wide eyes.
constexpr int wideEyesThreshold = 20;
// Countdown values below this make the creature fall.
constexpr int fallThreshold = 2;
// Added to "cease" for the arrival damping of shell and inner centre, capped at 1.
constexpr double ceaseBias = 0.4;

// Called by driveFrame after the frame's Euler step, with the body frame's
// placement in the current modelview matrix (it reads the matrix back).
// In order:
//   1. support and hover: over the platform gravity is off and the eyes
//      normal; past its edge a countdown of trunc("unawareness" * 50 *
//      "delay") frames runs, with wide eyes below 20 and, below 2, the fall:
//      gravity on, stunned eyes, stop marker set;
//   2. hop progress: the push is reversed when the core passes within
//      midpointRadius of hopMidpoint; within arrivalRadius of hopEnd the body
//      is damped by "cease" (once per hop), the push switched off, and the
//      next hop requested (hopPending) once the inner centre is within
//      settleRadius of the core;
//   3. the axis cross put back rigidly around the core.
// Requires the hop push force to exist while either marker is false, which
// the launch at the start of every run ensures.
void behaviourStep();

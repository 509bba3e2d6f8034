#pragma once
// The creature's behaviour, once per simulating frame: whether it stands on
// the platform, its hover and fall past the edge, its eyes, and the progress
// of the current hop. Its state lives in offPlatform, hoverCountdown and
// eyeState, in the switches of gravity (force 66) and of the hop push (force
// 67), in the sign of the push, and in two particle markers:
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
// placement in the current modelview matrix (it is read back to place the
// creature in the scene). Over the platform gravity stays off; past its edge
// the creature hovers for trunc("unawareness" * hoverFramesPerUnit *
// "delay") frames, eyes wide near the end, then falls with stunned eyes. A
// hop's push reverses at its midpoint and stops on arrival, where the body
// is damped by "cease"; the next hop is requested once the jelly has
// settled. The axis cross is left rigid around the core.
// Requires the hop push force to exist while either marker is false, which
// the launch at the start of every run ensures.
void behaviourStep();

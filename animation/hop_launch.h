#pragma once
// Starting each hop of a run: hop k goes from waypoints[k - 1] to
// waypoints[k], so a run with n waypoints makes n - 1 hops.

class UniformForce;

// Force 67 of creatureSystem, the hop push, or null before the first launch
// that advances has created it.
UniformForce* hopPushForce();

// Called by driveFrame at the start of a simulating frame with hopPending set,
// before the frame's Euler and behaviour steps.
//
// With a pair of waypoints left: sets hopStart, hopIndex, hopEnd and
// hopMidpoint, resets the body, switches the push on with acceleration
// (0, 0, "unit force") in the body frame (creating force 67 on the first
// launch of the loaded plug-in) and, on the first hop of a run, gives the
// body the launch velocity (0, 0, -"potential" * "inertia"), the waist ring's
// divided by "body mass" and the bottom ring's by "bottom mass".
//
// With none left: sets both markers (12 and 19), switches the push off and
// closes the waypoint file; the body keeps its state.
void launchHop();

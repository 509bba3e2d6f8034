#pragma once
// One repaint of the model.

// The host's animation time minus the simulation clock must exceed this for a
// frame to simulate.
constexpr double minimumTimeStep = 0.0001;

// Called by redraw_driver for every repaint, after init, with the host's
// OpenGL context current and its projection set.
//
// Mode: a frame whose host time runs more than minimumTimeStep ahead of the
// simulation clock simulates (one Euler step of the difference, with the
// hops and the behaviour); any other frame edits (the creature follows the
// "start" sliders, and "save" and "read file" are handled). The first
// editing frame after a simulating one puts the run back to its start: the
// next run begins from the first waypoint with the body in its rest shape.
//
// Effects on OpenGL: enables lighting with GL_LIGHT1 only, selects the
// modelview matrix and replaces it, and leaves it holding the body frame's
// placement; draws the platform and the creature. Afterwards the simulation
// clock equals the host's time.
void driveFrame();

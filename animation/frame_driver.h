#pragma once
// One repaint of the model.

// The host's animation time minus the simulation clock must exceed this for a
// frame to simulate.
constexpr double minimumTimeStep = 0.0001;

// Called by redraw_driver, after init, with the host's OpenGL context current.
// In order: lights the scene (GL_LIGHT1 only) and selects the modelview
// matrix; compares the host's animation time t with creatureSystem's clock;
//   - if t runs ahead by more than minimumTimeStep the frame simulates: it
//     launches a pending hop, places the body frame at hopStart turned toward
//     hopEnd, makes one Euler step of t - clock and runs the behaviour step;
//   - otherwise, if the previous frame simulated, it makes the rewind reset
//     (hop index 0, next hop pending, hover, eyes and both markers cleared,
//     gravity off, the body in its rest shape), and the frame edits: the body
//     frame follows the "start" sliders and the buttons record and load
//     waypoints;
// then sets the clock to t and draws the platform and the creature. The
// modelview matrix built for the body is left to the host.
void driveFrame();

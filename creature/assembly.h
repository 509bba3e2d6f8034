#pragma once
// Building the creature's one particle system, and putting it back into its
// rest shape.

// Creates creatureSystem with 20 particles and 67 forces (gravity, force 66,
// switched off). Called once, from init.
void assembleCreature();

// Every particle back to its rest position around the body frame's origin and
// every velocity zero; markers, force switches and everything else are kept.
void resetBody();

// Places the six axis particles at axisDistance around the core particle's
// current position (13 +y, 14 -y, 15 +x, 16 -x, 17 +z, 18 -z).
void placeAxisCross();

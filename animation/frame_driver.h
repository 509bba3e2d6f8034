#pragma once
// One repaint of the model, run by redraw_driver after init, with the host's
// OpenGL context current. Leaves the modelview matrix mode selected and the
// matrix changed (the creature's frame).
void driveFrame();

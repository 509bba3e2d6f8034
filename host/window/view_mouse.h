#pragma once
// The mouse on the window's 3-D view: a left drag orbits, a middle drag or
// Shift with a left drag pans (the scene follows the pointer at the
// target's depth), the wheel zooms. A drag starts only on the view, and
// moves it only by the pointer's moves after the press, so a click after a
// fast move leaves the view as it is. Each move is handed to the host as
// the view it makes (a Camera action).

#include "host/controls/camera.h"
#include "host/controls/user_action.h"

struct GLFWwindow;

// How the help says it, after "Mouse: ".
constexpr const char* kViewMouseHelp = "drag the view to orbit, middle or Shift drag to pan, wheel to zoom";

class ViewMouse {
public:
    // Reads the mouse once the GUI's frame has taken what is the GUI's:
    // `camera` is the view as it is, `unitsPerPixel` the scene units a
    // window unit spans at the target's depth (for the pan).
    void update(GLFWwindow* window, const Camera& camera, double unitsPerPixel, const ActionSink& act);

private:
    bool dragging_ = false;
    bool panning_ = false;
    double x_ = 0, y_ = 0;  // the pointer where the drag last moved the view from
};

/*
 * Turns the mouse's state, read once a frame, into a changed copy of the camera that is handed to
 * act; the camera passed in is not touched. The members carry a drag from one update to the next,
 * so a drag needs one call to start and moves the view from the following call on.
 */
#include "host/window/view_mouse.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

void ViewMouse::update(GLFWwindow* window, const Camera& camera, double unitsPerPixel, const ActionSink& act)
{
    const ImGuiIO& io = ImGui::GetIO();
    const bool left = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    const bool middle = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    Camera moved = camera;
    bool moves = false;
    if (!left && !middle) {
        dragging_ = false;
    } else if (!dragging_) {
        // A drag starts only on the view, from where the button went down.
        if (!io.WantCaptureMouse) {
            dragging_ = true;
            const bool shift = glfwGetKey(window, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS ||
                               glfwGetKey(window, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
            // Chosen once for the whole drag: pressing or letting go of Shift midway does not
            // switch between pan and orbit.
            panning_ = middle || shift;
            x_ = x;
            y_ = y;
        }
    } else {
        const double dx = x - x_, dy = y - y_;
        x_ = x;
        y_ = y;
        if (panning_) {
            moved.pan(-dx * unitsPerPixel, dy * unitsPerPixel);
            moves = true;
        } else if (dx != 0 || dy != 0) {
            moved.orbit(-dx * 0.4, dy * 0.4);
            moves = true;
        }
    }
    if (!io.WantCaptureMouse && io.MouseWheel != 0.0f) {
        // Each notch multiplies: two give 0.81, and one the other way about 1.11.
        moved.zoom(std::pow(0.9, io.MouseWheel));
        moves = true;
    }
    if (moves) {
        act(UserAction::view(moved));
    }
}

#pragma once
// The window's life: GLFW started, the window opened with its GL context
// (a legacy one: the plug-in draws with the fixed-function pipeline) and
// Dear ImGui started on it; all of it closed again in the reverse order. A
// lost display connection (the X server went away, the window was killed)
// is told to the run before Xlib ends the process.

#include <functional>
#include <memory>
#include <string>

struct GLFWwindow;

class GlfwWindow {
public:
    // Null with `error` when no window can be opened (no display, say).
    // `displayLost` is called instead of the drawing library's own exit,
    // from inside whichever window call found out; it must not return.
    static std::unique_ptr<GlfwWindow> open(int width, int height, std::function<void()> displayLost,
                                            std::string* error);
    ~GlfwWindow();
    GlfwWindow(const GlfwWindow&) = delete;
    GlfwWindow& operator=(const GlfwWindow&) = delete;

    GLFWwindow* handle() const { return window_; }
    // Starts Dear ImGui on the window, once the window's own callbacks are
    // set: its back end chains to the callbacks it finds.
    void startGui();

private:
    explicit GlfwWindow(GLFWwindow* window) : window_(window) {}

    GLFWwindow* window_;
    bool guiStarted_ = false;
};

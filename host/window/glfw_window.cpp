#include "host/window/glfw_window.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl2.h>

#include <cstdlib>

namespace {

std::string glfwProblem;
std::function<void()> displayLost;

void rememberGlfwError(int /*code*/, const char* description)
{
    glfwProblem = description != nullptr ? description : "unknown GLFW error";
}

// Xlib ends the process once this returns; the run's own ending comes first.
int onDisplayLost(Display* /*display*/)
{
    if (displayLost) {
        displayLost();
    }
    return 0;
}

}  // namespace

std::unique_ptr<GlfwWindow> GlfwWindow::open(int width, int height, std::function<void()> lost, std::string* error)
{
    glfwSetErrorCallback(rememberGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        const char* display = std::getenv("DISPLAY");
        *error = "cannot open a window (DISPLAY=" + std::string(display != nullptr ? display : "") +
                 "): " + glfwProblem + "; use --headless to render offscreen";
        return nullptr;
    }
    displayLost = std::move(lost);
    XSetIOErrorHandler(onDisplayLost);
    // The plug-in draws with the fixed-function pipeline: a legacy context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    // A single-sampled visual: the view is multisampled in a framebuffer of
    // its own, whatever visuals the display offers.
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* window = glfwCreateWindow(width, height, "modeler-host", nullptr, nullptr);
    if (window == nullptr) {
        *error = "cannot open a window: " + glfwProblem + "; use --headless to render offscreen";
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    return std::unique_ptr<GlfwWindow>(new GlfwWindow(window));
}

void GlfwWindow::startGui()
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // leave no imgui.ini in the user's directory
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window_, true);
    ImGui_ImplOpenGL2_Init();
    guiStarted_ = true;
}

GlfwWindow::~GlfwWindow()
{
    glfwMakeContextCurrent(window_);
    if (guiStarted_) {
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }
    glfwDestroyWindow(window_);
    glfwTerminate();
}

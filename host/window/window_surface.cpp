#include "host/window/window_surface.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "host/gl/pixel_read_back.h"
#include "host/text/quoted_text.h"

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

WindowSurface::WindowSurface(ModelerHost& host, const WindowOptions& options)
    : host_(host), options_(options), view_(host.panel(), host.clock())
{
}

std::unique_ptr<WindowSurface> WindowSurface::create(ModelerHost& host, const WindowOptions& options,
                                                     std::string* error)
{
    glfwSetErrorCallback(rememberGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        const char* display = std::getenv("DISPLAY");
        *error = "cannot open a window (DISPLAY=" + std::string(display != nullptr ? display : "") +
                 "): " + glfwProblem + "; use --headless to render offscreen";
        return nullptr;
    }
    displayLost = options.displayLost;
    XSetIOErrorHandler(onDisplayLost);
    std::unique_ptr<WindowSurface> surface(new WindowSurface(host, options));
    // The plug-in draws with the fixed-function pipeline: a legacy context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_SAMPLES, options.samples > 1 ? options.samples : 0);
    surface->window_ = glfwCreateWindow(options.width, options.height, "modeler-host", nullptr, nullptr);
    if (surface->window_ == nullptr && options.samples > 1) {
        // A display without multisampled visuals: a plain window rather than none.
        glfwWindowHint(GLFW_SAMPLES, 0);
        surface->window_ = glfwCreateWindow(options.width, options.height, "modeler-host", nullptr, nullptr);
    }
    if (surface->window_ == nullptr) {
        *error = "cannot open a window: " + glfwProblem + "; use --headless to render offscreen";
        return nullptr;
    }
    glfwMakeContextCurrent(surface->window_);
    glfwSwapInterval(1);
    if (options.samples > 1) {
        glEnable(GL_MULTISAMPLE);
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // leave no imgui.ini in the user's directory
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(surface->window_, true);
    ImGui_ImplOpenGL2_Init();
    surface->imguiReady_ = true;
    return surface;
}

WindowSurface::~WindowSurface()
{
    if (imguiReady_) {
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }
    if (window_ != nullptr) {
        glfwDestroyWindow(window_);
    }
    glfwTerminate();
}

double WindowSurface::pixelScale() const
{
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    glfwGetWindowSize(window_, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
    return windowWidth > 0 ? static_cast<double>(pixelWidth) / windowWidth : 1.0;
}

DrawArea WindowSurface::drawArea() const
{
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    glfwGetWindowSize(window_, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
    const int panel =
        static_cast<int>(std::lround(view_.width(static_cast<float>(windowWidth)) * pixelScale()));
    const int left = std::min(panel, std::max(0, pixelWidth - 1));
    return {left, 0, std::max(1, pixelWidth - left), std::max(1, pixelHeight)};
}

bool WindowSurface::beginFrame()
{
    // Real-time playback: at most one frame per clock step of wall time. A
    // frame that takes longer is not made up for: the clock still moves one
    // step per drawn frame, so the animation slows down rather than skipping,
    // and no burst of frames follows a stall.
    const double now = glfwGetTime();
    if (nextFrameAt_ > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
    }
    nextFrameAt_ = std::fmax(now, nextFrameAt_) + host_.clock().step();
    glfwPollEvents();
    if (glfwWindowShouldClose(window_)) {
        return false;
    }
    glfwMakeContextCurrent(window_);
    // The whole window, the panel's column included; the model then clears
    // and draws only its view.
    int pixelWidth = 0, pixelHeight = 0;
    glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(ModelerHost::kBackground[0], ModelerHost::kBackground[1], ModelerHost::kBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

Image WindowSurface::capture()
{
    const DrawArea area = drawArea();
    return readBack(area.x, area.y, area.width, area.height);
}

Image WindowSurface::readBack(int x, int y, int width, int height) const
{
    Image image;
    image.width = width;
    image.height = height;
    glReadBuffer(GL_BACK);
    image.rgba = readPixelsTopRowFirst(x, y, width, height);
    return image;
}

void WindowSurface::finishFrame(const FrameRecord& record)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    if (!titled_ && !host_.modelName().empty()) {
        // The model's name is known only after init, once the window is open.
        titled_ = true;
        glfwSetWindowTitle(window_, ("modeler-host: " + host_.modelName()).c_str());
    }
    const ImVec2 windowSize = ImGui::GetIO().DisplaySize;
    view_.draw(host_.modelName(), record.index, record.time, host_.clock().playing(), windowSize.x, windowSize.y);
    handleViewInput();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());

    if (options_.listWidgets && !widgetsListed_ && !view_.widgets().empty()) {
        widgetsListed_ = true;
        for (const Control& control : host_.panel().controls()) {
            const auto found = view_.widgets().find(control.id);
            if (found == view_.widgets().end()) {
                continue;
            }
            const WidgetRect& r = found->second;
            // Whole pixels: %.0f writes no decimal point in any locale.
            std::printf("window shows %s %d %s at %.0f,%.0f size %.0fx%.0f\n",
                        control.kind == ControlKind::Slider ? "slider" : "button", control.id,
                        shownQuoted(control.label).c_str(), r.x, r.y, r.width, r.height);
        }
        std::fflush(stdout);
    }
    if (options_.keepScreenshot) {
        int pixelWidth = 0, pixelHeight = 0;
        glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
        screenshot_ = readBack(0, 0, pixelWidth, pixelHeight);
    }
    glfwSwapBuffers(window_);
}

bool WindowSurface::staysOpen() const { return !options_.closeAfterSession || !sessionEnded_; }

// A session's press or release, at once, through the panel's own path: the
// model sees it in the very next frame, as headless.
void WindowSurface::setPressed(int controlId, bool pressed) { view_.pressButton(controlId, pressed); }

void WindowSurface::handleViewInput()
{
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.WantCaptureMouse) {
        if (ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) {
            host_.camera().orbit(-io.MouseDelta.x * 0.4, io.MouseDelta.y * 0.4);
        }
        if (io.MouseWheel != 0.0f) {
            host_.camera().zoom(std::pow(0.9, io.MouseWheel));
        }
    }
    if (!io.WantCaptureKeyboard) {
        if (ImGui::IsKeyPressed(GLFW_KEY_SPACE, false)) {
            host_.clock().togglePlaying();
        }
        if (ImGui::IsKeyPressed(GLFW_KEY_R, false)) {
            host_.clock().rewind();
        }
        if (ImGui::IsKeyPressed(GLFW_KEY_S, false)) {
            host_.clock().stepOnce();
        }
    }
}

#include "host/window/window_surface.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl2.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::string glfwProblem;

void rememberGlfwError(int /*code*/, const char* description)
{
    glfwProblem = description != nullptr ? description : "unknown GLFW error";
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
    std::unique_ptr<WindowSurface> surface(new WindowSurface(host, options));
    // The plug-in draws with the fixed-function pipeline: a legacy context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    surface->window_ = glfwCreateWindow(options.width, options.height, "modeler-host", nullptr, nullptr);
    if (surface->window_ == nullptr) {
        *error = "cannot open a window: " + glfwProblem + "; use --headless to render offscreen";
        return nullptr;
    }
    glfwMakeContextCurrent(surface->window_);
    glfwSwapInterval(1);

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

int WindowSurface::width() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int WindowSurface::height() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

bool WindowSurface::beginFrame()
{
    // Real-time playback: one frame per clock step of wall time.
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
    return true;
}

Image WindowSurface::capture() { return readBackBuffer(); }

Image WindowSurface::readBackBuffer() const
{
    Image image(width(), height());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(&image.rgba[static_cast<std::size_t>(row) * rowBytes],
                    &bottomUp[static_cast<std::size_t>(image.height - 1 - row) * rowBytes], rowBytes);
    }
    return image;
}

void WindowSurface::finishFrame(const FrameRecord& record)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    applyScriptedPointer();
    ImGui::NewFrame();
    if (!titled_ && !host_.modelName().empty()) {
        // The model's name is known only after init, once the window is open.
        titled_ = true;
        glfwSetWindowTitle(window_, ("modeler-host: " + host_.modelName()).c_str());
    }
    view_.draw(host_.modelName(), record.index, record.time);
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
            std::printf("window shows %s %d \"%s\" at %.0f,%.0f size %.0fx%.0f\n",
                        control.kind == ControlKind::Slider ? "slider" : "button", control.id,
                        control.label.c_str(), r.x, r.y, r.width, r.height);
        }
        std::fflush(stdout);
    }
    if (options_.keepScreenshot) {
        screenshot_ = readBackBuffer();
    }
    glfwSwapBuffers(window_);
}

bool WindowSurface::staysOpen() const
{
    const bool scriptedInputPending = !script_.empty() || pointerActive_;
    return scriptedInputPending || !options_.closeAfterSession || !sessionEnded_;
}

void WindowSurface::setPressed(int controlId, bool pressed) { script_.push_back({controlId, pressed}); }

void WindowSurface::applyScriptedPointer()
{
    ImGuiIO& io = ImGui::GetIO();
    if (pointerActive_ && !pointerDown_) {
        // The release has been seen for one frame; hand the mouse back.
        pointerActive_ = false;
    }
    if (!script_.empty()) {
        const auto found = view_.widgets().find(script_.front().controlId);
        // Until the panel has been laid out once there is nothing to click.
        if (found != view_.widgets().end()) {
            const WidgetRect& r = found->second;
            pointerActive_ = true;
            pointerDown_ = script_.front().down;
            pointerX_ = r.x + r.width / 2;
            pointerY_ = r.y + r.height / 2;
            script_.pop_front();
        }
    }
    if (pointerActive_) {
        io.MousePos = ImVec2(pointerX_, pointerY_);
        io.MouseDown[0] = pointerDown_;
    }
}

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
    }
}

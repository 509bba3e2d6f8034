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

#include "host/controls/camera_text.h"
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
    : host_(host), options_(options), view_(host.panel()), timeline_(host.clock())
{}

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
    // A single-sampled visual: the view is multisampled in a framebuffer of
    // its own, whatever visuals the display offers.
    glfwWindowHint(GLFW_SAMPLES, 0);
    surface->window_ = glfwCreateWindow(options.width, options.height, "modeler-host", nullptr, nullptr);
    if (surface->window_ == nullptr) {
        *error = "cannot open a window: " + glfwProblem + "; use --headless to render offscreen";
        return nullptr;
    }
    glfwMakeContextCurrent(surface->window_);
    glfwSwapInterval(1);
    std::string warning;
    surface->framebuffer_ = std::make_unique<ViewFramebuffer>(options.samples, &warning);
    if (!warning.empty() && options.warn) {
        options.warn(warning);
    }
    // Before ImGui's back end, which chains to the callback it finds.
    glfwSetWindowUserPointer(surface->window_, surface.get());
    glfwSetKeyCallback(surface->window_, onKey);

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
    if (window_ != nullptr) {
        glfwMakeContextCurrent(window_);
    }
    framebuffer_.reset();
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
    const int panel = static_cast<int>(std::lround(view_.width(static_cast<float>(windowWidth)) * pixelScale()));
    const int left = std::min(panel, std::max(0, pixelWidth - 1));
    const int timeline = std::min(static_cast<int>(std::lround(TimelineView::kHeight * pixelScale())),
                                  std::max(0, pixelHeight - 1));
    return {left, timeline, std::max(1, pixelWidth - left), std::max(1, pixelHeight - timeline)};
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
    consumeKeys();
    if (glfwWindowShouldClose(window_)) {
        return false;
    }
    glfwMakeContextCurrent(window_);
    const DrawArea view = drawArea();
    if (fitPending_) {
        fitPending_ = false;
        host_.fitCamera(view.width, view.height);
        host_.camera() = host_.fittedCamera();
    }
    // The loop starts again only once the session is over: a session's
    // frames are the same in a window as headless.
    if (sessionEnded_ && timeline_.wrapsAfter(clockFrame_)) {
        host_.clock().rewind();
    }
    // The whole window, the panel's column included; the model then clears
    // and draws only its view.
    int pixelWidth = 0, pixelHeight = 0;
    glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(ModelerHost::kBackground[0], ModelerHost::kBackground[1], ModelerHost::kBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    framebuffer_->bind(pixelWidth, pixelHeight, view);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

Image WindowSurface::capture()
{
    framebuffer_->resolve();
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
    framebuffer_->resolve();
    if (!homeKnown_) {
        homeKnown_ = true;
        home_ = host_.camera();
    }
    clockFrame_ = std::llround(record.time / host_.clock().step());
    timeline_.frameDrawn(clockFrame_);

    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    if (!titled_ && !host_.modelName().empty()) {
        // The model's name is known only after init, once the window is open.
        titled_ = true;
        glfwSetWindowTitle(window_, ("modeler-host: " + host_.modelName()).c_str());
    }
    const ImVec2 windowSize = ImGui::GetIO().DisplaySize;
    view_.draw(host_.modelName(), "--camera " + cameraOptionText(host_.camera()), windowSize.x, windowSize.y);
    // A session's frames are the session's own, as headless.
    timeline_.draw(clockFrame_, record.time, view_.width(windowSize.x), windowSize.x, windowSize.y, sessionEnded_);
    handleViewMouse();
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());

    if (options_.listWidgets && !widgetsListed_ && !view_.widgets().empty()) {
        widgetsListed_ = true;
        listWidgets();
    }
    if (options_.keepScreenshot) {
        int pixelWidth = 0, pixelHeight = 0;
        glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
        screenshot_ = readBack(0, 0, pixelWidth, pixelHeight);
    }
    glfwSwapBuffers(window_);
}

void WindowSurface::listWidgets()
{
    // Whole pixels: %.0f writes no decimal point in any locale.
    for (const Control& control : host_.panel().controls()) {
        const auto found = view_.widgets().find(control.id);
        if (found == view_.widgets().end()) {
            continue;
        }
        const WidgetRect& r = found->second;
        std::printf("window shows %s %d %s at %.0f,%.0f size %.0fx%.0f\n",
                    control.kind == ControlKind::Slider ? "slider" : "button", control.id,
                    shownQuoted(control.label).c_str(), r.x, r.y, r.width, r.height);
    }
    for (const auto& [name, r] : timeline_.widgets()) {
        std::printf("window timeline shows %s at %.0f,%.0f size %.0fx%.0f\n", name.c_str(), r.x, r.y, r.width,
                    r.height);
    }
    std::fflush(stdout);
}

long long WindowSurface::takeSeek() { return timeline_.takeSeek(); }

bool WindowSurface::staysOpen() const { return !options_.closeAfterSession || !sessionEnded_; }

// A session's press or release, at once, through the panel's own path: the
// model sees it in the very next frame, as headless.
void WindowSurface::setPressed(int controlId, bool pressed) { view_.pressButton(controlId, pressed); }

void WindowSurface::onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int mods)
{
    auto* self = static_cast<WindowSurface*>(glfwGetWindowUserPointer(window));
    // A held S repeats its step; every other key acts once per press.
    const bool counts = action == GLFW_PRESS || (action == GLFW_REPEAT && key == GLFW_KEY_S);
    // Bounded: a stalled frame must not gather keys without end.
    constexpr std::size_t kMostQueued = 1000;
    if (self != nullptr && counts && self->keys_.size() < kMostQueued) {
        self->keys_.push_back({key, mods});
    }
}

void WindowSurface::consumeKeys()
{
    while (!keys_.empty()) {
        const QueuedKey press = keys_.front();
        keys_.pop_front();
        if (press.key == GLFW_KEY_Q && (press.mods & GLFW_MOD_CONTROL) != 0) {
            glfwSetWindowShouldClose(window_, GLFW_TRUE);
            continue;
        }
        // Typing into a slider: the keys are the text's (Esc leaves it).
        if (ImGui::GetIO().WantCaptureKeyboard) {
            continue;
        }
        bool clockMoved = false;
        switch (press.key) {
        case GLFW_KEY_ESCAPE: glfwSetWindowShouldClose(window_, GLFW_TRUE); break;
        case GLFW_KEY_SPACE: host_.clock().togglePlaying(), clockMoved = true; break;
        case GLFW_KEY_R: host_.clock().rewind(), clockMoved = true; break;
        case GLFW_KEY_S: host_.clock().stepOnce(), clockMoved = true; break;
        case GLFW_KEY_L: timeline_.toggleLooping(); break;
        case GLFW_KEY_HOME: host_.camera() = home_; break;
        case GLFW_KEY_F: fitPending_ = true; break;
        default: break;
        }
        // One clock key a frame: each is drawn before the next is taken.
        if (clockMoved) {
            break;
        }
    }
}

void WindowSurface::handleViewMouse()
{
    const ImGuiIO& io = ImGui::GetIO();
    const bool left = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    const bool middle = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS;
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    if (!left && !middle) {
        dragging_ = false;
    } else if (!dragging_) {
        // A drag starts only on the view, from where the button went down.
        if (!io.WantCaptureMouse) {
            dragging_ = true;
            const bool shift = glfwGetKey(window_, GLFW_KEY_LEFT_SHIFT) == GLFW_PRESS ||
                               glfwGetKey(window_, GLFW_KEY_RIGHT_SHIFT) == GLFW_PRESS;
            panning_ = middle || shift;
            dragX_ = x;
            dragY_ = y;
        }
    } else {
        const double dx = x - dragX_, dy = y - dragY_;
        dragX_ = x;
        dragY_ = y;
        Camera& camera = host_.camera();
        if (panning_) {
            // The scene follows the pointer at the target's depth.
            const double perUnit = camera.unitsPerPixel(drawArea().height) * pixelScale();
            camera.pan(-dx * perUnit, dy * perUnit);
        } else if (dx != 0 || dy != 0) {
            camera.orbit(-dx * 0.4, dy * 0.4);
        }
    }
    if (!io.WantCaptureMouse && io.MouseWheel != 0.0f) {
        host_.camera().zoom(std::pow(0.9, io.MouseWheel));
    }
}

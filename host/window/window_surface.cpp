#include "host/window/window_surface.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "host/controls/camera_text.h"
#include "host/gl/pixel_read_back.h"
#include "host/window/widget_listing.h"

namespace {

void ignore(const UserAction& /*action*/) {}

// The frame's overlay (a session's caption) over the view, behind the
// panel's windows: the same blocks the pictures are painted with, from the
// view's top left corner at (`left`, 0), `pixelScale` pixels a GUI unit.
void drawOverlay(const PictureOverlay& overlay, float left, float pixelScale)
{
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const OverlayBlock& block : overlay.blocks) {
        const ImVec2 from((left + static_cast<float>(block.x)) / pixelScale, static_cast<float>(block.y) / pixelScale);
        const ImVec2 to((left + static_cast<float>(block.x + block.width)) / pixelScale,
                        static_cast<float>(block.y + block.height) / pixelScale);
        list->AddRectFilled(from, to, IM_COL32(block.rgb[0], block.rgb[1], block.rgb[2], block.alpha));
    }
}

}  // namespace

WindowSurface::WindowSurface(ModelerHost& host, const WindowOptions& options, std::unique_ptr<GlfwWindow> window)
    : host_(host),
      options_(options),
      window_(std::move(window)),
      act_(ignore),
      view_(host.panel(), act_),
      timeline_(host.clock(), act_)
{}

std::unique_ptr<WindowSurface> WindowSurface::create(ModelerHost& host, const WindowOptions& options,
                                                     std::string* error)
{
    std::unique_ptr<GlfwWindow> window = GlfwWindow::open(options.width, options.height, options.displayLost, error);
    if (!window) {
        return nullptr;
    }
    std::unique_ptr<WindowSurface> surface(new WindowSurface(host, options, std::move(window)));
    std::string warning;
    surface->framebuffer_ = std::make_unique<ViewFramebuffer>(options.samples, &warning);
    if (!warning.empty() && options.warn) {
        options.warn(warning);
    }
    surface->keys_.listenTo(surface->window_->handle());
    surface->window_->startGui();
    surface->keys_.holdTypedKeys(surface->window_->handle());
    return surface;
}

WindowSurface::~WindowSurface()
{
    // The framebuffer goes first, in its own context; the window after it.
    glfwMakeContextCurrent(window_->handle());
    framebuffer_.reset();
}

void WindowSurface::handActionsTo(const ActionSink& sink) { act_ = sink ? sink : ActionSink(ignore); }

double WindowSurface::pixelScale() const
{
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    glfwGetWindowSize(window_->handle(), &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window_->handle(), &pixelWidth, &pixelHeight);
    return windowWidth > 0 ? static_cast<double>(pixelWidth) / windowWidth : 1.0;
}

DrawArea WindowSurface::drawArea() const
{
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    glfwGetWindowSize(window_->handle(), &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window_->handle(), &pixelWidth, &pixelHeight);
    const int panel = static_cast<int>(std::lround(view_.width(static_cast<float>(windowWidth)) * pixelScale()));
    const int left = std::min(panel, std::max(0, pixelWidth - 1));
    const int timeline = std::min(static_cast<int>(std::lround(TimelineView::kHeight * pixelScale())),
                                  std::max(0, pixelHeight - 1));
    return {left, timeline, std::max(1, pixelWidth - left), std::max(1, pixelHeight - timeline)};
}

bool WindowSurface::beginFrame()
{
    pacer_.waitForNextFrame(host_.clock().step());
    keys_.frameBegins(window_->handle());
    glfwPollEvents();
    // Typing into a slider: the keys are the text's (Esc leaves it).
    keys_.take(ImGui::GetIO().WantCaptureKeyboard, [this](const KeyBinding& key) { perform(key); });
    if (glfwWindowShouldClose(window_->handle())) {
        return false;
    }
    glfwMakeContextCurrent(window_->handle());
    const DrawArea view = drawArea();
    fitIfAsked(view);
    // The loop starts again only once the session is over: a session's
    // frames are the same in a window as headless.
    if (sessionEnded_ && timeline_.wrapsAfter(clockSteps_)) {
        act_(UserAction::of(UserAction::Kind::Rewind));
    }
    // The whole window, the panel's column included; the model then clears
    // and draws only its view.
    int pixelWidth = 0, pixelHeight = 0;
    glfwGetFramebufferSize(window_->handle(), &pixelWidth, &pixelHeight);
    glViewport(0, 0, pixelWidth, pixelHeight);
    glClearColor(ModelerHost::kBackground[0], ModelerHost::kBackground[1], ModelerHost::kBackground[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    framebuffer_->bind(pixelWidth, pixelHeight, view);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void WindowSurface::perform(const KeyBinding& key)
{
    switch (key.action.command) {
    case WindowCommand::HandToHost: act_(UserAction::of(key.action.handed)); break;
    case WindowCommand::ToggleLoop: timeline_.toggleLooping(); break;
    case WindowCommand::HomeView: act_(UserAction::view(home_)); break;
    case WindowCommand::FitView: fitPending_ = true; break;
    case WindowCommand::Close: glfwSetWindowShouldClose(window_->handle(), GLFW_TRUE); break;
    }
}

// A measuring repaint of the scene as it is now, with the context current,
// at the view's size (as --camera fit at that size).
void WindowSurface::fitIfAsked(const DrawArea& view)
{
    if (!fitPending_) {
        return;
    }
    fitPending_ = false;
    host_.fitCamera(view.width, view.height);
    act_(UserAction::view(host_.fittedCamera()));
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
    clockSteps_ = host_.clock().steps();
    timeline_.frameDrawn(record.index, clockSteps_);
    timing_.frameDrawn(record.pluginSeconds,
                       std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    drawGui(record);
    if (options_.listWidgets && !widgetsListed_ && !view_.widgets().empty()) {
        widgetsListed_ = true;
        listWidgets(host_.panel(), view_, timeline_);
    }
    // The timing shows from its first quarter second on: listed then.
    if (options_.listWidgets && !timingListed_ && !timing_.text().empty()) {
        timingListed_ = true;
        listPluginTiming(timing_);
    }
    if (options_.listWidgets) {
        listNotice(notice_.takeUnlisted());
    }
    if (options_.keepScreenshot) {
        int pixelWidth = 0, pixelHeight = 0;
        glfwGetFramebufferSize(window_->handle(), &pixelWidth, &pixelHeight);
        screenshot_ = readBack(0, 0, pixelWidth, pixelHeight);
    }
    glfwSwapBuffers(window_->handle());
}

// The panel, the timeline and the mouse on the view: one GUI frame over
// the model's.
void WindowSurface::drawGui(const FrameRecord& record)
{
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    if (!titled_ && !host_.modelName().empty()) {
        // The model's name is known only after init, once the window is open.
        titled_ = true;
        glfwSetWindowTitle(window_->handle(), ("modeler-host: " + host_.modelName()).c_str());
    }
    const ImVec2 windowSize = ImGui::GetIO().DisplaySize;
    drawOverlay(overlay(), static_cast<float>(drawArea().x), static_cast<float>(pixelScale()));
    view_.draw(host_.modelName(), "--camera " + cameraOptionText(host_.camera()), windowSize.x, windowSize.y);
    // A session's frames are the session's own, as headless.
    timeline_.draw({record.index, record.soughtTo, record.time}, view_.width(windowSize.x), windowSize.x, windowSize.y,
                   sessionEnded_);
    timing_.draw(view_.width(windowSize.x), windowSize.y);
    notice_.draw(view_.width(windowSize.x), windowSize.x - view_.width(windowSize.x));
    const Camera& camera = host_.camera();
    mouse_.update(window_->handle(), camera, camera.unitsPerPixel(drawArea().height) * pixelScale(), act_);
    ImGui::Render();
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
}

bool WindowSurface::staysOpen() const { return !options_.closeAfterSession || !sessionEnded_; }

// A press or release, at once, through the panel's own path: the model
// sees it in the very next frame, as headless.
void WindowSurface::setPressed(int controlId, bool pressed) { view_.pressButton(controlId, pressed); }

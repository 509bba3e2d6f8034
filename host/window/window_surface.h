#pragma once
// Frames shown in a GLFW window: the Dear ImGui control panel as a column on
// the left, the 3-D view in the rest of the window (its projection has the
// view's own aspect) above the timeline (timeline_view.h). The view is drawn
// multisampled and resolved (view_framebuffer.h). It orbits with a left
// drag, pans with a middle or Shift+left drag and zooms with the wheel; a
// drag moves the view only by the pointer's moves after its press, so a
// click after a fast move leaves the view as it is. Keys come through
// GLFW's key callback into a queue the frames consume, so a tap however
// short is seen, and a frame takes at most one of the clock's keys, so each
// tap of S is a step: Space plays or pauses, R rewinds, S steps once, L
// turns the loop on or off, Home goes back to the view the run started
// with, F fits the view to what is drawn now, Esc and Ctrl+Q close the
// window. Frames are paced to the clock's step, so the animation plays at
// its own speed. A press or drag on the timeline's scrub bar seeks, once the
// session (if any) is over.
//
// Scripted button presses (sessions) go to the panel's button through the
// same call a mouse press on it makes (ControlPanelView::pressButton), taking
// effect for the next frame exactly as headless, whatever the window's size.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "host/core/modeler_host.h"
#include "host/surface/frame_surface.h"
#include "host/window/control_panel_view.h"
#include "host/window/timeline_view.h"
#include "host/window/view_framebuffer.h"

struct GLFWwindow;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    // multisampling; 1: none
    int samples = HostSetup::kDefaultSamples;
    bool closeAfterSession = false;  // end the loop once the session is over
    bool keepScreenshot = false;     // read back every shown frame for screenshot()
    bool listWidgets = false;        // print the panel's and the timeline's widgets once they are laid out
    // Says a warning (the view cannot be anti-aliased, say), one line.
    std::function<void(const std::string&)> warn;
    // The connection to the display is lost (the X server went away, the
    // window was killed): called instead of the drawing library's own exit,
    // from inside whichever window call found out; it must not return.
    std::function<void()> displayLost;
};

class WindowSurface : public FrameSurface, private ButtonPresser {
public:
    // Null with `error` when no window can be opened (no display, say).
    static std::unique_ptr<WindowSurface> create(ModelerHost& host, const WindowOptions& options, std::string* error);
    ~WindowSurface() override;

    int width() const override { return drawArea().width; }
    int height() const override { return drawArea().height; }
    // The view: the framebuffer right of the panel's column, above the timeline.
    DrawArea drawArea() const override;
    bool beginFrame() override;
    Image capture() override;
    void finishFrame(const FrameRecord& record) override;
    bool staysOpen() const override;
    Image screenshot() override { return screenshot_; }
    ButtonPresser& buttons() override { return *this; }
    long long takeSeek() override;

    // From now on staysOpen() follows closeAfterSession.
    void sessionEnded() override { sessionEnded_ = true; }

private:
    WindowSurface(ModelerHost& host, const WindowOptions& options);
    void setPressed(int controlId, bool pressed) override;
    struct QueuedKey {
        int key;
        int mods;
    };
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    // Applies the queued keys up to and including the first that moves the clock.
    void consumeKeys();
    void handleViewMouse();
    void listWidgets();
    Image readBack(int x, int y, int width, int height) const;
    // Framebuffer pixels per window unit (above 1 on a scaled display).
    double pixelScale() const;

    ModelerHost& host_;
    WindowOptions options_;
    GLFWwindow* window_ = nullptr;
    bool imguiReady_ = false;
    ControlPanelView view_;
    TimelineView timeline_;
    std::unique_ptr<ViewFramebuffer> framebuffer_;
    std::deque<QueuedKey> keys_;
    bool fitPending_ = false;
    bool homeKnown_ = false;
    Camera home_;               // the view of the run's first frame
    long long clockFrame_ = 0;  // the clock's frame in the frame last drawn
    // A drag of the view: from the press on, by the pointer's moves since.
    bool dragging_ = false;
    bool panning_ = false;
    double dragX_ = 0, dragY_ = 0;
    bool sessionEnded_ = false;
    bool widgetsListed_ = false;
    bool titled_ = false;
    double nextFrameAt_ = 0;
    Image screenshot_;
};

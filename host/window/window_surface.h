#pragma once
// Frames shown in a GLFW window: the Dear ImGui control panel as a column on
// the left, the 3-D view in the rest of the window (its projection has the
// view's own aspect) above the timeline (timeline_view.h). The view is drawn
// multisampled and resolved (view_framebuffer.h), moved by the mouse
// (view_mouse.h) and by the keys of its table (key_bindings.h), queued as
// they are pressed (key_queue.h). Frames are paced to the clock's step
// (frame_pacer.h), so the animation plays at its own speed. A press or drag
// on the timeline's scrub bar seeks, once the session (if any) is over.
//
// What the user does (a key, a widget, a drag) is handed to the host as an
// action (FrameSurface::handActionsTo), applied by the one function a
// session's steps go through (apply_action.h); the window keeps only what
// is its own: the loop, the view it started with, a fit asked for, closing.
//
// Scripted button presses (sessions) go to the panel's button through the
// same call a mouse press on it makes (ControlPanelView::pressButton), taking
// effect for the next frame exactly as headless, whatever the window's size.

#include <functional>
#include <memory>
#include <string>

#include "host/core/modeler_host.h"
#include "host/surface/frame_surface.h"
#include "host/window/control_panel_view.h"
#include "host/window/frame_pacer.h"
#include "host/window/glfw_window.h"
#include "host/window/key_queue.h"
#include "host/window/notice_view.h"
#include "host/window/plugin_timing_view.h"
#include "host/window/timeline_view.h"
#include "host/window/view_framebuffer.h"
#include "host/window/view_mouse.h"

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
    bool showsEveryFrame() const override { return true; }
    bool staysOpen() const override;
    Image screenshot() override { return screenshot_; }
    ButtonPresser& buttons() override { return *this; }
    void handActionsTo(const ActionSink& sink) override;

    // From now on staysOpen() follows closeAfterSession.
    void sessionEnded() override { sessionEnded_ = true; }
    void showNotice(const std::string& line, bool problem) override { notice_.show(line, problem); }

private:
    WindowSurface(ModelerHost& host, const WindowOptions& options, std::unique_ptr<GlfwWindow> window);
    void setPressed(int controlId, bool pressed) override;
    // What a key does: its action handed to the host, or the window's own.
    void perform(const KeyBinding& key);
    // The fitted view, measured now, when F asked for it.
    void fitIfAsked(const DrawArea& view);
    void drawGui(const FrameRecord& record);
    Image readBack(int x, int y, int width, int height) const;
    // Framebuffer pixels per window unit (above 1 on a scaled display).
    double pixelScale() const;

    ModelerHost& host_;
    WindowOptions options_;
    std::unique_ptr<GlfwWindow> window_;
    ActionSink act_;  // the host's, once handed; until then nothing takes the actions
    ControlPanelView view_;
    TimelineView timeline_;
    PluginTimingView timing_;
    NoticeView notice_;
    std::unique_ptr<ViewFramebuffer> framebuffer_;
    KeyQueue keys_;
    ViewMouse mouse_;
    FramePacer pacer_;
    bool fitPending_ = false;
    bool homeKnown_ = false;
    Camera home_;               // the view of the run's first frame
    long long clockSteps_ = 0;  // the clock's steps in the frame last drawn
    bool sessionEnded_ = false;
    bool widgetsListed_ = false;
    bool timingListed_ = false;
    bool titled_ = false;
    Image screenshot_;
};

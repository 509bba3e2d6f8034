#pragma once
// Frames shown in a GLFW window: the Dear ImGui control panel as a column on
// the left, the 3-D view in the rest of the window (its projection has the
// view's own aspect). The view orbits with a left drag and zooms with the
// wheel; Space plays or pauses, R rewinds, S steps once. Frames are paced to
// the clock's step, so the animation plays at its own speed.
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

struct GLFWwindow;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    int samples = 4;                 // multisampling; 1: none
    bool closeAfterSession = false;  // end the loop once the session is over
    bool keepScreenshot = false;     // read back every shown frame for screenshot()
    bool listWidgets = false;        // print the panel's widgets once they are laid out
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
    // The view: the framebuffer right of the panel's column.
    DrawArea drawArea() const override;
    bool beginFrame() override;
    Image capture() override;
    void finishFrame(const FrameRecord& record) override;
    bool staysOpen() const override;
    Image screenshot() override { return screenshot_; }
    ButtonPresser& buttons() override { return *this; }

    // From now on staysOpen() follows closeAfterSession.
    void sessionEnded() override { sessionEnded_ = true; }

private:
    WindowSurface(ModelerHost& host, const WindowOptions& options);
    void setPressed(int controlId, bool pressed) override;
    void handleViewInput();
    Image readBack(int x, int y, int width, int height) const;
    // Framebuffer pixels per window unit (above 1 on a scaled display).
    double pixelScale() const;

    ModelerHost& host_;
    WindowOptions options_;
    GLFWwindow* window_ = nullptr;
    bool imguiReady_ = false;
    ControlPanelView view_;
    bool sessionEnded_ = false;
    bool widgetsListed_ = false;
    bool titled_ = false;
    double nextFrameAt_ = 0;
    Image screenshot_;
};

#pragma once
// Frames shown in a GLFW window with the Dear ImGui control panel over the
// 3-D view. The view orbits with a left drag outside the panel and zooms
// with the wheel; Space plays or pauses, R rewinds. Frames are paced to the
// clock's step, so the animation plays at its own speed.
//
// Scripted button presses (sessions) are delivered as mouse clicks on the
// panel's on-screen button, through ImGui, exactly as a user's click.

#include <deque>
#include <memory>
#include <string>

#include "host/core/modeler_host.h"
#include "host/surface/frame_surface.h"
#include "host/window/control_panel_view.h"

struct GLFWwindow;

struct WindowOptions {
    int width = 640;
    int height = 480;
    bool closeAfterSession = false;  // end the loop once the session is over
    bool keepScreenshot = false;     // read back every shown frame for screenshot()
    bool listWidgets = false;        // print the panel's widgets once they are laid out
};

class WindowSurface : public FrameSurface, private ButtonPresser {
public:
    // Null with `error` when no window can be opened (no display, say).
    static std::unique_ptr<WindowSurface> create(ModelerHost& host, const WindowOptions& options, std::string* error);
    ~WindowSurface() override;

    int width() const override;
    int height() const override;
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
    void applyScriptedPointer();
    void handleViewInput();
    Image readBackBuffer() const;

    struct PointerEvent {
        int controlId;
        bool down;
    };

    ModelerHost& host_;
    WindowOptions options_;
    GLFWwindow* window_ = nullptr;
    bool imguiReady_ = false;
    ControlPanelView view_;
    std::deque<PointerEvent> script_;
    bool pointerActive_ = false;
    bool pointerDown_ = false;
    float pointerX_ = 0, pointerY_ = 0;
    bool sessionEnded_ = false;
    bool widgetsListed_ = false;
    bool titled_ = false;
    double nextFrameAt_ = 0;
    Image screenshot_;
};

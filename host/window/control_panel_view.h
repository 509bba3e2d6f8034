#pragma once
// The window's control panel, drawn with Dear ImGui as a column down the
// window's left side: the clock (time, frame, playing or paused) with Play or
// Pause, Rewind and Step, then whatever the plug-in registered, its sliders
// and buttons in registration order. The column's right edge can be dragged
// to make it wider or narrower. Call draw between ImGui::NewFrame and
// ImGui::Render.
//
// A button of the plug-in's goes down and up through pressButton, whether a
// mouse press on the panel or a session asked for it: the one path, and no
// screen coordinates, so a press reaches its button however small the window.

#include <map>
#include <string>

#include "host/controls/animation_clock.h"
#include "host/controls/control_panel.h"

struct WidgetRect {
    float x = 0, y = 0, width = 0, height = 0;  // window pixels, origin top left
};

class ControlPanelView {
public:
    static constexpr float kDefaultWidth = 320;
    static constexpr float kMinimumWidth = 120;
    static constexpr float kMinimumViewWidth = 80;  // the 3-D view keeps at least this much

    ControlPanelView(ControlPanel& panel, AnimationClock& clock) : panel_(panel), clock_(clock) {}

    // The column's width for a window of `windowWidth`: as last set by the
    // user (or the default), held so the view keeps its share.
    float width(float windowWidth) const;

    // Draws the panel down the left of a window of windowWidth x
    // windowHeight, titled with the model's name, and applies what the user
    // did to it. `frame`, `time` and `playing` are shown as they were for
    // the frame just drawn.
    void draw(const std::string& modelName, int frame, double time, bool playing, float windowWidth,
              float windowHeight);

    // A button of the plug-in's goes down or up; the model sees it from its
    // next frame on.
    void pressButton(int controlId, bool down);

    // Where each registered control was drawn in the last draw(), by id.
    const std::map<int, WidgetRect>& widgets() const { return widgets_; }

private:
    ControlPanel& panel_;
    AnimationClock& clock_;
    float width_ = kDefaultWidth;
    std::map<int, WidgetRect> widgets_;
    std::map<int, bool> mouseHeld_;  // by id: the mouse holds the button down
};

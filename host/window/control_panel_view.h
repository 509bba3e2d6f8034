#pragma once
// The window's control panel, drawn with Dear ImGui as a column down the
// window's left side: the keys and the mouse, the view as a --camera value
// (with a button that copies it), then whatever the plug-in registered, its
// sliders and buttons in registration order. A slider's typed value is kept
// exactly as typed when it lies on the slider's steps (2.5 stays 2.5, not
// the nearest multiple of the single-precision step); a pressed button is
// drawn pressed and named under the buttons for a while after. The column's right edge can be dragged
// to make it wider or narrower. Call draw between ImGui::NewFrame and
// ImGui::Render.
//
// What the user does on the panel (a slider moved, a button held or let
// go) is handed to the host as an action, applied as a session's line is
// (apply_action.h). A button of the plug-in's then goes down and up
// through pressButton, whether a mouse press on the panel or a session
// asked for it: the one path, and no screen coordinates, so a press
// reaches its button however small the window.

#include <map>
#include <string>

#include "host/controls/control_panel.h"
#include "host/controls/user_action.h"

struct WidgetRect {
    float x = 0, y = 0, width = 0, height = 0;  // window pixels, origin top left
};

class ControlPanelView {
public:
    static constexpr float kDefaultWidth = 320;
    static constexpr float kMinimumWidth = 120;
    static constexpr float kMinimumViewWidth = 80;  // the 3-D view keeps at least this much

    static constexpr double kFeedbackSeconds = 2.0;  // how long a press stays named

    // `act` takes what the user does on the panel (it outlives the view).
    ControlPanelView(ControlPanel& panel, const ActionSink& act) : panel_(panel), act_(act) {}

    // The column's width for a window of `windowWidth`: as last set by the
    // user (or the default), held so the view keeps its share.
    float width(float windowWidth) const;

    // Draws the panel down the left of a window of windowWidth x
    // windowHeight, titled with the model's name, and hands on what the
    // user did to it. `camera` is the view's --camera value.
    void draw(const std::string& modelName, const std::string& camera, float windowWidth, float windowHeight);

    // A button of the plug-in's goes down or up; the model sees it from its
    // next frame on.
    void pressButton(int controlId, bool down);

    // Where each registered control was drawn in the last draw(), by id.
    const std::map<int, WidgetRect>& widgets() const { return widgets_; }
    // Where the last draw() put the camera line's Copy button, and its text.
    const WidgetRect& copyButton() const { return copyButton_; }
    const WidgetRect& cameraLine() const { return cameraLine_; }
    // The line the last draw() showed under the buttons ("pressed \"save\""),
    // or empty.
    const std::string& feedback() const { return feedback_; }

    // The value a slider takes when the user leaves it at `value`: as it
    // is when it lies on the slider's steps, otherwise the nearest step.
    static double keptAsTyped(const Control& slider, double value);

private:
    void drawCameraLine(const std::string& camera);

    ControlPanel& panel_;
    const ActionSink& act_;
    float width_ = kDefaultWidth;
    std::map<int, WidgetRect> widgets_;
    WidgetRect copyButton_;
    WidgetRect cameraLine_;
    std::map<int, bool> mouseHeld_;  // by id: the mouse holds the button down
    std::string lastPressed_;        // the label of the button pressed last
    double lastPressedAt_ = -1e9;    // ImGui's time of that press
    std::string feedback_;
};

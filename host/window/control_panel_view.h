#pragma once
// The window's control panel, drawn with Dear ImGui from whatever the
// plug-in registered: its sliders and buttons in registration order, then
// play, pause and rewind with the animation time. Call between
// ImGui::NewFrame and ImGui::Render.

#include <map>
#include <string>

#include "host/core/animation_clock.h"
#include "host/core/control_panel.h"

struct WidgetRect {
    float x = 0, y = 0, width = 0, height = 0;  // window pixels, origin top left
};

class ControlPanelView {
public:
    ControlPanelView(ControlPanel& panel, AnimationClock& clock) : panel_(panel), clock_(clock) {}

    // Draws the panel, titled with the model's name, and applies what the
    // user did to it. `frame` and `time` are shown as they were for the
    // frame just drawn.
    void draw(const std::string& modelName, int frame, double time);

    // Where each registered control was drawn in the last draw(), by id.
    const std::map<int, WidgetRect>& widgets() const { return widgets_; }

private:
    ControlPanel& panel_;
    AnimationClock& clock_;
    std::map<int, WidgetRect> widgets_;
};

#pragma once
// The plug-in's cost shown in the window, at the foot of the panel's
// column: "plug-in 1.84 ms · 59.9 fps", the mean time of redraw_driver over
// the frames of the last quarter second (FrameRecord::pluginSeconds) and the
// frames the window drew a second then. It changes four times a second, so
// that it can be read. Call draw between ImGui::NewFrame and ImGui::Render.

#include <string>

#include "host/window/control_panel_view.h"

class PluginTimingView {
public:
    static constexpr double kUpdateSeconds = 0.25;

    // A frame drawn at `now` (seconds on a monotonic clock) whose
    // redraw_driver took `pluginSeconds`.
    void frameDrawn(double pluginSeconds, double now);

    // Empty until the first quarter second is over.
    const std::string& text() const { return text_; }

    // Draws the text over the bottom of the panel's column, `columnWidth`
    // wide in a window `windowHeight` high, over every window's contents.
    void draw(float columnWidth, float windowHeight);
    // Where the text went in the last draw() that showed one.
    const WidgetRect& rect() const { return rect_; }

private:
    std::string text_;
    WidgetRect rect_;
    bool started_ = false;
    double since_ = 0;  // when the frames counted began
    double pluginSeconds_ = 0;
    int frames_ = 0;
};

// "plug-in 1.84 ms · 59.9 fps", in the C locale whatever the plug-in sets.
std::string pluginTimingText(double pluginSeconds, double framesPerSecond);

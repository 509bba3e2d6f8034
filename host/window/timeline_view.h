#pragma once
// The timeline under the window's 3-D view, drawn with Dear ImGui: Play or
// Pause, Rewind, Step and Loop, the scrub bar, then the clock's frame and
// time. The scrub bar spans frame 0 (its left end) to the furthest frame
// the clock has reached (its right end); pressing or dragging on it asks
// for a seek to the frame under the pointer, at most one a drawn frame and
// none while the pointer stays on the frame last asked for. With Loop
// on, playing past the furthest frame the clock reached while Loop was off
// starts again from frame 0, so the session's span (or the part of the
// animation seen so far) repeats. Call draw between ImGui::NewFrame and
// ImGui::Render.

#include <map>
#include <string>

#include "host/controls/animation_clock.h"
#include "host/window/control_panel_view.h"

class TimelineView {
public:
    static constexpr float kHeight = 34;  // window pixels, taken from the view's bottom

    explicit TimelineView(AnimationClock& clock) : clock_(clock) {}

    // Draws the bar from `left` to the window's right edge along its
    // bottom, showing the clock's frame and time as the frame just drawn
    // had them, and applies what the user did to it. The scrub bar takes
    // the pointer only when `canSeek`.
    void draw(long long frame, double time, float left, float windowWidth, float windowHeight, bool canSeek);

    // The frame the scrub bar asked for since the last call, or -1.
    long long takeSeek();
    // The scrub bar's frame at window x `x` along a bar from `barX`,
    // `barWidth` wide, spanning 0..`span`: the nearest, clamped to it.
    static long long scrubFrameAt(double x, double barX, double barWidth, long long span);

    bool looping() const { return looping_; }
    void toggleLooping() { looping_ = !looping_; }
    // The clock's frame just drawn.
    void frameDrawn(long long frame);
    // Whether the clock starts again from frame 0 before the next frame:
    // looping, playing, and past the loop's end.
    bool wrapsAfter(long long frame) const;

    // Where each of its widgets was drawn in the last draw(): "play",
    // "rewind", "step", "loop", "scrub".
    const std::map<std::string, WidgetRect>& widgets() const { return widgets_; }

private:
    AnimationClock& clock_;
    bool looping_ = false;
    long long loopEnd_ = 0;     // the furthest frame reached while not looping
    long long furthest_ = 0;    // the furthest frame reached: the scrub bar's span
    long long seek_ = -1;       // asked for and not yet taken
    long long lastAsked_ = -1;  // during a press on the bar
    std::map<std::string, WidgetRect> widgets_;
};

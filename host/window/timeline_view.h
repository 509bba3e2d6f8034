#pragma once
// The timeline under the window's 3-D view, drawn with Dear ImGui: Play or
// Pause, Rewind, Step and Loop, the scrub bar, then the clock's frame and
// time. The scrub bar spans frame 0 (its left end) to the furthest frame
// the clock has reached (its right end); pressing or dragging on it asks
// for a seek to the frame under the pointer, at most one a drawn frame and
// none while the pointer stays on the frame last asked for. The buttons
// and the bar hand the host actions (Play or Pause, Rewind, Step, a seek),
// applied as a session's lines are (apply_action.h). With Loop
// on, playing past the furthest frame the clock reached while Loop was off
// starts again from frame 0, so the session's span (or the part of the
// animation seen so far) repeats. Call draw between ImGui::NewFrame and
// ImGui::Render.

#include <map>
#include <string>

#include "host/controls/animation_clock.h"
#include "host/controls/user_action.h"
#include "host/window/control_panel_view.h"

class TimelineView {
public:
    static constexpr float kHeight = 34;  // window pixels, taken from the view's bottom

    // `act` takes what the user does on the timeline (it outlives the view).
    TimelineView(const AnimationClock& clock, const ActionSink& act) : clock_(clock), act_(act) {}

    // Draws the bar from `left` to the window's right edge along its
    // bottom, showing the clock's frame and time as the frame just drawn
    // had them, and hands on what the user did to it. The scrub bar takes
    // the pointer only when `canSeek`.
    void draw(long long frame, double time, float left, float windowWidth, float windowHeight, bool canSeek);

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
    const AnimationClock& clock_;
    const ActionSink& act_;
    bool looping_ = false;
    long long loopEnd_ = 0;     // the furthest frame reached while not looping
    long long furthest_ = 0;    // the furthest frame reached: the scrub bar's span
    long long lastAsked_ = -1;  // during a press on the bar
    std::map<std::string, WidgetRect> widgets_;
};

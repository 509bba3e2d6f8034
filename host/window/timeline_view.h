#pragma once
// The timeline under the window's 3-D view, drawn with Dear ImGui: Play or
// Pause, Rewind, Step and Loop, the scrub bar, then the frame's number and
// time. Frames are numbered as the run's outputs number them, every frame
// drawn from 0 (frame_steps.h), so the timeline's frame N is --frames N's.
// The scrub bar spans frame 0 (its left end) to the latest frame drawn
// (its right end, held while the bar is pressed); pressing or dragging on
// it asks for a seek to the frame under the pointer, at most one a drawn
// frame and none while the pointer stays on the frame last asked for. The
// buttons and the bar hand the host actions (Play or Pause, Rewind, Step,
// a seek), applied as a session's lines are (apply_action.h). With Loop
// on, playing past the furthest point the clock reached while Loop was off
// starts the clock again from 0, so the session's span (or the part of the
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

    // What the timeline shows of the frame just drawn: its number, the
    // frame a seek's frame shows again (-1 for a frame drawn in turn) and
    // its time.
    struct Shown {
        long long frame = 0;
        long long soughtTo = -1;
        double time = 0;
    };

    // Draws the bar from `left` to the window's right edge along its
    // bottom, showing `shown`, and hands on what the user did to it. The
    // scrub bar takes the pointer only when `canSeek`.
    void draw(const Shown& shown, float left, float windowWidth, float windowHeight, bool canSeek);

    // The readout: the frame's number and its time, and for a seek's frame
    // the frame it shows again.
    static std::string readout(const Shown& shown);

    // The scrub bar's frame at window x `x` along a bar from `barX`,
    // `barWidth` wide, spanning 0..`span`: the nearest, clamped to it.
    static long long scrubFrameAt(double x, double barX, double barWidth, long long span);

    bool looping() const { return looping_; }
    void toggleLooping() { looping_ = !looping_; }
    // The frame just drawn, numbered `frame`, with the clock at `clockSteps`.
    void frameDrawn(long long frame, long long clockSteps);
    // Whether the clock starts again from 0 before the next frame: looping,
    // playing, and the clock at `clockSteps` past the loop's end.
    bool wrapsAfter(long long clockSteps) const;

    // Where each of its widgets was drawn in the last draw(): "play",
    // "rewind", "step", "loop", "scrub".
    const std::map<std::string, WidgetRect>& widgets() const { return widgets_; }

private:
    const AnimationClock& clock_;
    const ActionSink& act_;
    bool looping_ = false;
    long long loopEnd_ = 0;     // the clock's furthest steps reached while not looping
    long long latest_ = 0;      // the latest frame drawn: the scrub bar's span
    long long pressSpan_ = -1;  // the span while the bar is pressed, -1 when it is not
    long long lastAsked_ = -1;  // during a press on the bar
    std::map<std::string, WidgetRect> widgets_;
};

#pragma once
// What is done to a run, as one value: a slider set, a button pressed or
// released, the clock played, paused, rewound or stepped, a seek, a new
// view. The window's keys, widgets and mouse hand these to the host, and a
// session's steps become them; applyAction (apply_action.h) carries each
// out the same way, whichever made it.

#include <functional>

#include "host/controls/camera.h"

struct UserAction {
    enum class Kind { SetSlider, Press, Release, Play, Pause, TogglePlaying, Rewind, Step, Seek, Camera };
    Kind kind = Kind::Play;
    int control = 0;      // SetSlider, Press, Release: the control's id
    double value = 0;     // SetSlider
    long long frame = 0;  // Seek: the frame shown again, by number (frame_steps.h)
    Camera camera;        // Camera: the view from the next frame on

    // One that needs nothing more than its kind: Play, Pause, TogglePlaying, Rewind, Step.
    static UserAction of(Kind kind)
    {
        UserAction action;
        action.kind = kind;
        return action;
    }
    static UserAction setSlider(int control, double value)
    {
        UserAction action = of(Kind::SetSlider);
        action.control = control;
        action.value = value;
        return action;
    }
    static UserAction button(int control, bool pressed)
    {
        UserAction action = of(pressed ? Kind::Press : Kind::Release);
        action.control = control;
        return action;
    }
    static UserAction seek(long long frame)
    {
        UserAction action = of(Kind::Seek);
        action.frame = frame;
        return action;
    }
    static UserAction view(const Camera& camera)
    {
        UserAction action = of(Kind::Camera);
        action.camera = camera;
        return action;
    }
};

// Whether an action of this kind moves the animation clock.
inline bool movesTheClock(UserAction::Kind kind)
{
    return kind == UserAction::Kind::Play || kind == UserAction::Kind::Pause ||
           kind == UserAction::Kind::TogglePlaying || kind == UserAction::Kind::Rewind ||
           kind == UserAction::Kind::Step;
}

// Where a surface hands what its user does, each action as it is done.
using ActionSink = std::function<void(const UserAction&)>;

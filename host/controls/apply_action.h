#pragma once
// The one place an action takes effect, for a session's steps and the
// window's keys, widgets and mouse alike: so a frame drawn after a key is
// the frame drawn after the session line that does the same.

#include "host/controls/animation_clock.h"
#include "host/controls/button_presser.h"
#include "host/controls/camera.h"
#include "host/controls/control_panel.h"
#include "host/controls/user_action.h"

// What actions act on: the run's panel, clock and camera, the presser its
// buttons go down and up through, and the seek asked for.
struct ActionTargets {
    ControlPanel& panel;
    AnimationClock& clock;
    ButtonPresser& buttons;
    Camera& camera;
    // A seek asked for and not yet drawn: the next frame shows frame N
    // again (ModelerHost::drawFrameAt); -1 for none.
    long long seekTo = -1;
};

// Carries out `action` on `targets` at once; a seek is kept in
// targets.seekTo for the frame that draws it (the latest one wins).
void applyAction(const UserAction& action, ActionTargets& targets);

// The seek asked for since the last call, or -1.
long long takeSeek(ActionTargets& targets);

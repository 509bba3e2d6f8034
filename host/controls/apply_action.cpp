/*
 * Carries out one user action at once on the slider panel, the buttons or the clock, but only
 * notes a seek or a camera in the targets, for the caller to act on.
 */
#include "host/controls/apply_action.h"

void applyAction(const UserAction& action, ActionTargets& targets)
{
    switch (action.kind) {
    case UserAction::Kind::SetSlider: targets.panel.setSlider(action.control, action.value); break;
    case UserAction::Kind::Press: targets.buttons.setPressed(action.control, true); break;
    case UserAction::Kind::Release: targets.buttons.setPressed(action.control, false); break;
    case UserAction::Kind::Play: targets.clock.play(); break;
    case UserAction::Kind::Pause: targets.clock.pause(); break;
    case UserAction::Kind::TogglePlaying: targets.clock.togglePlaying(); break;
    case UserAction::Kind::Rewind: targets.clock.rewind(); break;
    case UserAction::Kind::Step: targets.clock.stepOnce(); break;
    case UserAction::Kind::Seek: targets.seekTo = action.frame; break;
    case UserAction::Kind::Camera: targets.camera = action.camera; break;
    }
}

long long takeSeek(ActionTargets& targets)
{
    // Reading clears the request to -1, meaning none, so each seek is handed out once; of two made
    // before this call, the later wins.
    const long long seek = targets.seekTo;
    targets.seekTo = -1;
    return seek;
}

#pragma once
// The sessions the checks play, planned from the controls the plug-in
// registered: the sweep (the initial panel playing, then every button
// pressed and held, every slider at its range's ends, its initial value and
// values between) and seeded random sessions that do the same in a random
// order. Each is a list of frames with the actions taken before each, so it
// can be played, named at its failing frame, and written as a session file
// the host replays.

#include <string>
#include <vector>

#include "host/controls/control_panel.h"
#include "host/controls/user_action.h"
#include "host/validate/validation_check.h"

struct SessionFrame {
    std::vector<UserAction> actions;  // taken before the frame is drawn
};

struct SessionPlan {
    std::string name;  // "the sweep", "seed 3"
    std::vector<SessionFrame> frames;
};

// How long each kind of session is at each strictness.
struct SessionSizes {
    int firstFrames;    // the initial panel, playing, before anything is moved
    int holdFrames;     // a button held, or a slider at one value
    int betweenValues;  // random values a slider takes between its ends
    int seeds;          // random sessions
    int framesPerSeed;
};
const SessionSizes& sessionSizes(Strictness strictness);

SessionPlan sweepSession(const ControlPanel& panel, Strictness strictness);
SessionPlan randomSession(const ControlPanel& panel, unsigned seed, Strictness strictness);

// The plan as the host's session language: `modeler-host PLUGIN --session
// FILE` draws the same frames.
std::string sessionText(const SessionPlan& plan, const ControlPanel& panel);

// The file a random session of `seed` is written to, in the check's folder.
std::string replaySessionName(unsigned seed);

// The panel as a failure names it: the sliders away from their initial
// value and the buttons held ("size 1 (its maximum), jump held"), or
// "the initial panel".
std::string panelText(const ControlPanel& panel);

#pragma once
// A planned session played frame by frame on the plug-in, every frame
// inspected (frame_state_checks.h): the first fault with its frame and the
// panel it was drawn with.

#include <string>
#include <vector>

#include "host/validate/check_sessions.h"
#include "host/validate/frame_state_checks.h"
#include "host/validate/plugin_under_test.h"

struct SessionFault {
    int frame = -1;     // of the session; -1: none
    std::string fault;  // what the frame left behind
    std::string panel;  // panelText when it was drawn
    bool found() const { return frame >= 0; }
    // "seed 3, frame 412, redraw_driver: FAULT; drawn with "size" at 1 (its maximum)"
    std::string text(const std::string& session) const;
};

// Plays `plan` from where the plug-in is; each frame is told to
// check_progress with the session's name. Stops at the first fault.
SessionFault playSession(PluginUnderTest& plugin, const SessionPlan& plan, const std::vector<FrameAspect>& aspects);

// The sweep (sweepSession) played from where the plug-in is, nothing
// inspected: for the checks that look at what the whole session did.
void playSweep(PluginUnderTest& plugin, Strictness strictness);

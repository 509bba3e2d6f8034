#pragma once
// The host's one frame loop, the same for the headless and the window
// surface: per frame, the session's next commands, the model's frame, then
// the frame's outputs.

#include <functional>
#include <string>

#include "host/app/plugin_reload.h"
#include "host/app/plugin_stats.h"
#include "host/controls/apply_action.h"
#include "host/core/modeler_host.h"
#include "host/output/run_outputs.h"
#include "host/session/session_runner.h"
#include "host/surface/frame_surface.h"

struct LoopResult {
    bool ok = true;
    std::string error;  // when !ok: one line
    int stoppedBy = 0;  // the signal that stopped the loop early (stop_signals.h), or 0
};

// First, when the run shows the fitted view, measures it
// (ModelerHost::fitCamera) with the GL context current, the panel as the
// plug-in's init left it. Then runs until the session (when given) is over
// and the surface does not stay open, until the surface closes, or until a
// stop signal comes (then after the frame being drawn, so at least one
// frame is drawn). Every frame drawn goes to `outputs`, which count them.
// `userActions` is what the surface's actions (FrameSurface::handActionsTo)
// are applied to: a frame that is not the session's draws the seek it holds.
// `sessionOver` is called once when the session ends and the surface stays
// open past it. With `reload` (--watch) the plug-in may be replaced between
// frames; the frame after a replacement is the one the run would draw
// next, replayed from 0 in the new plug-in as a seek is. `stats`, when
// given, is handed every frame drawn (--stats).
LoopResult runFrameLoop(ModelerHost& host, FrameSurface& surface, SessionRunner* session, RunOutputs& outputs,
                        ActionTargets& userActions, const std::function<void()>& sessionOver = {},
                        PluginReload* reload = nullptr, PluginStats* stats = nullptr);

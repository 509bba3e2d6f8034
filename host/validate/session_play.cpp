/*
 * Plays a planned session frame by frame: a frame's actions are applied first, then the draw runs
 * between checks.before and checks.after, which gives an empty string or the fault. The first
 * fault ends the session and is returned with its frame index and the panel's text.
 */
#include "host/validate/session_play.h"

std::string SessionFault::text(const std::string& session) const
{
    const std::string where = session == "the sweep" ? "" : session + ", ";
    return where + "frame " + std::to_string(frame) + ", redraw_driver: " + fault + "; drawn with " + panel;
}

SessionFault playSession(PluginUnderTest& plugin, const SessionPlan& plan, const std::vector<FrameAspect>& aspects)
{
    FrameStateChecks checks(aspects);
    plugin.setContext(plan.name == "the sweep" ? "" : plan.name);
    int area[4];
    plugin.viewport(area);
    SessionFault found;
    for (size_t i = 0; i < plan.frames.size() && !found.found(); ++i) {
        for (const UserAction& action : plan.frames[i].actions) {
            plugin.apply(action);
        }
        // Marks where this frame's own monitor lines begin, so that lines left by earlier frames
        // or by the actions above are not held against the draw.
        const size_t linesBefore = plugin.monitorLines().size();
        plugin.beginFrame();
        checks.before(area);
        const FrameRecord record = plugin.drawFrame();
        const std::vector<std::string> lines(plugin.monitorLines().begin() + static_cast<long>(linesBefore),
                                             plugin.monitorLines().end());
        const std::string fault = checks.after(record, lines);
        if (!fault.empty()) {
            // Setting the frame ends the loop through found(), but only after endFrame has closed
            // this frame too.
            found = {static_cast<int>(i), fault, panelText(plugin.host().panel())};
        }
        plugin.endFrame(record);
    }
    return found;
}

void playSweep(PluginUnderTest& plugin, Strictness strictness)
{
    playSession(plugin, sweepSession(plugin.host().panel(), strictness), {});
}

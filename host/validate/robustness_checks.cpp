// Robustness: seeded random sessions, long enough to find what a short run
// does not, every frame inspected as the drawing checks inspect the sweep.
// Each seed's session is written to the check's own folder before it plays,
// so a failure (a crash too) names the file that replays it.

#include <cstdio>

#include "host/validate/check_families.h"
#include "host/validate/file_call_watch.h"
#include "host/validate/session_play.h"

namespace {

// The seed's session as a file in the check's own folder; its path, or
// empty when there is no folder (in-process) or it cannot be written.
std::string writeSession(const CheckSettings& settings, const SessionPlan& plan, const ControlPanel& panel,
                         unsigned seed)
{
    if (settings.checkFolder.empty()) {
        return "";
    }
    const std::string path = settings.checkFolder + "/" + replaySessionName(seed);
    const std::string text = sessionText(plan, panel);
    HostsOwnWrites own;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        return "";
    }
    const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && whole ? path : "";
}

CheckOutcome randomSessions(const CheckSettings& settings)
{
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    // One seed per process (the validator runs the check once per seed), so
    // that each session starts from a fresh plug-in, as its replay does.
    const unsigned seed = settings.seed != 0 ? settings.seed : 1;
    const SessionPlan plan = randomSession(plugin->host().panel(), seed, settings.strictness);
    writeSession(settings, plan, plugin->host().panel(), seed);
    const SessionFault fault = playSession(*plugin, plan, allFrameAspects());
    return fault.found() ? failed(fault.text(plan.name)) : passed();
}

}  // namespace

std::vector<ValidationCheck> robustnessChecks()
{
    return {
        {"robustness.random-sessions",
         "seeded random sessions (3 of 1000 frames; 1 of 300 with --quick, 10 of 2000 with --strict): sliders at "
         "their ends, initial and random values, buttons held and let go, the clock playing, pausing and "
         "rewinding; no crash, no exit, every frame returns and passes every drawing check",
         300, randomSessions, true},
    };
}

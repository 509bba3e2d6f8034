// Files: a plug-in writes nowhere but its work folder. Seen by its file
// calls, wherever they go: the check runs in modeler-host, whose own open,
// fopen, rename and kin note every write outside the work folder
// (file_call_watch.h), with the kernel refusing such writes where it can
// (write_fence.h); the sweep is played, so a write made only while a button
// is held is seen too.

#include "host/validate/check_families.h"
#include "host/validate/file_call_watch.h"
#include "host/validate/session_play.h"
#include "host/validate/write_fence.h"

namespace {

CheckOutcome nothingOutsideWorkFolder(const CheckSettings& settings)
{
    if (!fileCallWatchArmed()) {
        return skipped("the plug-in's file calls are watched only in a check of its own (not --in-process)");
    }
    std::string error;
    std::unique_ptr<PluginUnderTest> plugin = PluginUnderTest::ready(settings, &error);
    if (plugin) {
        playSweep(*plugin, settings.strictness);
    }
    const std::vector<std::string> writes = writesOutsideWorkFolder();
    if (!writes.empty()) {
        // "fopen /x/y": the call, then the path.
        const std::string& first = writes.front();
        const size_t space = first.find(' ');
        return failed(first.substr(0, space) + " wrote " + first.substr(space + 1) + ", outside its work folder" +
                      (writes.size() > 1 ? " (and " + std::to_string(writes.size() - 1) + " more)" : ""));
    }
    if (!plugin) {
        return skipped("the plug-in does not start: " + error);
    }
    return {Verdict::Passed, writeFence()};
}

}  // namespace

std::vector<ValidationCheck> fileChecks()
{
    return {
        {"files.outside-work-folder",
         "through the sweep, writes no file outside its work folder (the plug-in's file calls watched wherever they "
         "go, and refused by the kernel where it allows)",
         120, nothingOutsideWorkFolder},
    };
}

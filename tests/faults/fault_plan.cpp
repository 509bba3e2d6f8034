/*
 * Crosses the sampled calls of each site with the errors its function can give, yielding one flat
 * list of runs.
 */
#include "tests/faults/fault_plan.h"

namespace {

constexpr long kSampledFirst = 3;  // calls always tried at the start of a site
constexpr long kSampledEvery = 40;

}  // namespace

std::vector<long> sampledCalls(long calls, bool full)
{
    std::vector<long> picked;
    for (long n = 1; n <= calls; ++n) {
        // One condition holds all the reasons, so a call meeting several is picked once: 85 calls
        // give 1, 2, 3, 40, 80, 85.
        if (full || n <= kSampledFirst || n % kSampledEvery == 0 || n == calls) {
            picked.push_back(n);
        }
    }
    return picked;
}

std::vector<PlannedRun> plan(int scenario, const std::vector<CallSite>& sites, bool full)
{
    std::vector<PlannedRun> runs;
    for (const CallSite& site : sites) {
        for (const long call : sampledCalls(site.calls, full)) {
            for (const std::string& error : errorKinds(site.function)) {
                runs.push_back({scenario, InjectedFault::failing(site.function, site.path, call, false, error)});
                // A lasting error: the disk stays full, the device stays broken.
                if (error == "EIO" || error == "ENOSPC") {
                    // Added to the single failure above, so these errors cost two runs per sampled
                    // call.
                    runs.push_back({scenario, InjectedFault::failing(site.function, site.path, call, true, error)});
                }
            }
        }
    }
    return runs;
}

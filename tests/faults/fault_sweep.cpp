// The fault sweep: modeler-host run through each scenario once clean, then
// once per sampled file call and error kind with that call failing, and the
// invariants checked after every run. Prints what broke and the figures;
// exits 1 when any invariant broke, 2 when the sweep itself could not run.
//
//   fault_sweep [--full] [--jobs N] [--examples N]
//
// Without --full, long runs of calls on one path are sampled: the first few
// calls, every k-th and the last. It keeps --jobs runs going at once, by
// default as many as the cores it may run on.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_call_sites.h"
#include "tests/faults/fault_invariants.h"
#include "tests/faults/fault_plan.h"
#include "tests/faults/fault_run.h"
#include "tests/faults/fault_scenario.h"
#include "tests/support/cores.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    bool full = false;
    int jobs = coresAvailable();
    int examples = 3;  // broken runs shown per invariant
};

struct Figures {
    long runs = 0;
    long fired = 0;
    long brokenRuns = 0;
    long broken[kInvariantCount] = {};
    std::map<std::string, long> brokenByScenario;
    std::vector<std::string> examples[kInvariantCount];
};

bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--full") {
            options->full = true;
        } else if ((arg == "--jobs" || arg == "--examples") && i + 1 < argc) {
            (arg == "--jobs" ? options->jobs : options->examples) = std::max(arg == "--jobs" ? 1 : 0,
                                                                             std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--full] [--jobs N] [--examples N]\n", argv[0]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        return 2;
    }
    const HostProgram program{FAULT_MODELER_HOST, FAULT_INJECTION_LIBRARY};
    std::string scratchPattern = (fs::temp_directory_path() / "fault-sweep-XXXXXX").string();
    if (mkdtemp(scratchPattern.data()) == nullptr) {
        std::fprintf(stderr, "fault_sweep: cannot make a scratch folder: %s\n", std::strerror(errno));
        return 2;
    }
    const std::string scratch = scratchPattern;
    std::atomic<long> serial{0};
    const auto nextFolder = [&] { return scratch + "/run-" + std::to_string(serial++); };

    const std::vector<FaultScenario>& scenarios = faultScenarios();
    std::vector<HostRun> cleanRuns(scenarios.size());
    std::vector<PlannedRun> runs;
    std::set<std::string> allSites, allKinds;
    for (std::size_t s = 0; s < scenarios.size(); ++s) {
        std::string error;
        HostRun again;
        const std::string folder = nextFolder();
        if (!runHost(program, scenarios[s], InjectedFault{}, folder, &cleanRuns[s], &error) ||
            !runHost(program, scenarios[s], InjectedFault{}, nextFolder(), &again, &error)) {
            std::fprintf(stderr, "fault_sweep: %s\n", error.c_str());
            return 2;
        }
        // The sweep compares with the clean run byte for byte: it must be reproducible.
        if (!cleanRuns[s].exited || again.status != cleanRuns[s].status || again.files != cleanRuns[s].files) {
            std::fprintf(stderr, "fault_sweep: %s: two clean runs differ (exit %d, then %d)\n%s",
                         scenarios[s].name.c_str(), cleanRuns[s].status, again.status, cleanRuns[s].errors.c_str());
            return 2;
        }
        const std::vector<CallSite> sites = callSites(cleanRuns[s].counts, folder);
        for (const CallSite& site : sites) {
            allSites.insert(std::to_string(s) + " " + site.function + " " + site.path);
        }
        const std::vector<PlannedRun> more = plan(static_cast<int>(s), sites, options.full);
        runs.insert(runs.end(), more.begin(), more.end());
        std::printf("%s: exit %d, %zu call sites, %zu runs planned\n", scenarios[s].name.c_str(), cleanRuns[s].status,
                    sites.size(), more.size());
    }
    for (const PlannedRun& r : runs) {
        allKinds.insert(r.fault.error + (r.fault.repeats ? " on" : ""));
    }
    std::fflush(stdout);

    Figures figures;
    std::mutex figuresLock;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::string failure;
    const auto work = [&] {
        for (std::size_t i = next++; i < runs.size() && !failed; i = next++) {
            const PlannedRun& planned = runs[i];
            const FaultScenario& scenario = scenarios[static_cast<std::size_t>(planned.scenario)];
            HostRun run;
            std::string error;
            if (!runHost(program, scenario, planned.fault, nextFolder(), &run, &error)) {
                std::lock_guard<std::mutex> guard(figuresLock);
                failed = true;
                failure = error;
                return;
            }
            const std::vector<BrokenInvariant> broken = checkInvariants(
                scenario, planned.fault, cleanRuns[static_cast<std::size_t>(planned.scenario)], run);
            std::lock_guard<std::mutex> guard(figuresLock);
            ++figures.runs;
            figures.fired += run.fired ? 1 : 0;
            figures.brokenRuns += broken.empty() ? 0 : 1;
            if (!broken.empty()) {
                ++figures.brokenByScenario[scenario.name];
            }
            bool seen[kInvariantCount] = {};
            for (const BrokenInvariant& b : broken) {
                const int k = static_cast<int>(b.invariant);
                if (seen[k]) {
                    continue;  // a run counts once per invariant
                }
                seen[k] = true;
                ++figures.broken[k];
                if (static_cast<int>(figures.examples[k].size()) < options.examples) {
                    figures.examples[k].push_back(scenario.name + ", " + planned.fault.describe() + ": exit " +
                                                  std::to_string(run.status) + ": " + b.detail);
                }
            }
        }
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < options.jobs; ++j) {
        workers.emplace_back(work);
    }
    for (std::thread& t : workers) {
        t.join();
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    if (failed) {
        std::fprintf(stderr, "fault_sweep: %s\n", failure.c_str());
        return 2;
    }

    for (int k = 0; k < kInvariantCount; ++k) {
        for (const std::string& example : figures.examples[k]) {
            std::printf("broken: %s: %s\n", invariantName(static_cast<Invariant>(k)), example.c_str());
        }
    }
    std::printf("\n%s sweep: %ld runs (%ld with the fault injected), %zu call sites, %zu error kinds (",
                options.full ? "full" : "sampled", figures.runs, figures.fired, allSites.size(), allKinds.size());
    bool first = true;
    for (const std::string& kind : allKinds) {
        std::printf("%s%s", first ? "" : ", ", kind.c_str());
        first = false;
    }
    std::printf(")\nruns with an invariant broken: %ld\n", figures.brokenRuns);
    for (int k = 0; k < kInvariantCount; ++k) {
        std::printf("  %6ld  %s\n", figures.broken[k], invariantName(static_cast<Invariant>(k)));
    }
    for (const auto& [name, count] : figures.brokenByScenario) {
        std::printf("  %6ld  runs of: %s\n", count, name.c_str());
    }
    return figures.brokenRuns == 0 ? 0 : 1;
}

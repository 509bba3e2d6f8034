// Each output of a run with every output, one of its file calls failing, as
// a full disk, a failing device or a signal would make it fail: whichever
// call it is (the GIF's first write, the trace's open, the recording's
// close, ...), the run ends with a status, every output as in a clean run or
// the failure named, and an interrupted or retried call losing nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_call_sites.h"
#include "tests/faults/fault_invariants.h"
#include "tests/faults/fault_run.h"
#include "tests/faults/fault_scenario.h"
#include "tests/faults/fault_verdict.h"
#include "tests/support/cores.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const HostProgram kProgram{FAULT_MODELER_HOST, FAULT_INJECTION_LIBRARY};

// The output a path belongs to: a frame file stands for its folder.
std::string outputOf(const FaultScenario& scenario, const std::string& path)
{
    for (const std::string& output : scenario.outputs) {
        if (path == output || path.rfind(output + "/", 0) == 0) {
            return output;
        }
    }
    return "";
}

// The faults tried: the first two calls and the last of every function on
// every output file (of the frame files, the first and the last), each with
// every error it can meet, once; full disk and device errors also for good.
std::vector<InjectedFault> plannedFaults(const FaultScenario& scenario, const std::vector<CallSite>& sites,
                                         std::set<std::string>* outputsCalled)
{
    std::vector<std::string> framePaths;
    for (const CallSite& site : sites) {
        if (outputOf(scenario, site.path) == "out/frames" && site.path != "out/frames") {
            framePaths.push_back(site.path);
        }
    }
    std::sort(framePaths.begin(), framePaths.end());
    std::vector<InjectedFault> faults;
    for (const CallSite& site : sites) {
        const std::string output = outputOf(scenario, site.path);
        const bool middleFrame = output == "out/frames" && site.path != "out/frames" &&
                                 site.path != framePaths.front() && site.path != framePaths.back();
        if (output.empty() || middleFrame) {
            continue;
        }
        outputsCalled->insert(output);
        std::set<long> calls = {1, std::min(2L, site.calls), site.calls};
        for (const long call : calls) {
            for (const std::string& error : errorKinds(site.function)) {
                faults.push_back(InjectedFault::failing(site.function, site.path, call, false, error));
                if (error == "EIO" || error == "ENOSPC") {
                    faults.push_back(InjectedFault::failing(site.function, site.path, call, true, error));
                }
            }
        }
    }
    return faults;
}

TEST(OutputFaults, EveryOutputIsWholeOrNamedWhicheverOfItsCallsFails)
{
    const std::vector<FaultScenario>& scenarios = faultScenarios();
    const auto found = std::find_if(scenarios.begin(), scenarios.end(),
                                    [](const FaultScenario& s) { return s.outputs.size() > 1 && !s.rejected; });
    ASSERT_NE(found, scenarios.end());
    const FaultScenario& scenario = *found;
    const int scenarioIndex = static_cast<int>(found - scenarios.begin());

    ScopedTempDir scratch{ScopedTempDir::Enter::No};
    std::atomic<long> serial{0};
    const auto nextFolder = [&] { return scratch.path() + "/run-" + std::to_string(serial++); };
    HostRun clean;
    std::string error;
    const std::string cleanFolder = nextFolder();
    ASSERT_TRUE(runHost(kProgram, scenario, InjectedFault{}, cleanFolder, &clean, &error)) << error;
    ASSERT_TRUE(clean.exited && clean.status == 0) << clean.errors;

    std::set<std::string> outputsCalled;
    const std::vector<InjectedFault> faults = plannedFaults(scenario, callSites(clean.counts, cleanFolder),
                                                            &outputsCalled);
    EXPECT_EQ(outputsCalled, std::set<std::string>(scenario.outputs.begin(), scenario.outputs.end()))
        << "an output made no file call the library saw";

    // Under ctest the sampled sweep has made these runs already.
    const VerdictRecord record = VerdictRecord::fromEnvironment();
    std::mutex lock;
    std::vector<std::string> broken, notFired;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < faults.size(); i = next++) {
            const FaultVerdict run = recordedOrJudged(record, kProgram, scenarioIndex, faults[i], clean, nextFolder());
            std::lock_guard<std::mutex> guard(lock);
            if (!run.ran) {
                broken.push_back(faults[i].describe() + ": " + run.failure);
            } else if (!run.fired) {
                notFired.push_back(faults[i].describe());
            }
            for (const BrokenInvariant& b : run.broken) {
                broken.push_back(faults[i].describe() + ": exit " + std::to_string(run.status) + ": " +
                                 invariantName(b.invariant) + ": " + b.detail + "\n" + run.errors);
            }
        }
    };
    const int jobs = coresAvailable();
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int j = 0; j < jobs; ++j) {
        workers.emplace_back(work);
    }
    for (std::thread& t : workers) {
        t.join();
    }
    EXPECT_TRUE(notFired.empty()) << notFired.size() << " faults never injected, the first: " << notFired.front();
    EXPECT_TRUE(broken.empty()) << broken.size() << " of " << faults.size() << " runs broke an invariant, the first:\n"
                                << broken.front();
}

}  // namespace

namespace {

// A folder the run made for its frames, then an output that cannot be
// opened: nothing was drawn, and the empty folder goes with the files made,
// named as they are.
TEST(OutputFaults, AFramesFolderTheRunMadeGoesWhenALaterOutputCannotOpen)
{
    ScopedTempDir scratch(ScopedTempDir::Enter::No);
    FaultScenario scenario;
    scenario.name = "frames, then a trace that cannot be opened";
    scenario.before = {{"run.session", "edit 2\n"}};
    scenario.arguments = {"--headless", "--no-progress", "--size",       "64x48",      "--samples", "1",
                          "--session",  "run.session",   "--frames-dir", "out/frames", "--trace",   "out/t.csv"};
    HostRun run;
    std::string error;
    ASSERT_TRUE(runHost(kProgram, scenario, InjectedFault::failing("open", "out/t.csv", 1, false, "EIO"),
                        scratch.path() + "/run", &run, &error))
        << error;
    EXPECT_TRUE(run.fired);
    EXPECT_TRUE(run.exited);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.errors.find("cannot create "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("nothing was drawn: removed out/frames"), std::string::npos) << run.errors;
}

}  // namespace

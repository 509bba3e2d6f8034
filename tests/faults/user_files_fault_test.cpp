// The user's files when a file call of the host fails: each call on the work
// folder's files (the session's files, the copies kept beside them, the
// plug-in's temp.txt) failed in turn, with each error, once and for good, in
// the two scenarios that write file lines: rejected by the panel, and run.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/faults/fault_invariants.h"
#include "tests/faults/fault_plan.h"
#include "tests/faults/fault_run.h"
#include "tests/faults/fault_scenario.h"
#include "tests/faults/fault_verdict.h"
#include "tests/support/cores.h"

namespace fs = std::filesystem;

namespace {

// Searching backwards from position 0 can match only at the very start: "work/temp.txt" starts
// with "work/", while "out/work/a" does not.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The parameter is an index into faultScenarios(). Each parameter gets a fixture, and so a scratch
// folder, of its own.
class UserFilesUnderFaults : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "user-files-faults-XXXXXX").string();
        // A fatal failure here makes GoogleTest skip the test body, so no host is run without a
        // scratch folder.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }
    std::string nextFolder() { return scratch_ + "/run-" + std::to_string(serial_++); }

    const HostProgram program_{FAULT_MODELER_HOST, FAULT_INJECTION_LIBRARY};
    std::string scratch_;
    // Atomic because the workers call nextFolder() at the same time, and two runs must not share a
    // folder.
    std::atomic<long> serial_{0};
};

TEST_P(UserFilesUnderFaults, AreAsTheyWereOrAsAskedAndATransientErrorLosesNothing)
{
    const FaultScenario& scenario = faultScenarios()[static_cast<std::size_t>(GetParam())];
    HostRun clean;
    std::string error;
    const std::string cleanFolder = nextFolder();
    ASSERT_TRUE(runHost(program_, scenario, InjectedFault{}, cleanFolder, &clean, &error)) << error;
    std::vector<CallSite> sites;
    for (const CallSite& site : callSites(clean.counts, cleanFolder)) {
        if (startsWith(site.path, "work/")) {
            sites.push_back(site);
        }
    }
    // The file lines' own calls are among them: writing, keeping, putting back.
    ASSERT_GE(sites.size(), 6u) << clean.counts;
    const std::vector<PlannedRun> runs = plan(GetParam(), sites, false);
    // Under ctest the sampled sweep has made these runs already.
    const VerdictRecord record = VerdictRecord::fromEnvironment();

    std::mutex lock;
    std::vector<std::string> failures;
    long fired = 0;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < runs.size(); i = next++) {
            const InjectedFault& fault = runs[i].fault;
            const FaultVerdict run = recordedOrJudged(record, program_, GetParam(), fault, clean, nextFolder());
            std::vector<std::string> found;
            if (!run.ran) {
                found.push_back(run.failure);
            }
            for (const BrokenInvariant& broken : run.broken) {
                const bool mine = broken.invariant == Invariant::EndsWithAStatus ||
                                  broken.invariant == Invariant::UserFilesKept ||
                                  broken.invariant == Invariant::WaypointRecordsWhole ||
                                  broken.invariant == Invariant::TransientLosesNothing;
                if (mine) {
                    found.push_back(std::string(invariantName(broken.invariant)) + ": " + broken.detail);
                }
            }
            std::lock_guard<std::mutex> guard(lock);
            fired += run.fired ? 1 : 0;
            for (const std::string& f : found) {
                failures.push_back(fault.describe() + ": exit " + std::to_string(run.status) + ": " + f + "\n" +
                                   run.errors);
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
    EXPECT_EQ(fired, static_cast<long>(runs.size())) << "every planned fault must reach its call";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << runs.size() << " runs, the first:\n"
                                  << (failures.empty() ? "" : failures.front());
}

// 1: file lines, then a panel rejection; 2: file lines, then a run.
INSTANTIATE_TEST_SUITE_P(FileLines, UserFilesUnderFaults, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? std::string("ThenRejected") : std::string("ThenRun");
                         });

}  // namespace

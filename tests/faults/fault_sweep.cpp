// The fault sweep: modeler-host run through each scenario once clean, then
// once per sampled file call and error kind with that call failing, and the
// invariants checked after every run. Prints what broke and the figures;
// exits 1 when any invariant broke, 2 when the sweep itself could not run.
//
//   fault_sweep [--full] [--jobs N] [--examples N] [--record FILE]
//
// Without --full, long runs of calls on one path are sampled: the first few
// calls, every k-th and the last. It keeps --jobs runs going at once, by
// default as many as the cores it may run on. --record writes every run's
// verdict to FILE, for the fault tests to read (fault_verdict.h).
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
#include "tests/faults/fault_verdict.h"
#include "tests/faults/hostile_ends.h"
#include "tests/support/cores.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    bool full = false;
    int jobs = coresAvailable();
    int examples = 3;    // broken runs shown per invariant
    std::string record;  // the file for the verdicts, if any
};

struct Figures {
    long runs = 0;
    long fired = 0;
    long brokenRuns = 0;
    long hostileRuns = 0;  // of them the ends the host does not decide (hostile_ends.h)
    long hostileBroken = 0;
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
        } else if (arg == "--record" && i + 1 < argc) {
            options->record = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--full] [--jobs N] [--examples N] [--record FILE]\n", argv[0]);
            return false;
        }
    }
    return true;
}

// The runs of one sweep: the clean runs, the plan and the verdicts, with
// every run in a folder of its own under the scratch folder.
class Sweep {
public:
    Sweep(const Options& options, std::string scratch) : options_(options), scratch_(std::move(scratch)) {}

    // Runs each scenario clean, twice, and plans its faulty runs; false
    // with the reason printed when a clean run cannot be made or differs.
    bool planRuns()
    {
        for (std::size_t s = 0; s < scenarios_.size(); ++s) {
            if (!planScenario(s)) {
                return false;
            }
        }
        for (const PlannedRun& r : runs_) {
            allKinds_.insert(r.fault.error + (r.fault.repeats ? " on" : ""));
        }
        const std::vector<PlannedRun> ends = hostileEnds(everyOutput_, hostile_);
        runs_.insert(runs_.end(), ends.begin(), ends.end());
        std::printf("hostile ends: %zu runs planned\n", ends.size());
        std::fflush(stdout);
        return true;
    }

    // Makes every planned run on `jobs` threads; false with the reason
    // printed when one could not be made at all.
    bool makeRuns()
    {
        std::vector<std::thread> workers;
        workers.reserve(static_cast<std::size_t>(options_.jobs));
        for (int j = 0; j < options_.jobs; ++j) {
            workers.emplace_back([this] { work(); });
        }
        for (std::thread& t : workers) {
            t.join();
        }
        if (failed_) {
            std::fprintf(stderr, "fault_sweep: %s\n", failure_.c_str());
        }
        return !failed_;
    }

    const VerdictRecord& record() const { return record_; }

    // Prints what broke and the figures; the exit status: 1 when any run broke an invariant.
    int report() const
    {
        for (int k = 0; k < kInvariantCount; ++k) {
            for (const std::string& example : figures_.examples[k]) {
                std::printf("broken: %s: %s\n", invariantName(static_cast<Invariant>(k)), example.c_str());
            }
        }
        std::printf("\n%s sweep: %ld runs (%ld with the fault injected), %zu call sites, %zu error kinds (",
                    options_.full ? "full" : "sampled", figures_.runs, figures_.fired, allSites_.size(),
                    allKinds_.size());
        bool first = true;
        for (const std::string& kind : allKinds_) {
            std::printf("%s%s", first ? "" : ", ", kind.c_str());
            first = false;
        }
        std::printf(")\nof them hostile ends (limits, hostile plug-in modes): %ld, %ld with an invariant broken\n",
                    figures_.hostileRuns, figures_.hostileBroken);
        std::printf("runs with an invariant broken: %ld\n", figures_.brokenRuns);
        for (int k = 0; k < kInvariantCount; ++k) {
            std::printf("  %6ld  %s\n", figures_.broken[k], invariantName(static_cast<Invariant>(k)));
        }
        for (const auto& [name, count] : figures_.brokenByScenario) {
            std::printf("  %6ld  runs of: %s\n", count, name.c_str());
        }
        return figures_.brokenRuns == 0 ? 0 : 1;
    }

private:
    std::string nextFolder() { return scratch_ + "/run-" + std::to_string(serial_++); }

    bool planScenario(std::size_t s)
    {
        HostRun& clean = cleanRuns_[s];
        std::string error;
        HostRun again;
        const std::string folder = nextFolder();
        if (!runHost(program_, scenarios_[s], InjectedFault{}, folder, &clean, &error) ||
            !runHost(program_, scenarios_[s], InjectedFault{}, nextFolder(), &again, &error)) {
            std::fprintf(stderr, "fault_sweep: %s\n", error.c_str());
            return false;
        }
        // The sweep compares with the clean run byte for byte: it must be reproducible.
        if (!clean.exited || again.status != clean.status || again.files != clean.files) {
            std::fprintf(stderr, "fault_sweep: %s: two clean runs differ (exit %d, then %d)\n%s",
                         scenarios_[s].name.c_str(), clean.status, again.status, clean.errors.c_str());
            return false;
        }
        if (scenarios_[s].outputs.size() > 1 && !scenarios_[s].rejected && scenarios_[s].plugin.empty()) {
            everyOutput_ = static_cast<int>(s);
        }
        if (static_cast<int>(s) == hostile_) {
            return true;  // run for the hostile ends alone
        }
        const std::vector<CallSite> sites = callSites(clean.counts, folder);
        for (const CallSite& site : sites) {
            allSites_.insert(std::to_string(s) + " " + site.function + " " + site.path);
        }
        const std::vector<PlannedRun> more = plan(static_cast<int>(s), sites, options_.full);
        runs_.insert(runs_.end(), more.begin(), more.end());
        std::printf("%s: exit %d, %zu call sites, %zu runs planned\n", scenarios_[s].name.c_str(), clean.status,
                    sites.size(), more.size());
        return true;
    }

    void work()
    {
        for (std::size_t i = next_++; i < runs_.size() && !failed_; i = next_++) {
            const PlannedRun& planned = runs_[i];
            const std::size_t s = static_cast<std::size_t>(planned.scenario);
            const FaultVerdict verdict = judgeRun(program_, scenarios_[s], planned.fault, cleanRuns_[s], nextFolder());
            std::lock_guard<std::mutex> guard(lock_);
            if (!verdict.ran) {
                failed_ = true;
                failure_ = verdict.failure;
                return;
            }
            // The fault tests read the file calls' verdicts alone.
            if (!planned.fault.hostile()) {
                record_.add(planned.scenario, planned.fault, verdict);
            }
            count(scenarios_[s], planned.fault, verdict);
        }
    }

    // Adds a run's verdict to the figures; called under the lock.
    void count(const FaultScenario& scenario, const InjectedFault& fault, const FaultVerdict& verdict)
    {
        ++figures_.runs;
        figures_.fired += verdict.fired ? 1 : 0;
        figures_.brokenRuns += verdict.broken.empty() ? 0 : 1;
        if (fault.hostile()) {
            ++figures_.hostileRuns;
            figures_.hostileBroken += verdict.broken.empty() ? 0 : 1;
        }
        if (!verdict.broken.empty()) {
            ++figures_.brokenByScenario[scenario.name];
        }
        bool seen[kInvariantCount] = {};
        for (const BrokenInvariant& b : verdict.broken) {
            const int k = static_cast<int>(b.invariant);
            if (seen[k]) {
                continue;  // a run counts once per invariant
            }
            seen[k] = true;
            ++figures_.broken[k];
            if (static_cast<int>(figures_.examples[k].size()) < options_.examples) {
                figures_.examples[k].push_back(scenario.name + ", " + fault.describe() + ": exit " +
                                               std::to_string(verdict.status) + ": " + b.detail);
            }
        }
    }

    const Options& options_;
    const HostProgram program_{FAULT_MODELER_HOST, FAULT_INJECTION_LIBRARY};
    // The hostile plug-in's scenario last, run for the hostile ends alone.
    const std::vector<FaultScenario> scenarios_ = [] {
        std::vector<FaultScenario> all = faultScenarios();
        all.push_back(hostilePluginScenario());
        return all;
    }();
    const int hostile_ = static_cast<int>(scenarios_.size()) - 1;
    int everyOutput_ = 0;
    const std::string scratch_;
    std::atomic<long> serial_{0};
    std::vector<HostRun> cleanRuns_ = std::vector<HostRun>(scenarios_.size());
    std::vector<PlannedRun> runs_;
    std::set<std::string> allSites_, allKinds_;

    std::mutex lock_;  // over what the workers share below
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::string failure_;
    Figures figures_;
    VerdictRecord record_;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        return 2;
    }
    // No verdicts of an earlier sweep may outlive a sweep that stops short.
    std::error_code ignored;
    fs::remove(options.record, ignored);
    std::string scratch = (fs::temp_directory_path() / "fault-sweep-XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) {
        std::fprintf(stderr, "fault_sweep: cannot make a scratch folder: %s\n", std::strerror(errno));
        return 2;
    }
    Sweep sweep(options, scratch);
    const bool made = sweep.planRuns() && sweep.makeRuns();
    fs::remove_all(scratch, ignored);
    if (!made) {
        return 2;
    }
    if (!options.record.empty() && !sweep.record().save(options.record)) {
        std::fprintf(stderr, "fault_sweep: cannot write the verdicts to %s\n", options.record.c_str());
        return 2;
    }
    return sweep.report();
}

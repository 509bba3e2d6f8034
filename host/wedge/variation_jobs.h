#pragma once
// Running a wedge's variations on this machine: each a child modeler-host
// process, at most `jobs` at once, each in a process group of its own so
// that only this runner hands it a stop. A progress line counts variations
// and frames; a variation that fails is named with its exit status and its
// standard error while the others go on. SIGINT, SIGTERM or SIGHUP stops
// them all (each finishes its frame and closes its outputs whole; a second
// signal ends them at once) and the report names what is incomplete.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct VariationJob {
    std::string name;
    std::vector<std::string> command;  // command[0]: the executable, by path
};

struct JobsSetup {
    int jobs = 1;
    long long framesEach = 0;  // each variation's session frames, for the progress line
    bool progress = true;      // the progress line (redrawn in place on a terminal)
    // Each variation that succeeds has its standard output printed on ours,
    // under a line "variation NAME:" (its --stats block, say).
    bool showOutput = false;
};

struct JobsOutcome {
    // By name, in the wedge's order.
    std::vector<std::string> failed;      // variations that ended badly
    std::vector<std::string> incomplete;  // stopped while running, or never started
    int stoppedBy = 0;                    // the signal that stopped the wedge, or 0
    bool allDone() const { return failed.empty() && incomplete.empty() && stoppedBy == 0; }
};

// `say` takes each report (without the program's name); a failure's
// report goes on over further lines, its standard error indented.
JobsOutcome runVariationJobs(const std::vector<VariationJob>& jobs, const JobsSetup& setup,
                             const std::function<void(const std::string&)>& say);

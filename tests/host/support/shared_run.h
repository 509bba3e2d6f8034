#pragma once
// A run of a program that several test processes read. Each discovered test
// is a process of its own, so a run made in SetUpTestSuite is made once per
// test; under ctest a fixture's setup test (record_shared_run) makes it once
// instead, into a folder of the build tree, and the tests that require the
// fixture find it there: the environment variable SHARED_RUNS names the
// folder of all such runs, each in the subfolder of its name. A test program
// run by hand, without the variable, makes the run itself in a temporary
// folder of its own.
//
// In a run's folder: work/, the run's working folder, and beside it the
// run's exit status, stdout and stderr.

#include <memory>
#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/support/temp_dir.h"

// A run that tests share: its name (its fixture's and its folder's) and how
// it is made, with `workdir` (which exists and is empty) as its working folder.
struct SharedRunKind {
    const char* name;
    HostRun (*make)(const std::string& workdir);
};

class SharedRun {
public:
    // The run recorded under SHARED_RUNS, or, without it, made afresh.
    explicit SharedRun(const SharedRunKind& kind);

    const HostRun& run() const { return run_; }
    const std::string& workdir() const { return workdir_; }
    // The path of `name` inside the working folder.
    std::string file(const std::string& name) const { return workdir_ + "/" + name; }

private:
    std::unique_ptr<ScopedTempDir> own_;  // only when made here
    std::string workdir_;
    HostRun run_;
};

// The fixtures' setup program: `record_shared_run NAME` makes the run of
// that name afresh under SHARED_RUNS and records it. Exits 0 once the run is
// recorded, whatever the run's own status: judging it is the tests' job.
int recordSharedRun(int argc, char** argv, const std::vector<SharedRunKind>& kinds);

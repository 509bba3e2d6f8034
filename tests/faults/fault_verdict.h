#pragma once
// A run with one fault and what it broke, and a record of such verdicts.
// The sampled sweep's runs include every run of the fault tests (the user's
// files, the outputs), so under ctest the sweep is their fixture's setup
// test: it records its verdicts in the file FAULT_SWEEP_VERDICTS names, and
// the tests read theirs from it rather than make the same runs again. Run by
// hand, without the variable, a test makes its runs itself.

#include <map>
#include <string>
#include <vector>

#include "tests/faults/fault_invariants.h"
#include "tests/faults/fault_run.h"
#include "tests/faults/fault_scenario.h"

struct FaultVerdict {
    bool ran = false;     // false: the run could not be made at all, as `failure` says
    std::string failure;  //
    bool fired = false;   // the fault was injected
    int status = 0;       // the exit status, or the signal
    std::string errors;   // the host's stderr
    std::vector<BrokenInvariant> broken;
};

// Runs the host with `fault` in `folder` and checks the invariants against
// the scenario's clean run.
FaultVerdict judgeRun(const HostProgram& program, const FaultScenario& scenario, const InjectedFault& fault,
                      const HostRun& clean, const std::string& folder);

class VerdictRecord {
public:
    // The record in the file FAULT_SWEEP_VERDICTS names; empty without it.
    static VerdictRecord fromEnvironment();

    void add(int scenario, const InjectedFault& fault, const FaultVerdict& verdict);
    bool save(const std::string& path) const;
    // The verdict recorded for the fault in scenario `scenario`, or null.
    const FaultVerdict* find(int scenario, const InjectedFault& fault) const;

private:
    std::map<std::string, FaultVerdict> verdicts_;  // by scenario and fault
};

// The recorded verdict, or, when the record has none, the run made now.
FaultVerdict recordedOrJudged(const VerdictRecord& record, const HostProgram& program, int scenario,
                              const InjectedFault& fault, const HostRun& clean, const std::string& folder);

#pragma once
// What must hold after a run in which one file call failed, judged against
// the clean run of the same scenario.

#include <string>
#include <vector>

#include "tests/faults/fault_run.h"
#include "tests/faults/fault_scenario.h"

enum class Invariant {
    EndsWithAStatus,        // no signal, no hang
    UserFilesKept,          // as they were, or as the session asked
    WaypointRecordsWhole,   // temp.txt: its text before, then whole records in order
    SuccessMeansComplete,   // exit 0: every output byte for byte as in the clean run
    FailureNamesOutputs,    // exit non-zero: every output left incomplete is named on stderr
    TransientLosesNothing,  // EINTR or EAGAIN once: the run as the clean one
};
inline constexpr int kInvariantCount = 6;

const char* invariantName(Invariant invariant);

struct BrokenInvariant {
    Invariant invariant;
    std::string detail;  // one line
};

// Whether the host's messages say it could not undo what it did to `path`
// (relative to the run's folder).
bool namedAsNotPutBack(const std::string& errors, const std::string& path);

std::vector<BrokenInvariant> checkInvariants(const FaultScenario& scenario, const InjectedFault& fault,
                                             const HostRun& clean, const HostRun& run);

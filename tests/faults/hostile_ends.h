#pragma once
// The sweep's ends the host does not decide: resource limits (`ulimit -f`
// with SIGXFSZ at its default, `-v`, `-s`) on the run with every output, and
// a test plug-in's hostile modes (threads that exit or crash or call back,
// an exit handler, a fork, ignored stop signals, closed descriptors, an
// exception, an exit from an entry point) on a scenario of its own. The
// same invariants hold, but that a crash may end the run by its signal once
// a line of the host's has named it.

#include <vector>

#include "tests/faults/fault_plan.h"
#include "tests/faults/fault_scenario.h"

// The hostile plug-in's run with every output that can be compared byte for byte.
FaultScenario hostilePluginScenario();

// The runs: `everyOutput` and `hostile` are the scenarios' indices.
std::vector<PlannedRun> hostileEnds(int everyOutput, int hostile);

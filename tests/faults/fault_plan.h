#pragma once
// Which runs a sweep makes: for each call site of a clean run
// (fault_call_sites.h), the calls to fail and the errors to fail them with.

#include <string>
#include <vector>

#include "tests/faults/fault_call_sites.h"
#include "tests/faults/fault_run.h"

struct PlannedRun {
    int scenario = 0;
    InjectedFault fault;
};

// The calls of a site to fail: all of them with `full`, else the first few,
// every k-th and the last.
std::vector<long> sampledCalls(long calls, bool full);

// Every run for the sites of scenario `scenario`: each sampled call with each
// error, once, and for a lasting error (EIO, ENOSPC) from that call on.
std::vector<PlannedRun> plan(int scenario, const std::vector<CallSite>& sites, bool full);

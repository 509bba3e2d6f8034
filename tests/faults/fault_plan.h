#pragma once
// Which runs a sweep makes: the call sites of a clean run (each function on
// each path, with how often it was called), and for each the calls to fail
// and the errors to fail them with.

#include <string>
#include <vector>

#include "tests/faults/fault_run.h"

// The calls of one function on one path in the clean run.
struct CallSite {
    std::string function;
    std::string path;  // relative to the run's folder
    long calls = 0;
};

struct PlannedRun {
    int scenario = 0;
    InjectedFault fault;
};

// The call sites under `folder` in the library's counts, paths relative to
// it, sorted by path and function.
std::vector<CallSite> callSites(const std::string& counts, const std::string& folder);

// The calls of a site to fail: all of them with `full`, else the first few,
// every k-th and the last.
std::vector<long> sampledCalls(long calls, bool full);

// The errors a function can meet.
std::vector<std::string> errorKinds(const std::string& function);

// Every run for the sites of scenario `scenario`: each sampled call with each
// error, once, and for a lasting error (EIO, ENOSPC) from that call on.
std::vector<PlannedRun> plan(int scenario, const std::vector<CallSite>& sites, bool full);

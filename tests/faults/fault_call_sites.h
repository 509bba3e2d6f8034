#pragma once
// The file calls a clean run made, read from the injection library's counts,
// and the errors each kind of call can meet.

#include <string>
#include <vector>

// The calls of one function on one path in the clean run.
struct CallSite {
    std::string function;
    std::string path;  // relative to the run's folder
    long calls = 0;
};

// The sites under `folder` in `counts` (see fault_injection.c), by path
// then function.
std::vector<CallSite> callSites(const std::string& counts, const std::string& folder);

// The errors a function can meet: reads find no full disk; moving bytes can
// also fall short.
std::vector<std::string> errorKinds(const std::string& function);

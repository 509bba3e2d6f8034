#pragma once
// modeler-validate run as an author runs it, and its run of our plug-in
// through every check, made once for the tests that read it
// (tests/host/support/shared_run.h).

#include <string>
#include <vector>

#include "tests/host/support/shared_run.h"

// modeler-validate with `args`, in `workdir`.
HostRun validate(const std::vector<std::string>& args, const std::string& workdir);

extern const SharedRunKind kOurPluginValidated;

#pragma once
// modeler-host as a whole: options in, exit status out.
//
// Exit status: 0 done; 1 could not render or write; 2 bad input (options,
// session, plug-in or drawing library); 3 the plug-in called a reserved callback.

#include "host/app/command_line.h"

enum ExitStatus : int {
    kExitOk = 0,
    kExitRuntimeFailure = 1,
    kExitBadInput = 2,
    kExitBoundaryBroken = 3,
};

int runHost(const HostOptions& options);

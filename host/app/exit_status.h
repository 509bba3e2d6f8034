#pragma once
// modeler-host's exit statuses (besides 128 + N, stopped by signal N:
// SIGINT, SIGTERM, SIGHUP or SIGPIPE).

enum ExitStatus : int {
    kExitOk = 0,
    kExitRuntimeFailure = 1,  // could not render or write
    kExitBadInput = 2,        // options, session, output paths, plug-in or drawing library
    kExitBoundaryBroken = 3,  // the plug-in called a reserved callback, or ended the process in an entry point
};

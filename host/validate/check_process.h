#pragma once
// Running one check in a child process: modeler-host started for the check
// (check_host_mode.h), in a fresh folder, in a process group of its own; a
// crash, an exit or a hang ends only the child, and when the check ends
// every process it left behind is ended too (the validator is their
// subreaper, so even one that left the group comes back to it). The child
// writes its progress and its verdict to a pipe; the parent waits, and kills
// the child when the check or one step (one frame, init) takes longer than
// its limit. The limits count the child's own time, not the time a busy
// machine kept it waiting for a CPU, which is measured and named.

#include <string>

#include "host/validate/validation_check.h"

struct CheckLimits {
    double stepSeconds = 10;  // the longest one entry-point call may take
    double scale = 1;         // every check's own timeout is multiplied by it
    std::string hostPath;     // modeler-host, which runs each check
};

// What became of a check run in a child: its outcome, and the session file
// that replays a failed random session, kept for the user (or empty).
struct ChildOutcome {
    CheckOutcome outcome;
    std::string sessionFile;
};

// `sessionOut`: where the user asked a failing session to be written; empty:
// the check's own folder is kept and named.
ChildOutcome runCheckInChild(const ValidationCheck& check, const CheckSettings& settings, const CheckLimits& limits,
                             const std::string& sessionOut);

// The same check in this process, for a debugger: no timeout, and a crash
// ends the validator.
CheckOutcome runCheckInProcess(const ValidationCheck& check, const CheckSettings& settings);

// Makes this process the subreaper of everything its checks start.
void adoptOrphans();

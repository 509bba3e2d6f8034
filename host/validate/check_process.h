#pragma once
// Running one check in a child process: the plug-in is loaded afresh there,
// and a crash, an exit or a hang ends only the child. The child writes
// its progress and its verdict to a pipe; the parent waits, and kills the
// child when the whole check takes longer than its timeout or one step
// (one frame, init) takes longer than the step timeout.

#include "host/validate/validation_check.h"

struct CheckLimits {
    double stepSeconds = 10;  // the longest one entry-point call may take
    double scale = 1;         // every check's own timeout is multiplied by it
};

CheckOutcome runCheckInChild(const ValidationCheck& check, const CheckSettings& settings, const CheckLimits& limits);

// The same check in this process, for a debugger: no timeout, and a crash
// ends the validator.
CheckOutcome runCheckInProcess(const ValidationCheck& check, const CheckSettings& settings);

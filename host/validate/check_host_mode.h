#pragma once
// A check run by modeler-host itself: the validator starts the host with
// kCheckModeArgument first, so the plug-in runs under the host's own
// executable image (its /proc/self/exe, its exit and file calls) and the
// environment the validator was given, and cannot tell the check from a run.

#include <string>
#include <vector>

#include "host/validate/validation_check.h"

constexpr const char* kCheckModeArgument = "--validator-check";

// The host's arguments for `check`, its verdict and progress written to `fd`.
std::vector<std::string> checkModeArguments(const std::string& hostPath, int fd, const ValidationCheck& check,
                                            const CheckSettings& settings);

// Whether modeler-host was started for a check.
bool isCheckMode(int argc, char** argv);
// Runs the check named in the arguments in this process, in the current
// folder (the plug-in's work folder, inside the check's folder), with its
// file calls watched, its writes fenced and its callbacks' threads looked
// at; writes the verdict to the channel and ends the process.
[[noreturn]] void runCheckMode(int argc, char** argv);

// The verdict as the child's last line: "verdict passed|failed|skipped reason".
std::string verdictLine(const CheckOutcome& outcome);

#pragma once
// One short child process whose standard error is wanted and whose
// standard output is not: the wedge's check of its sliders against the
// plug-in before any variation runs.

#include <string>
#include <vector>

// Runs `command` (command[0] by path) and waits at most `timeoutSeconds`,
// then kills it. Returns its exit status, 128 + the signal that ended it,
// or -1 when it could not start (`errors` says why); `errors` gets its
// standard error.
int runQuietly(const std::vector<std::string>& command, int timeoutSeconds, std::string* errors);

#pragma once
// The demo session: a session file installed in the host's data folder,
// shared by `make demo`, the golden-run test and the benchmark, so that the
// README's picture shows exactly what is tested. The host runs it for
// --demo and prints it for --print-demo; it knows nothing of what it shows.

#include <string>

// Where the demo session is for a host installed in `executableDirectory`.
std::string demoSessionPath(const std::string& executableDirectory);

// The demo session's text for a host installed in `executableDirectory`.
// False with `error` (one line) when it cannot be read; a missing file is
// said to be part of the host's installation.
bool readDemoSession(const std::string& executableDirectory, std::string* text, std::string* error);

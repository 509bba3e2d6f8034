#pragma once
// A plug-in that ends the process from inside an entry point, with exit()
// or _exit(): the run is not over, so the host closes its outputs whole
// with the frames drawn before, says so and exits non-zero, rather than
// leave a GIF without its trailer behind an exit status of 0.
//
// modeler-host interposes exit, _exit and _Exit (host/app/exit_interposer.cpp,
// exported from the executable, so the plug-in's calls bind to them); each
// asks exitStatusFor first. A call made outside every entry point, or from
// a process the plug-in forked, goes on as it was.

#include <functional>

// `how`: "exit" or "_exit"; returns the status to end the process with.
using PluginExitHandler = std::function<int(const char* entryPoint, const char* how, int status)>;

// Installs the handler for this process (null: none).
void setPluginExitHandler(PluginExitHandler handler);

// The status to end the process with: `status` itself, unless an entry
// point is running in the host's own process and a handler is set, which is
// then run, once.
int exitStatusFor(const char* how, int status);

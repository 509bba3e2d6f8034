#pragma once
// The process ended past the host: the plug-in calls exit() or _exit() from
// an entry point, from a thread of its own, or from an exit handler once the
// host has ended the run. The run is not over, or its status was decided, so
// the host closes its outputs whole with the frames drawn before (or names
// what is left), says how it ended and exits 3, rather than leave a GIF
// without its trailer behind an exit status of 0.
//
// modeler-host interposes exit, _exit and _Exit (host/app/exit_interposer.cpp,
// exported from the executable, so the plug-in's calls bind to them); each
// asks exitStatusFor first. A call from a process the plug-in forked goes on
// as it was. A direct exit_group system call passes all of this by.

#include <functional>
#include <string>

// Where the end came from.
enum class PluginEndSource {
    EntryPoint,          // the drawing thread, in `entryPoint`
    OutsideEntryPoints,  // the drawing thread, in the host's own code or a library's
    AnotherThread,       // a thread other than the drawing thread
};

struct PluginEnd {
    PluginEndSource source = PluginEndSource::EntryPoint;
    const char* entryPoint = nullptr;  // EntryPoint only
    const char* how = "exit";          // "exit" or "_exit"
    int status = 0;                    // the status asked for
    bool pluginThread = false;         // AnotherThread: one the plug-in started
};

// Returns the status to end the process with (EntryPoint and
// OutsideEntryPoints; an AnotherThread end is handed to the drawing thread
// through pendingPluginEnd instead).
using PluginExitHandler = std::function<int(const PluginEnd& end)>;

// Installs the handler for this process (null: none).
void setPluginExitHandler(PluginExitHandler handler);

// The host ends the process with `status` now: an exit call after this one
// with another status is not the host's (an exit handler's, say), and ends
// the process with 3 and a line naming the host's status.
void hostEnds(int status);

// The status to end the process with: `status` itself, unless a handler is
// set in the host's own process and the call is not the host's, which is
// then handled, once. A call from a thread of the plug-in's does not
// return: the thread waits for the drawing thread to end the run
// (pendingPluginEnd), or, when the plug-in's entry point holds that thread,
// ends the process at once after a short while, naming what is left. A
// call from any other thread (one the drawing thread may wait for) ends
// the process at once, naming what is left.
int exitStatusFor(const char* how, int status);

// A thread's end waiting for the drawing thread, or null.
const PluginEnd* pendingPluginEnd();

// "a thread of the plug-in ended the process with exit(0)": the start of the
// line for a pending end.
std::string pluginEndText(const PluginEnd& end);

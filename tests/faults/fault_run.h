#pragma once
// One run of modeler-host in a folder of its own, with the fault injection
// library preloaded: counting the file calls (a clean run) or failing one.

#include <string>
#include <utility>
#include <vector>

#include "tests/faults/fault_scenario.h"

// Which call fails, and how. An empty function fails nothing.
struct InjectedFault {
    std::string function;  // a family name of the library: "write", "fopen", ...
    std::string path;      // relative to the run's folder
    long call = 0;         // from 1
    bool repeats = false;  // that call and every later one
    std::string error;     // "EIO", "ENOSPC", "EINTR", "EAGAIN" or "short"
    // An end the host does not decide (hostile_ends.h), with or without a
    // call failing: a shell line the host is exec'd from ("ulimit -f 8"),
    // and variables for the plug-in ("HOSTILE=thread-exit").
    std::string shell;
    std::vector<std::string> environment;

    // A call failing, without a hostile end.
    static InjectedFault failing(std::string function, std::string path, long call, bool repeats, std::string error)
    {
        InjectedFault fault;
        fault.function = std::move(function);
        fault.path = std::move(path);
        fault.call = call;
        fault.repeats = repeats;
        fault.error = std::move(error);
        return fault;
    }

    bool transient() const { return !repeats && (error == "EINTR" || error == "EAGAIN"); }
    bool hostile() const { return !shell.empty() || !environment.empty(); }
    std::string describe() const;
};

struct HostRun {
    bool exited = false;  // false: killed by a signal, or stopped when it hung
    int status = 0;       // the exit status, or the signal
    bool hung = false;
    bool stoppedAfterHang = false;  // a hostile end that hung, then ended by a second SIGTERM
    bool fired = false;             // the fault was injected
    std::string errors;             // the host's stderr
    FileTree files;                 // every regular file in the run's folder afterwards
    std::string counts;             // the library's call counts (see fault_injection.c)
};

struct HostProgram {
    std::string host;     // modeler-host
    std::string library;  // libfault_injection.so
};

// Makes `folder` (which must not exist) with the scenario's files, runs the
// host from it with `fault`, reads what is left and removes the folder.
// False with *error only when the run could not be made at all.
bool runHost(const HostProgram& program, const FaultScenario& scenario, const InjectedFault& fault,
             const std::string& folder, HostRun* run, std::string* error);

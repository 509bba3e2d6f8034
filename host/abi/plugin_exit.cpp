#include "host/abi/plugin_exit.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "host/abi/entry_point_guard.h"
#include "host/abi/left_behind.h"
#include "host/abi/signal_safe_calls.h"

namespace {

PluginExitHandler handler;
pid_t hostProcess = 0;
std::atomic<bool> hostEnded{false};
int hostStatus = 0;

PluginEnd pending;
std::atomic<bool> endClaimed{false};
std::atomic<bool> endPending{false};  // `pending` is written whole

// The host's status for an end it did not decide (host/app/exit_status.h).
constexpr int kBoundaryBroken = 3;

// How long a thread's end waits for an entry point that holds the drawing
// thread (one joining that very thread, say) before ending the process itself.
constexpr double kEntryPointWaitSeconds = 2.0;

void put(const std::string& text) { putError(text.c_str()); }

[[noreturn]] void endGroup(int status)
{
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

std::string call(const char* how, int status) { return std::string(how) + "(" + std::to_string(status) + ")"; }

// An exit call once the host has decided its own, with another status: the
// host's status is told, and the end is a failure.
int afterHostEnd(const char* how, int status)
{
    put("modeler-host: " + call(how, status) + " was called after the host had ended the run with status " +
        std::to_string(hostStatus) + " (by an exit handler of the plug-in's, say); the host exits 3\n");
    return kBoundaryBroken;
}

// The end as the thread asked for it, said with what is left; no output is
// closed, as the drawing thread may be writing one.
[[noreturn]] void endAtOnce(const char* how, int status, const std::string& why)
{
    PluginEnd end;
    end.source = PluginEndSource::AnotherThread;
    end.how = how;
    end.status = status;
    end.pluginThread = onPluginThread();
    put("modeler-host: " + pluginEndText(end) + why + "; ended at once");
    putLeftBehind();
    put("\n");
    endGroup(kBoundaryBroken);
}

// Waits for the drawing thread to take the end; never returns.
[[noreturn]] void handToDrawingThread(const char* how, int status)
{
    bool expected = false;
    if (endClaimed.compare_exchange_strong(expected, true)) {
        pending.source = PluginEndSource::AnotherThread;
        pending.how = how;
        pending.status = status;
        pending.pluginThread = onPluginThread();
        endPending.store(true);
    }
    // A thread of the host's own or of a library's (an output's worker, say)
    // may be one the drawing thread waits for: it ends the process itself.
    if (!onPluginThread()) {
        endAtOnce(how, status, "");
    }
    const double asked = monotonicSeconds();
    for (;;) {
        // The host is ending the process: with 3, it has told this end (or
        // another of the same kind); otherwise this end came too late for it.
        if (hostEnded.load() && hostStatus != kBoundaryBroken) {
            endGroup(status == hostStatus ? status : afterHostEnd(how, status));
        }
        if (!endPending.load()) {
            usleep(10000);  // another thread's end is being written
            continue;
        }
        // The drawing thread finishes its frame and ends the run; an entry
        // point that keeps it is not waited for long.
        const char* entryPoint = runningEntryPoint();
        if (entryPoint != nullptr && monotonicSeconds() - asked > kEntryPointWaitSeconds) {
            endAtOnce(how, status, std::string(" while its entry point ") + entryPoint + " held the drawing thread");
        }
        usleep(10000);
    }
}

}  // namespace

void setPluginExitHandler(PluginExitHandler newHandler)
{
    handler = std::move(newHandler);
    hostProcess = getpid();
}

void hostEnds(int status)
{
    hostStatus = status;
    hostEnded.store(true);
}

int exitStatusFor(const char* how, int status)
{
    if (!handler || getpid() != hostProcess) {
        return status;
    }
    if (hostEnded.load()) {
        return status == hostStatus ? status : afterHostEnd(how, status);
    }
    if (!onDrawingThread()) {
        handToDrawingThread(how, status);
    }
    PluginEnd end;
    end.how = how;
    end.status = status;
    end.entryPoint = runningEntryPoint();
    end.source = end.entryPoint != nullptr ? PluginEndSource::EntryPoint : PluginEndSource::OutsideEntryPoints;
    // Once: the handler's own exit, and an exit the plug-in's exit handlers
    // make, are taken as after the host's end.
    const PluginExitHandler run = std::move(handler);
    forgetRunningEntryPoint();
    const int decided = run(end);
    hostEnds(decided);
    handler = run;
    return decided;
}

const PluginEnd* pendingPluginEnd() { return endPending.load() ? &pending : nullptr; }

std::string pluginEndText(const PluginEnd& end)
{
    const std::string how = call(end.how, end.status);
    switch (end.source) {
    case PluginEndSource::EntryPoint:
        return std::string("the plug-in ended the process with ") + how + " in its entry point " + end.entryPoint;
    case PluginEndSource::AnotherThread:
        return std::string(end.pluginThread ? "a thread of the plug-in" : "a thread other than the drawing thread") +
               " ended the process with " + how;
    case PluginEndSource::OutsideEntryPoints: break;
    }
    return "the process was ended with " + how + " outside the plug-in's entry points (by the plug-in or a library)";
}

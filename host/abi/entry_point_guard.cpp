#include "host/abi/entry_point_guard.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace {

// Read by the signal handler: a plain pointer to a string literal, written
// only on the drawing thread that calls the plug-in.
const char* volatile running = nullptr;
volatile double runningSince = 0;  // monotonic seconds

double now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);  // async-signal-safe
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "a signal";
    }
}

void put(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// Only async-signal-safe calls. The handler was reset to the default by
// SA_RESETHAND; the signal raised again stays blocked until the handler
// returns and then ends the process as it would have without us (a fault
// would also recur on its own when the faulting instruction runs again).
void onCrash(int signal)
{
    const char* entry = running;
    if (entry != nullptr) {
        put("modeler-host: the plug-in crashed in its entry point ");
        put(entry);
        put(": ");
        put(signalName(signal));
        put("\n");
    }
    raise(signal);
}

}  // namespace

void reportPluginCrashes()
{
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) {
        sigaction(signal, &action, nullptr);
    }
}

EntryPointCall::EntryPointCall(const char* name) : previous_(running), previousStart_(runningSince)
{
    runningSince = now();
    running = name;
}

EntryPointCall::~EntryPointCall()
{
    running = previous_;
    runningSince = previousStart_;
}

const char* runningEntryPoint() { return running; }

double runningEntryPointSeconds() { return running != nullptr ? now() - runningSince : 0.0; }

void forgetRunningEntryPoint() { running = nullptr; }

#include "host/abi/entry_point_guard.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <exception>

#include "host/abi/left_behind.h"
#include "host/abi/signal_safe_calls.h"

namespace {

// Read by the signal handler: a plain pointer to a string literal, written
// only on the drawing thread that calls the plug-in.
const char* volatile running = nullptr;
volatile double runningSince = 0;  // monotonic seconds
void (*afterEntryPoint)(const char*) = nullptr;
const char* escapedFrom = nullptr;

// Initial-exec: read in a signal handler, which must not allocate.
__attribute__((tls_model("initial-exec"))) thread_local bool drawingThread = false;
__attribute__((tls_model("initial-exec"))) thread_local bool pluginThread = false;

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

void putMebibytes(rlim_t bytes)
{
    char digits[24];
    char* p = digits + sizeof digits;
    *--p = '\0';
    unsigned long long mebibytes = bytes >> 20;
    do {
        *--p = static_cast<char>('0' + mebibytes % 10);
        mebibytes /= 10;
    } while (mebibytes > 0);
    putError(p);
}

// Under a limited address space the host's libraries abort or fault when an
// allocation fails; the line says the limit was there.
void putAddressSpaceLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        putError(" (the address space is limited to ");
        putMebibytes(limit.rlim_cur);
        putError(" MiB by ulimit -v; it may have run out)");
    }
}

// Who crashed: the entry point running on the drawing thread, a thread of
// the plug-in, or the host (a library it uses included).
void putWhoCrashed(int signal)
{
    const char* entry = running;
    if (entry != nullptr && drawingThread) {
        putError("modeler-host: the plug-in crashed in its entry point ");
        putError(entry);
        putError(": ");
        putError(signalName(signal));
    } else if (pluginThread) {
        putError("modeler-host: a thread of the plug-in crashed: ");
        putError(signalName(signal));
    } else {
        putError("modeler-host: the host crashed outside the plug-in's entry points: ");
        putError(signalName(signal));
        putAddressSpaceLimit();
    }
}

// Only async-signal-safe calls. The handler was reset to the default by
// SA_RESETHAND; the signal raised again stays blocked until the handler
// returns and then ends the process as it would have without us (a fault
// would also recur on its own when the faulting instruction runs again).
void onCrash(int signal)
{
    putWhoCrashed(signal);
    putLeftBehind();
    putError("\n");
    raise(signal);
}

}  // namespace

void reportPluginCrashes()
{
    drawingThread = true;
    static char alternateStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onCrash;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigset_t crashes;
    sigemptyset(&crashes);
    for (int signal : kCrashSignals) {
        sigaction(signal, &action, nullptr);
        sigaddset(&crashes, signal);
    }
    // A plug-in that blocked them would turn a crash into a hang or a silent end.
    pthread_sigmask(SIG_UNBLOCK, &crashes, nullptr);
}

bool onDrawingThread() { return drawingThread; }

void markPluginThread() { pluginThread = true; }

bool onPluginThread() { return pluginThread; }

bool startingPluginThread() { return pluginThread || (drawingThread && running != nullptr); }

void setAfterEntryPoint(void (*restore)(const char*)) { afterEntryPoint = restore; }

EntryPointCall::EntryPointCall(const char* name)
    : name_(name), previous_(running), previousStart_(runningSince), exceptionsBefore_(std::uncaught_exceptions())
{
    runningSince = monotonicSeconds();
    running = name;
}

EntryPointCall::~EntryPointCall()
{
    running = previous_;
    runningSince = previousStart_;
    if (escapedFrom == nullptr && std::uncaught_exceptions() > exceptionsBefore_) {
        escapedFrom = name_;
    }
    if (previous_ == nullptr && afterEntryPoint != nullptr) {
        afterEntryPoint(name_);
    }
}

const char* runningEntryPoint() { return running; }

double runningEntryPointSeconds() { return running != nullptr ? monotonicSeconds() - runningSince : 0.0; }

const char* exceptionEscapedFrom() { return escapedFrom; }

void forgetRunningEntryPoint() { running = nullptr; }

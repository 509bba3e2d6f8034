#include "host/app/stop_signals.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "host/abi/entry_point_guard.h"
#include "host/abi/left_behind.h"

namespace {

volatile sig_atomic_t received = 0;
bool stopsCaught = false;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void put(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

// Tenths of a second, as "12.3".
void putSeconds(double seconds)
{
    long tenths = seconds > 0 ? std::lround(seconds * 10) : 0;
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = '\0';
    *--p = static_cast<char>('0' + tenths % 10);
    *--p = '.';
    tenths /= 10;
    do {
        *--p = static_cast<char>('0' + tenths % 10);
        tenths /= 10;
    } while (tenths > 0);
    put(p);
}

// Only async-signal-safe calls, and no exit handler: the run's outputs are
// left as they are, and the plug-in's state may be anything. The exit goes
// straight to the kernel, past the host's own exit handling for a plug-in's
// exit (plugin_exit.h).
[[noreturn]] void endAtOnce(int signal)
{
    put("modeler-host: ");
    put(stopSignalName(signal));
    put(" again while stopping: ");
    if (const char* entry = runningEntryPoint()) {
        put("the plug-in's entry point ");
        put(entry);
        put(" has not returned for ");
        putSeconds(runningEntryPointSeconds());
        put(" s");
    } else {
        put("the host had not finished stopping");
    }
    put("; ended at once");
    putLeftBehind();
    put("\n");
    syscall(SYS_exit_group, 128 + signal);
    __builtin_unreachable();
}

void onStop(int signal)
{
    // A pipe closed on a write raises SIGPIPE again on every write after it.
    if (signal == SIGPIPE) {
        if (received == 0) {
            received = signal;
        }
        return;
    }
    if (received != 0) {
        endAtOnce(signal);
    }
    received = signal;
}

}  // namespace

void ignoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStop;
    // Writes to the outputs go on across the signal rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    stopsCaught = true;
}

void restoreHostSignals()
{
    if (stopsCaught) {
        catchStopSignals();
    }
    ignoreFileSizeSignal();
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStopSignals) {
        sigaddset(&stops, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
    reportPluginCrashes();
}

int stopSignal() { return received; }

const char* stopSignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
    default: return "a signal";
    }
}

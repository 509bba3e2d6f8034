#include "host/app/stop_signals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t received = 0;

void onStop(int signal) { received = signal; }

}  // namespace

void catchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStop;
    // Writes to the outputs go on across the signal rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() { return received; }

const char* stopSignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

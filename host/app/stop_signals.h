#pragma once
// SIGINT and SIGTERM during a run: the host finishes the frame being drawn,
// closes every output whole (the GIF with its trailer, the trace on a whole
// line) and exits with 128 + the signal's number.

// From here on the two signals only ask the frame loop to stop.
void catchStopSignals();

// The signal that asked to stop, or 0.
int stopSignal();

// "SIGINT" or "SIGTERM".
const char* stopSignalName(int signal);

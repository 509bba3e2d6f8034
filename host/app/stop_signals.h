#pragma once
// SIGINT, SIGTERM and SIGHUP during a run: the host finishes the frame being
// drawn, closes every output whole (the GIF with its trailer, the trace on a
// whole line) and exits with 128 + the signal's number. SIGPIPE (the reader
// of standard output, or of another pipe the host writes, went away) stops
// the run the same way; the output that went into the pipe says it failed.
//
// A second SIGINT, SIGTERM or SIGHUP while a stop is pending ends the host
// at once, with a line naming the plug-in's entry point that did not return
// and for how long it had run: a plug-in that never returns cannot hold the
// host. The outputs are then left as they were, and the line names them
// (host/abi/left_behind.h).
//
// SIGXFSZ is ignored from the start: a write past `ulimit -f` fails with
// EFBIG, and the output it was for is named and removed like any other
// whose write failed, rather than the host ending with no word.

// SIGXFSZ ignored: the first thing the host does.
void ignoreFileSizeSignal();

// From here on the four signals only ask the frame loop to stop.
void catchStopSignals();

// Takes back the host's signal handling after an entry point (a plug-in
// may ignore, catch or block any signal): the stop signals as
// catchStopSignals left them, SIGXFSZ ignored, the crash report
// (host/abi/entry_point_guard.h), none of them blocked.
void restoreHostSignals();

// The signal that asked to stop, or 0.
int stopSignal();

// "SIGINT", "SIGTERM", "SIGHUP" or "SIGPIPE".
const char* stopSignalName(int signal);

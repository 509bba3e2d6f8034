#pragma once
// The host's standard input, output and error, kept from a plug-in that
// closes them (a plug-in that closes every descriptor in its init, as a
// daemon does). Left closed, the next file the host opens would take their
// numbers, and the host's own lines would go into an output. The host keeps
// a spare of each at a high number from the start, and after each entry
// point puts back any of the three the plug-in closed (the spare, or
// /dev/null for input or when the spare went too). Such a run fails: the
// plug-in broke the process it runs in.

#include <vector>

// The spares, made first thing (and the descriptor limit raised to its
// hard limit, so the spares sit past where a plug-in's loop closes).
void keepStandardStreams();

// Puts back each of the three that is closed, noting `entryPoint` as where.
void restoreStandardStreams(const char* entryPoint);

// The entry point in which the plug-in first closed one, or null.
const char* standardStreamsClosedIn();

// The spares, for a forked child to let go of.
std::vector<int> standardStreamSpares();

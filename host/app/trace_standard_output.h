#pragma once
// With the trace on standard output, that stream is the trace's alone: the
// real standard output moves to a descriptor of its own, which the trace
// writes, and descriptor 1 (where the plug-in's printf and write(1, ...)
// go, and the host's stdout stream) becomes a copy of standard error. Done
// before the plug-in is loaded, so nothing it prints reaches the trace.

#include <string>

// The trace's descriptor; -1 with `error` when the descriptors cannot be moved.
int takeStandardOutputForTrace(std::string* error);

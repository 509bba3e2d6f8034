#pragma once
// What the plug-in's own calls cost, measured around the call alone (none of
// the host's work before or after it): the time on the monotonic clock,
// always, as the window shows it; and, measured in full (--stats), the
// OpenGL calls made during it (gl_call_count.h) and the change in the heap
// in use (glibc's mallinfo2: the bytes handed out by malloc, mapped blocks
// included), which summed over the calls is the heap the plug-in holds.
// The heap is the process's: what the GL driver keeps for the plug-in's
// commands counts (its first draws warm it up by a few MiB), and so would
// another thread's allocations during the call (the host's output workers,
// when a run writes pictures). The GL driver is finished before the call,
// so that its letting go of the host's buffers falls outside it.

#include <functional>

struct PluginCallCost {
    double seconds = 0;
    long long glCalls = -1;  // -1: not counted (not measured in full)
    long long heapChange = 0;
};

class PluginCallMeter {
public:
    void measureInFull(bool on) { full_ = on; }
    bool inFull() const { return full_; }

    PluginCallCost measure(const std::function<void()>& call);

    // The sum of heapChange over every call measured so far (0 unless in full).
    long long heapHeld() const { return heapHeld_; }

private:
    bool full_ = false;
    long long heapHeld_ = 0;
};

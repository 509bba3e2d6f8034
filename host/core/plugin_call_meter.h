#pragma once
// What the plug-in's own calls cost, measured around the call alone (none of
// the host's work before or after it): the time on the monotonic clock,
// always, as the window shows it; and, measured in full (--stats), the
// OpenGL calls made during it (gl_call_count.h) and, after it, the heap in
// use (glibc's mallinfo2: the bytes handed out by malloc, mapped blocks
// included) with the GL driver finished. That heap is the process's: the
// plug-in's, the host's and the driver's (its first draws warm it up by a
// few MiB). Each call's own change in it is no measure of the plug-in's:
// the driver allocates while the plug-in's commands are queued and lets go
// at other times, inside other calls or outside them, by tens of MiB over
// a run; the heap between two idle points is. A plug-in that keeps memory
// shows as growth from one to the next.

#include <functional>

struct PluginCallCost {
    double seconds = 0;
    long long glCalls = -1;  // -1: not counted (not measured in full)
};

class PluginCallMeter {
public:
    void measureInFull(bool on) { full_ = on; }
    bool inFull() const { return full_; }

    PluginCallCost measure(const std::function<void()>& call);

    // The process's heap in use after the last call measured in full, the
    // GL driver idle (0 before any).
    long long heapInUse() const { return heapInUse_; }

private:
    bool full_ = false;
    long long heapInUse_ = 0;
};

#pragma once
// The count of the OpenGL calls a plug-in makes (--stats). modeler-host
// exports its own copy of every GL 1.x and 2.x function
// (host/app/CMakeLists.txt makes them from the system's GL header); each
// notes its call here, then goes on to the GL library's. A call is counted
// only while a count is open, and with none open a note is one flag check,
// so a run without --stats pays nothing more.

#include <atomic>

namespace gl_call_count {
extern std::atomic<bool> open;
extern std::atomic<long long> calls;
}  // namespace gl_call_count

// Called by each of the executable's GL functions.
inline void noteGlCall()
{
    if (gl_call_count::open.load(std::memory_order_relaxed)) {
        gl_call_count::calls.fetch_add(1, std::memory_order_relaxed);
    }
}

// The GL calls made, on any thread, from start to stop. Counts do not nest.
void startCountingGlCalls();
long long stopCountingGlCalls();

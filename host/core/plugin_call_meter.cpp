#include "host/core/plugin_call_meter.h"

#include <GL/gl.h>
#include <malloc.h>

#include <chrono>
#include <cstddef>

#include "host/core/gl_call_count.h"

#if defined(__SANITIZE_ADDRESS__)
#define JELLY_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JELLY_HEAP_OF_SANITIZER 1
#endif
#endif
#ifdef JELLY_HEAP_OF_SANITIZER
// The sanitizer run-time's own (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

long long processHeapInUse()
{
#ifdef JELLY_HEAP_OF_SANITIZER
    // AddressSanitizer's allocator stands in for glibc's, whose figures it leaves at 0.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long long>(heap.uordblks) + static_cast<long long>(heap.hblkhd);
#endif
}

}  // namespace

PluginCallCost PluginCallMeter::measure(const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    PluginCallCost cost;
    if (full_) {
        // The host's own commands carried out first, so that the call's
        // time holds none of them.
        glFinish();
        startCountingGlCalls();
    }
    const Clock::time_point start = Clock::now();
    call();
    cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (full_) {
        cost.glCalls = stopCountingGlCalls();
        // Read with the driver idle: what it took to queue the commands so
        // far it gives back once it has carried them out.
        glFinish();
        heapInUse_ = processHeapInUse();
    }
    return cost;
}

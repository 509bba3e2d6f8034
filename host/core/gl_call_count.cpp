/*
 * Keeps the flag and tally that noteGlCall uses: starting zeroes the tally, stopping returns it,
 * and it stays until the next start.
 */
#include "host/core/gl_call_count.h"

namespace gl_call_count {
std::atomic<bool> open{false};
std::atomic<long long> calls{0};
}  // namespace gl_call_count

void startCountingGlCalls()
{
    gl_call_count::calls.store(0, std::memory_order_relaxed);
    gl_call_count::open.store(true, std::memory_order_relaxed);
}

long long stopCountingGlCalls()
{
    gl_call_count::open.store(false, std::memory_order_relaxed);
    return gl_call_count::calls.load(std::memory_order_relaxed);
}

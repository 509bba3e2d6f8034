#pragma once
// Counts the heap allocations of the whole process while switched on: the
// binary that links this replaces the global operator new (and, outside the
// sanitizers, which own it, malloc). Each allocation is put down to whoever
// asked for it, found by walking the stack outward to the first frame in
// either the plug-in or a graphics library; the C and C++ runtimes in between
// (a stream's buffer, a vector's growth) count for whoever called them.

// Whether the C allocator is counted too (not under the sanitizers).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsCAllocations = false;
#else
constexpr bool kCountsCAllocations = true;
#endif

struct AllocationCounts {
    long plugin = 0;    // made by the plug-in's own code
    long graphics = 0;  // made by the OpenGL driver or the host's drawing library
};

// The plug-in is the shared object holding this address (one of its entry points).
void attributeToPlugin(const void* addressInPlugin);

// Counting starts from zero.
void startCountingAllocations();
AllocationCounts stopCountingAllocations();

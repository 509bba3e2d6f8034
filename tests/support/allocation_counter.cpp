#include "tests/support/allocation_counter.h"

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> pluginAllocations{0};
std::atomic<long> graphicsAllocations{0};
std::atomic<const void*> pluginBase{nullptr};
thread_local bool inHook = false;

enum class Owner { plugin, graphics, other };

bool isGraphicsLibrary(const char* path)
{
    const char* markers[] = {"libGL",   "libEGL",     "libOpenGL", "libglapi",
                             "_dri.so", "libgallium", "libLLVM",   "libmodeler"};
    for (const char* m : markers) {
        if (path != nullptr && std::strstr(path, m) != nullptr) {
            return true;
        }
    }
    return false;
}

// The objects this thread's stacks have passed through, by the start of their
// mapping, so that most frames are put down to their owner without a look at
// the object's name. Fixed storage: the hook must not allocate.
struct KnownObject {
    const void* start;
    Owner owner;
};
constexpr int kKnownObjects = 64;
thread_local KnownObject known[kKnownObjects];
thread_local int knownCount = 0;
// Bumped when the plug-in changes; each thread then forgets what it knew.
std::atomic<int> pluginGeneration{0};
thread_local int knownGeneration = -1;

Owner ownerOf(std::uintptr_t address)
{
    dl_find_object found;
    if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0) {
        return Owner::other;
    }
    const int generation = pluginGeneration.load(std::memory_order_acquire);
    if (knownGeneration != generation) {
        knownGeneration = generation;
        knownCount = 0;
    }
    for (int i = 0; i < knownCount; ++i) {
        if (known[i].start == found.dlfo_map_start) {
            return known[i].owner;
        }
    }
    const Owner owner = found.dlfo_map_start == pluginBase.load(std::memory_order_relaxed) ? Owner::plugin
                        : isGraphicsLibrary(found.dlfo_link_map->l_name)                   ? Owner::graphics
                                                                                           : Owner::other;
    if (knownCount < kKnownObjects) {
        known[knownCount++] = {found.dlfo_map_start, owner};
    }
    return owner;
}

struct Walk {
    int frames = 0;
    Owner owner = Owner::other;
};

// Outward from the allocation, stopping at the first frame of the plug-in or
// of a graphics library.
_Unwind_Reason_Code visitFrame(_Unwind_Context* context, void* state)
{
    Walk& walk = *static_cast<Walk*>(state);
    if (++walk.frames > 64) {
        return _URC_END_OF_STACK;
    }
    const std::uintptr_t ip = _Unwind_GetIP(context);
    if (ip == 0) {
        return _URC_END_OF_STACK;
    }
    // The return address may already lie past the end of the caller's code.
    const Owner owner = ownerOf(ip - 1);
    if (owner != Owner::other) {
        walk.owner = owner;
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

void noteAllocation()
{
    if (!counting.load(std::memory_order_relaxed) || inHook) {
        return;
    }
    inHook = true;
    Walk walk;
    _Unwind_Backtrace(visitFrame, &walk);
    if (walk.owner == Owner::plugin) {
        pluginAllocations.fetch_add(1, std::memory_order_relaxed);
    } else if (walk.owner == Owner::graphics) {
        graphicsAllocations.fetch_add(1, std::memory_order_relaxed);
    }
    inHook = false;
}

}  // namespace

void attributeToPlugin(const void* addressInPlugin)
{
    Dl_info info;
    pluginBase = dladdr(addressInPlugin, &info) != 0 ? info.dli_fbase : nullptr;
    pluginGeneration.fetch_add(1, std::memory_order_release);
    Walk primer;
    _Unwind_Backtrace(visitFrame, &primer);  // loads the unwinder now, before anything is counted
}

void startCountingAllocations()
{
    pluginAllocations = 0;
    graphicsAllocations = 0;
    counting = true;
}

AllocationCounts stopCountingAllocations()
{
    counting = false;
    return {pluginAllocations.load(), graphicsAllocations.load()};
}

// Every form of operator new and delete is replaced, so that whatever a
// library allocates with one form it frees with a matching one: all of them
// take their memory from the C allocator.
void* operator new(std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a non-zero multiple of the alignment.
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return operator new(size, alignment, std::nothrow);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__)
// The C allocator's own entry points, wrapped.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
}
#endif

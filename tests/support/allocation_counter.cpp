#include "tests/support/allocation_counter.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> pluginAllocations{0};
std::atomic<long> graphicsAllocations{0};
const void* pluginBase = nullptr;
thread_local bool inHook = false;

bool isGraphicsLibrary(const char* path)
{
    const char* markers[] = {"libGL", "libEGL", "libOpenGL", "libglapi", "_dri.so", "libgallium", "libLLVM",
                             "libmodeler"};
    for (const char* m : markers) {
        if (path != nullptr && std::strstr(path, m) != nullptr) {
            return true;
        }
    }
    return false;
}

void noteAllocation()
{
    if (!counting.load(std::memory_order_relaxed) || inHook) {
        return;
    }
    inHook = true;
    void* frames[64];
    const int n = backtrace(frames, 64);
    for (int i = 1; i < n; ++i) {
        Dl_info info;
        if (dladdr(frames[i], &info) == 0) {
            continue;
        }
        if (info.dli_fbase == pluginBase) {
            pluginAllocations.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        if (isGraphicsLibrary(info.dli_fname)) {
            graphicsAllocations.fetch_add(1, std::memory_order_relaxed);
            break;
        }
    }
    inHook = false;
}

}  // namespace

void attributeToPlugin(const void* addressInPlugin)
{
    Dl_info info;
    pluginBase = dladdr(addressInPlugin, &info) != 0 ? info.dli_fbase : nullptr;
    void* primer[4];
    backtrace(primer, 4);  // loads the unwinder now, before anything is counted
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
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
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

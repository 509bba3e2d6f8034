#include "bulk_memory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundedToHugePages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

// Large blocks are mapped directly: over-map by one huge page, then unmap the
// slack on both sides so what is left starts on a huge-page boundary. Only an
// aligned range can be backed by huge pages; the advice is a hint, and where
// the kernel declines it the memory is ordinary pages and still correct.
void* allocateBulk(std::size_t bytes)
{
    if (bytes < kHugePage) {
        return ::operator new(bytes);
    }
    const std::size_t size = roundedToHugePages(bytes);
    void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Offsets from the mapping itself, so the pointers keep their provenance.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t head = (kHugePage - start % kHugePage) % kHugePage;
    char* const block = static_cast<char*>(mapped) + head;
    if (head > 0) {
        munmap(mapped, head);
    }
    const std::size_t tail = kHugePage - head;
    if (tail > 0) {
        munmap(block + size, tail);
    }
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseBulk(void* block, std::size_t bytes)
{
    if (block == nullptr) {
        return;
    }
    if (bytes < kHugePage) {
        ::operator delete(block);
        return;
    }
    munmap(block, roundedToHugePages(bytes));
}

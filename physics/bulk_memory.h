#pragma once
// Raw memory for the engine's large arrays (particle storage, long force
// lists). A block of a huge page or more is aligned to huge pages and the
// kernel is asked to back it with them, so a step over millions of particles
// is not slowed by a page-table walk every few kilobytes. Smaller blocks come
// from the ordinary heap.

#include <cstddef>

// Memory for `bytes`, suitably aligned for any engine type. Never null:
// failure ends like a failed operator new.
void* allocateBulk(std::size_t bytes);

// Releases a block from allocateBulk; `bytes` is the size it was asked for.
void releaseBulk(void* block, std::size_t bytes);

/*
 * Replaces the global operator new and delete with malloc and free, and records the largest
 * request made while an AllocationWatch lives. The record is thread-local, so other threads do not
 * disturb it. Watches on one thread share it, and the constructor resets it, so their lifetimes
 * must not overlap.
 */
#include "support/allocationWatch.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tWatching = false;
thread_local size_t tLargestAllocation = 0;

void* allocate(size_t size) noexcept
{
    // Noted before malloc runs, so a request that then fails counts too.
    if (tWatching && size > tLargestAllocation) tLargestAllocation = size;
    // malloc(0) may return null, which allocateOrThrow would take for a lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(size_t size)
{
    if (void* memory = allocate(size)) return memory;
    throw std::bad_alloc();
}

// Out of line, so that the compiler does not pair an inlined operator new with free().
[[gnu::noinline]] void release(void* memory) noexcept { std::free(memory); }

}  // namespace

AllocationWatch::AllocationWatch() noexcept
{
    tLargestAllocation = 0;
    tWatching = true;
}

AllocationWatch::~AllocationWatch() { tWatching = false; }

size_t AllocationWatch::largest() const noexcept { return tLargestAllocation; }

void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* memory) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete(void* memory, size_t) noexcept { release(memory); }
void operator delete[](void* memory, size_t) noexcept { release(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { release(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { release(memory); }

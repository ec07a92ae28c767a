#pragma once
// The largest single allocation made on this thread while a watch runs, so that tests can show
// that a size field claiming gigabytes allocates nothing of its size. A test binary that uses it
// links support/allocationWatch.cpp, which replaces the global operator new and delete.

#include <cstddef>

class AllocationWatch {
public:
    AllocationWatch() noexcept;
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    size_t largest() const noexcept;
};

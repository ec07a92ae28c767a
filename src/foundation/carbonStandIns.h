#pragma once
// The small piece of the classic Mac toolbox that the readers rely on: byte blocks in place of
// memory handles.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A relocatable memory block: null (no block) or a block of bytes; its size is the handle's size.
using Handle = std::optional<std::vector<uint8_t>>;

// A zero-filled block, or null when memory runs out.
Handle NewHandleClear(size_t size) noexcept;
size_t GetHandleSize(const Handle& handle) noexcept;
void DisposeHandle(Handle& handle) noexcept;

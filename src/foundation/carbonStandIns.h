#pragma once
// The small pieces of the classic Mac toolbox that the readers rely on: 16.16 fixed-point
// arithmetic and byte blocks in place of memory handles.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

using Fixed = int32_t;  // 16.16: the value times 65536

// a / b as a 16.16 number (for two plain integers, the 16.16 quotient); saturates, and a zero
// divisor gives the largest value of the dividend's sign.
Fixed FixDiv(Fixed a, Fixed b) noexcept;
// a * b / 65536, rounded to nearest; saturates.
Fixed FixMul(Fixed a, Fixed b) noexcept;

// A relocatable memory block: null (no block) or a block of bytes; its size is the handle's size.
using Handle = std::optional<std::vector<uint8_t>>;

// A zero-filled block, or null when memory runs out.
Handle NewHandleClear(size_t size) noexcept;
size_t GetHandleSize(const Handle& handle) noexcept;
void DisposeHandle(Handle& handle) noexcept;

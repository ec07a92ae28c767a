#include "foundation/carbonStandIns.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace {

Fixed saturated(int64_t value)
{
    if (value > std::numeric_limits<Fixed>::max()) return std::numeric_limits<Fixed>::max();
    if (value < std::numeric_limits<Fixed>::min()) return std::numeric_limits<Fixed>::min();
    return static_cast<Fixed>(value);
}

}  // namespace

Fixed FixDiv(Fixed a, Fixed b) noexcept
{
    if (b == 0) return a < 0 ? std::numeric_limits<Fixed>::min() : std::numeric_limits<Fixed>::max();
    return saturated(static_cast<int64_t>(a) * 65536 / b);
}

Fixed FixMul(Fixed a, Fixed b) noexcept
{
    const int64_t product = static_cast<int64_t>(a) * b;
    // Round half away from zero, then drop the 16 fraction bits.
    const int64_t rounded = product >= 0 ? product + 0x8000 : product - 0x8000;
    return saturated(rounded / 65536);
}

Handle NewHandleClear(size_t size) noexcept
{
    try {
        return Handle(std::in_place, size, uint8_t{0});
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
}

size_t GetHandleSize(const Handle& handle) noexcept { return handle ? handle->size() : 0; }

void DisposeHandle(Handle& handle) noexcept { handle.reset(); }

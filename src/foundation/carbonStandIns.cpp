#include "foundation/carbonStandIns.h"

#include <new>
#include <stdexcept>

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

#pragma once
// What the window asks the file system about a path.

#include "foundation/stringEngine.h"

#include <cstdint>
#include <optional>

// The size of the regular file at the path, a symbolic link followed; nothing for a folder, any
// other kind of item, or no item at all.
std::optional<uint64_t> regularFileSize(const NMBStringRef& path);

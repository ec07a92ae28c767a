#pragma once
// Texts as optional strings, so that a test tells a missing text (null) from an empty one.

#include "foundation/stringEngine.h"

#include <optional>
#include <string>

inline std::optional<std::string> textOf(const NMBStringRef& field)
{
    if (field.isNull()) return std::nullopt;
    return NMBStringCopyUTF8Text(field);
}

inline std::optional<std::string> expected(const char* text)
{
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

#pragma once
// The localized string tables compiled into the binary (generated from resources/strings).

#include <cstddef>

struct StringTableResource {
    const char* localization;  // "en", "de", "pt_BR", ...
    const char* text;          // the table in .strings syntax
};

extern const StringTableResource kStringTableResources[];
extern const std::size_t kStringTableResourceCount;

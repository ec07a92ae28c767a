#pragma once
// The names of the ID3v1 genre codes, which ID3v2 tags and the MPEG-4 'gnre' item refer to.

#include "foundation/stringEngine.h"

#include <cstdint>

// Codes 126 to 191 are Winamp's extension, which every tagger names.
inline constexpr int32_t kLastID3v1GenreCode = 191;

// For n from 1 to 192 the name of ID3v1 genre code n - 1; otherwise null.
NMBStringRef genreLoadString(int32_t n) noexcept;

// The name of ID3v1 genre code 0 to 191 (table 513, index code + 1); null for any other code.
NMBStringRef genreNameForCode(int32_t code) noexcept;

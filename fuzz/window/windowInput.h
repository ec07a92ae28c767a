#pragma once
// What the window's fuzz targets feed its parsers, shared with the test that replays findings.

#include <cstddef>
#include <cstdint>
#include <string_view>

// kind: "clipboard" (first byte picks the forms on the clipboard), "player" (fields of MPRIS
// metadata split at NUL bytes) or "drop" (text, or with a first byte of 1 a list of URLs).
// False for a kind that names no parser.
bool fuzzWindowInput(std::string_view kind, const uint8_t* data, size_t size);

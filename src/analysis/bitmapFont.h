#pragma once
// A small bitmap font of our own for the spectrogram's labels: printable ASCII in cells of 5 × 7
// dots; any other character draws as '?'.

#include <cstdint>
#include <string_view>

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // a column of space between characters

// Row r (0 at the top) of the glyph, its bit 4 the leftmost dot.
uint8_t glyphRow(char32_t character, int row) noexcept;

// The width in dots of a text drawn at the given scale; a UTF-8 sequence counts as one character.
int textWidth(std::string_view utf8, int scale) noexcept;

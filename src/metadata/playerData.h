#pragma once
// Marks of the data that players keep in comment items and frames (loudness, gapless playback,
// CD lookups): no text a person wrote, so never shown as one.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 4> kPlayerDataMarks{"iTunNORM", "iTunes_CDDB", "iTunSMPB", "iTunPGAP"};

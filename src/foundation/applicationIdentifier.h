#pragma once
// The application's identifier: its D-Bus name and desktop entry, its settings' default, and the
// bundle its string tables belong to.

#include <string_view>

inline constexpr std::string_view kTunewellApplicationIdentifier = "org.tunewell.Tunewell";

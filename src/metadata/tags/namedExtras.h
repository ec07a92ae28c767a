#pragma once
// The fields beyond the basic ones that tags keep as named texts, under the names that Picard,
// foobar2000 and the players write as ID3v2 TXXX descriptions and MPEG-4 freeform names:
// "replaygain_track_gain", "MusicBrainz Album Id", "ISRC", "LABEL", "FMPS_Rating" …, and as Vorbis
// comment and APEv2 keys: "MUSICBRAINZ_TRACKID", "R128_TRACK_GAIN", "ORGANIZATION", "BPM",
// "COMPILATION", "RATING" …, in any ASCII case. The first value of each field counts.

#include "metadata/audioRecord.h"

#include <optional>
#include <string_view>

// True when the name is one of them, whether or not its value could be read as its kind.
bool ttStoreNamedExtra(recordExtras* extras, std::u16string_view name, const NMBStringRef& value) noexcept;

// Whether the name is one of them, for a reader that reads a value only when it counts.
bool ttIsNamedExtra(std::u16string_view name) noexcept;

// The number a text begins with, behind blanks and an optional sign: "-6.20 dB" gives -6.2,
// "0.988" 0.988; null when it begins with none or the number is not finite.
std::optional<double> ttLeadingNumber(std::u16string_view text) noexcept;

// The same names compared as tags spell them: ASCII letters in any case.
bool ttNameIs(std::u16string_view name, std::string_view wanted) noexcept;

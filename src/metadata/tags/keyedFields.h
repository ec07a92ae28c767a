#pragma once
// The fields beyond the basic ones that Vorbis comments and APEv2 items name by the same keys, in
// any mix of ASCII case: ReplayGain and R128 gains, MusicBrainz identifiers in Picard's mapping,
// ISRC, BPM, label, compilation, rating and play count. One table, and one parser per kind of
// value, for every tag kind whose items are key and text.

#include "metadata/audioRecord.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Which of several keys of one field gave its value: a key that ranks higher replaces the value
// of one that ranks lower (FMPS_RATING over RATING, LABEL over PUBLISHER); of one rank, the first
// stands.
struct amdKeyedFieldRanks {
    uint8_t rating = 0;
    uint8_t playCount = 0;
    uint8_t label = 0;
};

// The value of a key the table knows into extras; false for any other key. A value that does not
// parse leaves the field as it was (and still answers true).
bool amdReadKeyedField(
    std::string_view key, const NMBStringRef& value, recordExtras* extras, amdKeyedFieldRanks* ranks) noexcept;

// A ReplayGain gain as taggers write it: "-6.20 dB", "+1.5 dB", "-6.2" (the unit in any case,
// blanks around it); null for other text and for gains past ±100 dB, which no scanner gives.
std::optional<double> amdGainDbOfText(std::u16string_view text) noexcept;
// A ReplayGain peak: a plain non-negative number ("0.988525"), at most 100 (float sources pass
// 1.0); null otherwise.
std::optional<double> amdPeakOfText(std::u16string_view text) noexcept;
// An R128 gain: a signed integer in 1/256 dB (Q7.8), as Opus comments store it, in dB.
std::optional<double> amdR128GainDbOfText(std::u16string_view text) noexcept;
// A rating of unknown scale, as RATING keys hold it, on the record's 0–100 scale: a fraction with a
// point up to 1 ("0.8") is of the 0–1 scale (×100); a number up to 5 counts stars (×20); a number
// up to 100 is a percentage. Null for anything else.
std::optional<uint8_t> amdRatingOfText(std::u16string_view text) noexcept;
// A rating on the 0–1 scale (FMPS_RATING), as 0–100.
std::optional<uint8_t> amdRatingOfFraction(std::u16string_view text) noexcept;
// A count: a non-negative integer, or a number whose fraction is dropped (FMPS_PLAYCOUNT is a
// float).
std::optional<uint64_t> amdCountOfText(std::u16string_view text) noexcept;
// A plain number, blanks around it allowed; null for other text, NaN and infinities.
std::optional<double> amdNumberOfText(std::u16string_view text) noexcept;

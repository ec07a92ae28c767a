#include "metadata/tags/namedExtras.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace {

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

enum class Kind : uint8_t { text, gain, peak, r128Gain, fmpsRating, rating, playCount, bpm, compilation };

struct NamedRule {
    std::string_view name;
    Kind kind;
    NMBStringRef recordMusicBrainz::*id = nullptr;              // the MusicBrainz identifiers
    std::optional<double> recordReplayGain::*number = nullptr;  // gains and peaks
    NMBStringRef recordExtras::*text = nullptr;                 // ISRC and label
};

// Picard's mapping: "MusicBrainz Track Id" is the recording, "… Release Track Id" the track.
constexpr NamedRule kNamedRules[] = {
    {"MusicBrainz Track Id", Kind::text, &recordMusicBrainz::recordingId},
    {"MusicBrainz Release Track Id", Kind::text, &recordMusicBrainz::trackId},
    {"MusicBrainz Album Id", Kind::text, &recordMusicBrainz::albumId},
    {"MusicBrainz Artist Id", Kind::text, &recordMusicBrainz::artistId},
    {"MusicBrainz Album Artist Id", Kind::text, &recordMusicBrainz::albumArtistId},
    {"MusicBrainz Release Group Id", Kind::text, &recordMusicBrainz::releaseGroupId},
    {"replaygain_track_gain", Kind::gain, nullptr, &recordReplayGain::trackGainDb},
    {"replaygain_track_peak", Kind::peak, nullptr, &recordReplayGain::trackPeak},
    {"replaygain_album_gain", Kind::gain, nullptr, &recordReplayGain::albumGainDb},
    {"replaygain_album_peak", Kind::peak, nullptr, &recordReplayGain::albumPeak},
    {"ISRC", Kind::text, nullptr, nullptr, &recordExtras::isrc},
    {"LABEL", Kind::text, nullptr, nullptr, &recordExtras::label},
    // Amarok, Clementine and Strawberry: a rating from 0 to 1 and a count.
    {"FMPS_Rating", Kind::fmpsRating},
    {"FMPS_Playcount", Kind::playCount},
    // Vorbis comments and APEv2 items: Picard's keys, the Opus gains, and the players' own.
    {"MUSICBRAINZ_TRACKID", Kind::text, &recordMusicBrainz::recordingId},
    {"MUSICBRAINZ_RELEASETRACKID", Kind::text, &recordMusicBrainz::trackId},
    {"MUSICBRAINZ_ALBUMID", Kind::text, &recordMusicBrainz::albumId},
    {"MUSICBRAINZ_ARTISTID", Kind::text, &recordMusicBrainz::artistId},
    {"MUSICBRAINZ_ALBUMARTISTID", Kind::text, &recordMusicBrainz::albumArtistId},
    {"MUSICBRAINZ_RELEASEGROUPID", Kind::text, &recordMusicBrainz::releaseGroupId},
    {"R128_TRACK_GAIN", Kind::r128Gain, nullptr, &recordReplayGain::r128TrackGainDb},
    {"R128_ALBUM_GAIN", Kind::r128Gain, nullptr, &recordReplayGain::r128AlbumGainDb},
    {"ORGANIZATION", Kind::text, nullptr, nullptr, &recordExtras::label},
    {"PUBLISHER", Kind::text, nullptr, nullptr, &recordExtras::label},
    {"BPM", Kind::bpm},
    {"COMPILATION", Kind::compilation},
    {"RATING", Kind::rating},
    {"PLAYCOUNT", Kind::playCount},
};

// A rating of a scale the key does not name, as RATING holds it, on the record's 0–100: a
// fraction with a point up to 1 is of the 0–1 scale, a number up to 5 counts stars, one up to 100
// is a percentage.
std::optional<uint8_t> ratingOfUnknownScale(std::u16string_view text, std::optional<double> number)
{
    if (!number || *number < 0) return std::nullopt;
    const bool fraction = text.find(u'.') != std::u16string_view::npos;
    if (fraction && *number <= 1) return static_cast<uint8_t>(std::lround(*number * 100));
    if (*number <= 5) return static_cast<uint8_t>(std::lround(*number * 20));
    if (*number <= 100) return static_cast<uint8_t>(std::lround(*number));
    return std::nullopt;
}

// Players keep one rating per user under "RATING:user@host", read as RATING.
std::u16string_view withoutUser(std::u16string_view name)
{
    constexpr std::u16string_view kUserRating = u"RATING:";
    if (name.size() > kUserRating.size() && ttNameIs(name.substr(0, kUserRating.size()), "RATING:"))
        return name.substr(0, kUserRating.size() - 1);
    return name;
}

void storeText(NMBStringRef* field, const NMBStringRef& value)
{
    if (field->isNull() && !value.isNull() && !value.view().empty()) *field = value;
}

void storeNumber(std::optional<double>* field, std::optional<double> number)
{
    if (!*field && number) *field = number;
}

}  // namespace

bool ttNameIs(std::u16string_view name, std::string_view wanted) noexcept
{
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (asciiLower(name[i]) != asciiLower(static_cast<char16_t>(static_cast<unsigned char>(wanted[i]))))
            return false;
    return true;
}

std::optional<double> ttLeadingNumber(std::u16string_view text) noexcept
{
    constexpr size_t kLongestNumber = 64;
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    if (at < text.size() && text[at] == u'+') ++at;
    char ascii[kLongestNumber];
    size_t count = 0;
    for (; at < text.size() && count < kLongestNumber && text[at] < 0x80; ++at)
        ascii[count++] = static_cast<char>(text[at]);
    double value = 0;
    const std::from_chars_result parsed = std::from_chars(ascii, ascii + count, value);
    if (parsed.ec != std::errc() || parsed.ptr == ascii || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool ttIsNamedExtra(std::u16string_view name) noexcept
{
    name = withoutUser(name);
    return std::any_of(std::begin(kNamedRules), std::end(kNamedRules),
        [&](const NamedRule& rule) { return ttNameIs(name, rule.name); });
}

bool ttStoreNamedExtra(recordExtras* extras, std::u16string_view name, const NMBStringRef& value) noexcept
{
    constexpr double kFullRating = 100;
    constexpr double kCountBeyondAnyPlayer = 1e18;  // below 2^64, so that the count converts
    constexpr double kQ78 = 256;                    // R128 gains: 1/256 dB
    constexpr double kFastestTempo = 10000;
    name = withoutUser(name);
    for (const NamedRule& rule : kNamedRules) {
        if (!ttNameIs(name, rule.name)) continue;
        const std::optional<double> number = ttLeadingNumber(value.view());
        switch (rule.kind) {
        case Kind::text:
            storeText(rule.id != nullptr ? &(extras->musicBrainz.*rule.id) : &(extras->*rule.text), value);
            break;
        case Kind::gain: storeNumber(&(extras->replayGain.*rule.number), number); break;
        case Kind::peak:
            if (number && *number >= 0) storeNumber(&(extras->replayGain.*rule.number), number);
            break;
        case Kind::fmpsRating:
            if (!extras->rating && number && *number >= 0 && *number <= 1)
                extras->rating = static_cast<uint8_t>(std::lround(*number * kFullRating));
            break;
        case Kind::playCount:
            if (!extras->playCount && number && *number >= 0 && *number < kCountBeyondAnyPlayer)
                extras->playCount = static_cast<uint64_t>(*number);
            break;
        case Kind::r128Gain:
            // A whole number of 1/256 dB in 16 bits, with no reference shift.
            if (number && *number == std::trunc(*number) && *number >= INT16_MIN && *number <= INT16_MAX)
                storeNumber(&(extras->replayGain.*rule.number), *number / kQ78);
            break;
        case Kind::rating:
            if (!extras->rating) extras->rating = ratingOfUnknownScale(value.view(), number);
            break;
        case Kind::bpm:
            if (!extras->bpm && number && *number > 0 && *number <= kFastestTempo) extras->bpm = number;
            break;
        case Kind::compilation:
            if (!extras->compilation && number && (*number == 0 || *number == 1)) extras->compilation = *number == 1;
            break;
        }
        return true;
    }
    return false;
}

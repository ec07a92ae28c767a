#include "metadata/tags/keyedFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

// Number texts longer than this are no number a tagger wrote.
constexpr size_t kLongestNumberText = 64;
constexpr double kLargestGainDb = 100.0;
constexpr double kLargestPeak = 100.0;
constexpr double kLargestBpm = 10000.0;

// The text's ASCII characters without the blanks around them; null when another character, or
// more than kLongestNumberText, is there.
struct AsciiText {
    char characters[kLongestNumberText];
    size_t length = 0;
    std::string_view view() const { return {characters, length}; }
};

std::optional<AsciiText> asciiOf(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
    if (text.size() > kLongestNumberText) return std::nullopt;
    AsciiText ascii;
    for (const char16_t unit : text) {
        if (unit >= 0x80) return std::nullopt;
        ascii.characters[ascii.length++] = static_cast<char>(unit);
    }
    return ascii;
}

std::optional<double> numberOf(std::string_view text)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // from_chars reads "inf" and "nan", which are no numbers here; nor is a second sign.
    const size_t letter = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() <= letter || (plus && letter == 1) || text[letter] == 'i' || text[letter] == 'I' ||
        text[letter] == 'n' || text[letter] == 'N')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool endsWithDecibels(std::string_view text)
{
    return text.size() >= 2 && (text[text.size() - 2] == 'd' || text[text.size() - 2] == 'D') &&
        (text.back() == 'b' || text.back() == 'B');
}

enum class Kind : uint8_t {
    trackGain,
    trackPeak,
    albumGain,
    albumPeak,
    r128TrackGain,
    r128AlbumGain,
    recordingId,
    trackId,
    albumId,
    artistId,
    albumArtistId,
    releaseGroupId,
    isrc,
    bpm,
    label,
    compilation,
    rating,
    fractionRating,
    playCount,
};

struct KeyRule {
    std::string_view key;  // upper case
    Kind kind;
    uint8_t rank = 1;  // among the keys of one field
};

constexpr KeyRule kKeyRules[] = {
    {"REPLAYGAIN_TRACK_GAIN", Kind::trackGain},
    {"REPLAYGAIN_TRACK_PEAK", Kind::trackPeak},
    {"REPLAYGAIN_ALBUM_GAIN", Kind::albumGain},
    {"REPLAYGAIN_ALBUM_PEAK", Kind::albumPeak},
    {"R128_TRACK_GAIN", Kind::r128TrackGain},
    {"R128_ALBUM_GAIN", Kind::r128AlbumGain},
    // Picard's mapping: the recording's identifier is the one called the track's.
    {"MUSICBRAINZ_TRACKID", Kind::recordingId},
    {"MUSICBRAINZ_RELEASETRACKID", Kind::trackId},
    {"MUSICBRAINZ_ALBUMID", Kind::albumId},
    {"MUSICBRAINZ_ARTISTID", Kind::artistId},
    {"MUSICBRAINZ_ALBUMARTISTID", Kind::albumArtistId},
    {"MUSICBRAINZ_RELEASEGROUPID", Kind::releaseGroupId},
    {"ISRC", Kind::isrc},
    {"BPM", Kind::bpm},
    {"LABEL", Kind::label, 3},
    {"ORGANIZATION", Kind::label, 2},
    {"PUBLISHER", Kind::label, 1},
    {"COMPILATION", Kind::compilation},
    {"FMPS_RATING", Kind::fractionRating, 2},
    {"RATING", Kind::rating, 1},
    {"FMPS_PLAYCOUNT", Kind::playCount, 2},
    {"PLAYCOUNT", Kind::playCount, 1},
};

bool keyIs(std::string_view key, std::string_view upperKey)
{
    return key.size() == upperKey.size() && std::equal(key.begin(), key.end(), upperKey.begin(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    });
}

// Players keep a rating per user under "RATING:user@host" (and "FMPS_RATING_USER::user").
const KeyRule* ruleOf(std::string_view key)
{
    const auto rule = std::find_if(
        std::begin(kKeyRules), std::end(kKeyRules), [&](const KeyRule& row) { return keyIs(key, row.key); });
    if (rule != std::end(kKeyRules)) return rule;
    constexpr std::string_view kUserRating = "RATING:";
    if (key.size() > kUserRating.size() && keyIs(key.substr(0, kUserRating.size()), kUserRating)) {
        static constexpr KeyRule kUserRatingRule{"RATING:", Kind::rating, 1};
        return &kUserRatingRule;
    }
    return nullptr;
}

template <class Value> void setOnce(std::optional<Value>* field, std::optional<Value> value)
{
    if (!*field && value) *field = value;
}

void setOnce(NMBStringRef* field, const NMBStringRef& value)
{
    if (field->isNull() && !value.view().empty()) *field = value;
}

// A ranked field takes the value of a key that outranks the one that gave the field.
template <class Value>
void setRanked(std::optional<Value>* field, std::optional<Value> value, uint8_t rank, uint8_t* held)
{
    if (!value || rank <= *held) return;
    *field = value;
    *held = rank;
}

}  // namespace

std::optional<double> amdNumberOfText(std::u16string_view text) noexcept
{
    const std::optional<AsciiText> ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    return numberOf(ascii->view());
}

std::optional<double> amdGainDbOfText(std::u16string_view text) noexcept
{
    std::optional<AsciiText> ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    std::string_view number = ascii->view();
    if (endsWithDecibels(number)) {
        number.remove_suffix(2);
        while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.remove_suffix(1);
    }
    const std::optional<double> gain = numberOf(number);
    if (!gain || std::fabs(*gain) > kLargestGainDb) return std::nullopt;
    return gain;
}

std::optional<double> amdPeakOfText(std::u16string_view text) noexcept
{
    const std::optional<double> peak = amdNumberOfText(text);
    if (!peak || *peak < 0 || *peak > kLargestPeak) return std::nullopt;
    return peak;
}

std::optional<double> amdR128GainDbOfText(std::u16string_view text) noexcept
{
    const std::optional<AsciiText> ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    std::string_view digits = ascii->view();
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t q78 = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), q78);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || q78 < INT16_MIN ||
        q78 > INT16_MAX)
        return std::nullopt;
    return q78 / 256.0;
}

std::optional<uint8_t> amdRatingOfText(std::u16string_view text) noexcept
{
    const std::optional<AsciiText> ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    const std::optional<double> rating = numberOf(ascii->view());
    if (!rating || *rating < 0) return std::nullopt;
    const bool fraction = ascii->view().find('.') != std::string_view::npos;
    if (fraction && *rating <= 1.0) return static_cast<uint8_t>(std::lround(*rating * 100));
    if (*rating <= 5.0) return static_cast<uint8_t>(std::lround(*rating * 20));
    if (*rating <= 100.0) return static_cast<uint8_t>(std::lround(*rating));
    return std::nullopt;
}

std::optional<uint8_t> amdRatingOfFraction(std::u16string_view text) noexcept
{
    const std::optional<double> rating = amdNumberOfText(text);
    if (!rating || *rating < 0 || *rating > 1.0) return std::nullopt;
    return static_cast<uint8_t>(std::lround(*rating * 100));
}

std::optional<uint64_t> amdCountOfText(std::u16string_view text) noexcept
{
    const std::optional<AsciiText> ascii = asciiOf(text);
    if (!ascii) return std::nullopt;
    std::string_view digits = ascii->view();
    const size_t point = digits.find('.');
    if (point != std::string_view::npos) {
        // The fraction must still be a number, so that "3.x" is none.
        if (!numberOf(digits)) return std::nullopt;
        digits = digits.substr(0, point);
    }
    uint64_t count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return count;
}

bool amdReadKeyedField(
    std::string_view key, const NMBStringRef& value, recordExtras* extras, amdKeyedFieldRanks* ranks) noexcept
{
    const KeyRule* rule = ruleOf(key);
    if (rule == nullptr || extras == nullptr || ranks == nullptr) return false;
    const std::u16string_view text = value.view();
    recordReplayGain& gain = extras->replayGain;
    recordMusicBrainz& ids = extras->musicBrainz;
    switch (rule->kind) {
    case Kind::trackGain: setOnce(&gain.trackGainDb, amdGainDbOfText(text)); break;
    case Kind::trackPeak: setOnce(&gain.trackPeak, amdPeakOfText(text)); break;
    case Kind::albumGain: setOnce(&gain.albumGainDb, amdGainDbOfText(text)); break;
    case Kind::albumPeak: setOnce(&gain.albumPeak, amdPeakOfText(text)); break;
    case Kind::r128TrackGain: setOnce(&gain.r128TrackGainDb, amdR128GainDbOfText(text)); break;
    case Kind::r128AlbumGain: setOnce(&gain.r128AlbumGainDb, amdR128GainDbOfText(text)); break;
    case Kind::recordingId: setOnce(&ids.recordingId, value); break;
    case Kind::trackId: setOnce(&ids.trackId, value); break;
    case Kind::albumId: setOnce(&ids.albumId, value); break;
    case Kind::artistId: setOnce(&ids.artistId, value); break;
    case Kind::albumArtistId: setOnce(&ids.albumArtistId, value); break;
    case Kind::releaseGroupId: setOnce(&ids.releaseGroupId, value); break;
    case Kind::isrc: setOnce(&extras->isrc, value); break;
    case Kind::bpm: {
        const std::optional<double> bpm = amdNumberOfText(text);
        if (bpm && *bpm > 0 && *bpm <= kLargestBpm) setOnce(&extras->bpm, bpm);
        break;
    }
    case Kind::label:
        if (!text.empty() && rule->rank > ranks->label) {
            extras->label = value;
            ranks->label = rule->rank;
        }
        break;
    case Kind::compilation:
        if (const std::optional<uint64_t> flag = amdCountOfText(text); flag && *flag <= 1)
            setOnce(&extras->compilation, std::optional<bool>(*flag == 1));
        break;
    case Kind::rating: setRanked(&extras->rating, amdRatingOfText(text), rule->rank, &ranks->rating); break;
    case Kind::fractionRating: setRanked(&extras->rating, amdRatingOfFraction(text), rule->rank, &ranks->rating); break;
    case Kind::playCount: setRanked(&extras->playCount, amdCountOfText(text), rule->rank, &ranks->playCount); break;
    }
    return true;
}

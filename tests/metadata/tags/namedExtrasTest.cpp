#include "metadata/tags/namedExtras.h"
#include "support/caseNames.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NumberCase {
    std::u16string text;
    std::optional<double> number;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> { };

TEST_P(LeadingNumber, IsReadUpToWhatFollows) { EXPECT_EQ(ttLeadingNumber(GetParam().text), GetParam().number); }

INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumber,
    ::testing::Values(NumberCase{u"-6.20 dB", -6.2}, NumberCase{u"+1.5 dB", 1.5}, NumberCase{u"  0.988312", 0.988312},
        NumberCase{u"1e2", 100.0}, NumberCase{u"12", 12.0}, NumberCase{u"dB -6", std::nullopt},
        NumberCase{u"", std::nullopt}, NumberCase{u"+", std::nullopt}, NumberCase{u"inf", std::nullopt},
        NumberCase{u"nan", std::nullopt}, NumberCase{u"1e999", std::nullopt},
        NumberCase{u"\u2212"
                   u"6 dB",
            std::nullopt}),  // a minus sign that is no ASCII hyphen
    caseIndexName<NumberCase>);

// Picard's names, each to its own field.
TEST(NamedExtra, MusicBrainzNamesGoToPicardsFields)
{
    const std::vector<std::pair<std::u16string, NMBStringRef recordMusicBrainz::*>> names = {
        {u"MusicBrainz Track Id", &recordMusicBrainz::recordingId},
        {u"MusicBrainz Release Track Id", &recordMusicBrainz::trackId},
        {u"MusicBrainz Album Id", &recordMusicBrainz::albumId},
        {u"MusicBrainz Artist Id", &recordMusicBrainz::artistId},
        {u"MusicBrainz Album Artist Id", &recordMusicBrainz::albumArtistId},
        {u"musicbrainz release group id", &recordMusicBrainz::releaseGroupId},
    };
    for (const auto& [name, field] : names) {
        recordExtras extras;
        EXPECT_TRUE(ttStoreNamedExtra(&extras, name, NMBStringFromLiteral("id")));
        EXPECT_EQ(textOf(extras.musicBrainz.*field), "id");
        int set = 0;
        for (auto other : {&recordMusicBrainz::trackId, &recordMusicBrainz::recordingId, &recordMusicBrainz::albumId,
                 &recordMusicBrainz::artistId, &recordMusicBrainz::albumArtistId, &recordMusicBrainz::releaseGroupId})
            set += (extras.musicBrainz.*other).isNull() ? 0 : 1;
        EXPECT_EQ(set, 1);
    }
}

TEST(NamedExtra, OtherNamesAreNotTaken)
{
    recordExtras extras;
    EXPECT_FALSE(ttStoreNamedExtra(&extras, u"MusicBrainz Track", NMBStringFromLiteral("id")));
    EXPECT_FALSE(ttStoreNamedExtra(&extras, u"replaygain_track_gain ", NMBStringFromLiteral("-1 dB")));
    EXPECT_FALSE(extras.musicBrainz.any());
    EXPECT_FALSE(extras.replayGain.any());
    // A name of its kind whose value is none still says so.
    EXPECT_TRUE(ttStoreNamedExtra(&extras, u"replaygain_album_peak", NMBStringFromLiteral("high")));
    EXPECT_FALSE(extras.replayGain.any());
}

TEST(NamedExtra, TheFirstValueOfAFieldCounts)
{
    recordExtras extras;
    ttStoreNamedExtra(&extras, u"replaygain_album_gain", NMBStringFromLiteral("-7 dB"));
    ttStoreNamedExtra(&extras, u"REPLAYGAIN_ALBUM_GAIN", NMBStringFromLiteral("-9 dB"));
    ttStoreNamedExtra(&extras, u"LABEL", NMBStringFromLiteral("First"));
    ttStoreNamedExtra(&extras, u"label", NMBStringFromLiteral("Second"));
    EXPECT_EQ(extras.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(textOf(extras.label), "First");
}

// Vorbis comment and APEv2 keys: one row, the items of a tag, and what the extras must show.
struct KeyedItemsCase {
    std::string name;
    std::vector<std::pair<std::u16string, std::string>> items;
    std::function<void(const recordExtras&)> check;
};
void PrintTo(const KeyedItemsCase& row, std::ostream* os) { *os << row.name; }

NMBStringRef utf8(const std::string& text) { return NMBStringFromUTF8(text.data(), static_cast<int32_t>(text.size())); }

const KeyedItemsCase kKeyedItems[] = {
    {"MusicBrainzKeysInPicardsMapping",
        {{u"MUSICBRAINZ_TRACKID", "rec"}, {u"MUSICBRAINZ_RELEASETRACKID", "trk"}, {u"musicbrainz_albumid", "alb"},
            {u"MUSICBRAINZ_ARTISTID", "art"}, {u"MUSICBRAINZ_ARTISTID", "second"}, {u"MUSICBRAINZ_ALBUMARTISTID", "aa"},
            {u"MUSICBRAINZ_RELEASEGROUPID", "rg"}},
        [](const recordExtras& e) {
            EXPECT_EQ(textOf(e.musicBrainz.recordingId), "rec");
            EXPECT_EQ(textOf(e.musicBrainz.trackId), "trk");
            EXPECT_EQ(textOf(e.musicBrainz.albumId), "alb");
            EXPECT_EQ(textOf(e.musicBrainz.artistId), "art");
            EXPECT_EQ(textOf(e.musicBrainz.albumArtistId), "aa");
            EXPECT_EQ(textOf(e.musicBrainz.releaseGroupId), "rg");
        }},
    // Q7.8: 1/256 dB, no reference shift.
    {"R128Gains", {{u"R128_TRACK_GAIN", "-1536"}, {u"R128_ALBUM_GAIN", "+384"}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.replayGain.r128TrackGainDb, -6.0);
            EXPECT_EQ(e.replayGain.r128AlbumGainDb, 1.5);
            EXPECT_FALSE(e.replayGain.trackGainDb);
        }},
    {"R128GainsThatAreNoQ78", {{u"R128_TRACK_GAIN", "-6.5"}, {u"R128_ALBUM_GAIN", "40000"}},
        [](const recordExtras& e) { EXPECT_FALSE(e.replayGain.any()); }},
    {"BpmCompilationIsrc", {{u"BPM", "128.5"}, {u"COMPILATION", "1"}, {u"ISRC", "GBAYE0601498"}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.bpm, 128.5);
            EXPECT_EQ(e.compilation, true);
            EXPECT_EQ(textOf(e.isrc), "GBAYE0601498");
        }},
    {"NotACompilation", {{u"Compilation", "0"}}, [](const recordExtras& e) { EXPECT_EQ(e.compilation, false); }},
    {"CompilationOfAnotherWordThenAFlag", {{u"COMPILATION", "yes"}, {u"COMPILATION", "2"}, {u"COMPILATION", "1"}},
        [](const recordExtras& e) { EXPECT_EQ(e.compilation, true); }},
    {"BpmOfZeroOrWordsIsNone", {{u"BPM", "0"}, {u"BPM", "fast"}, {u"BPM", "-120"}},
        [](const recordExtras& e) { EXPECT_FALSE(e.bpm); }},
    {"OrganizationAndPublisherAreLabels", {{u"ORGANIZATION", "Org"}, {u"PUBLISHER", "Pub"}},
        [](const recordExtras& e) { EXPECT_EQ(textOf(e.label), "Org"); }},
    {"PublisherAlone", {{u"Publisher", "Pub"}}, [](const recordExtras& e) { EXPECT_EQ(textOf(e.label), "Pub"); }},
    // RATING names no scale: a fraction with a point is of 0 to 1, up to 5 stars, up to 100 percent.
    {"RatingFraction", {{u"RATING", "0.8"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 80); }},
    {"RatingOneWithAPointIsAll", {{u"RATING", "1.0"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 100); }},
    {"RatingStars", {{u"RATING", "4"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 80); }},
    {"RatingHalfStars", {{u"RATING", "3.5"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 70); }},
    {"RatingPercent", {{u"RATING", "60"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 60); }},
    {"RatingPastAHundredOrBelowZero", {{u"RATING", "255"}, {u"RATING", "-1"}},
        [](const recordExtras& e) { EXPECT_FALSE(e.rating); }},
    {"RatingOfAUser", {{u"RATING:user@example.org", "0.4"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 40); }},
    {"PlayCount", {{u"PLAYCOUNT", "3"}, {u"FMPS_PLAYCOUNT", "7.0"}},
        [](const recordExtras& e) { EXPECT_EQ(e.playCount, 3u); }},
    {"KeysThatOnlyLookAlike", {{u"RATINGS", "5"}, {u"RATING:", "5"}, {u"REPLAYGAIN_REFERENCE_LOUDNESS", "89 dB"}},
        [](const recordExtras& e) {
            EXPECT_FALSE(e.rating);
            EXPECT_FALSE(e.replayGain.any());
        }},
};

class NamedExtraKeys : public ::testing::TestWithParam<KeyedItemsCase> { };

TEST_P(NamedExtraKeys, FillTheExtras)
{
    recordExtras extras;
    for (const auto& [key, text] : GetParam().items) ttStoreNamedExtra(&extras, key, utf8(text));
    GetParam().check(extras);
}

INSTANTIATE_TEST_SUITE_P(VorbisAndApe, NamedExtraKeys, ::testing::ValuesIn(kKeyedItems), caseName<KeyedItemsCase>);

}  // namespace

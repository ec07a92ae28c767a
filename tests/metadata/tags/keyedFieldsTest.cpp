#include "metadata/tags/keyedFields.h"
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

NMBStringRef utf8(const std::string& text) { return NMBStringFromUTF8(text.data(), static_cast<int32_t>(text.size())); }

std::u16string units(const std::string& text) { return std::u16string(utf8(text).view()); }

// One row: a text and the number a parser must make of it, or none.
struct NumberCase {
    std::string name;
    std::function<std::optional<double>(std::u16string_view)> parse;
    std::string text;
    std::optional<double> value;
};
void PrintTo(const NumberCase& row, std::ostream* os) { *os << row.name; }

std::optional<double> rating(std::u16string_view text)
{
    const std::optional<uint8_t> value = amdRatingOfText(text);
    return value ? std::optional<double>(*value) : std::nullopt;
}
std::optional<double> fraction(std::u16string_view text)
{
    const std::optional<uint8_t> value = amdRatingOfFraction(text);
    return value ? std::optional<double>(*value) : std::nullopt;
}
std::optional<double> count(std::u16string_view text)
{
    const std::optional<uint64_t> value = amdCountOfText(text);
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

const NumberCase kNumberCases[] = {
    {"GainWithUnit", amdGainDbOfText, "-6.20 dB", -6.2},
    {"GainWithPlusAndLowerUnit", amdGainDbOfText, "+1.50 db", 1.5},
    {"GainWithoutUnit", amdGainDbOfText, "-6.2", -6.2},
    {"GainUnitWithoutBlank", amdGainDbOfText, "-3dB", -3.0},
    {"GainBlanksAround", amdGainDbOfText, "  -1 dB  ", -1.0},
    {"GainPastAHundred", amdGainDbOfText, "-180 dB", std::nullopt},
    {"GainNotANumber", amdGainDbOfText, "loud", std::nullopt},
    {"GainTwoSigns", amdGainDbOfText, "+-3 dB", std::nullopt},
    {"GainNaN", amdGainDbOfText, "nan dB", std::nullopt},
    {"GainInfinity", amdGainDbOfText, "inf", std::nullopt},
    {"GainUnitAlone", amdGainDbOfText, "dB", std::nullopt},
    {"GainTrailingWord", amdGainDbOfText, "-6.2 dB louder", std::nullopt},
    {"GainWithAComma", amdGainDbOfText, "-6,20 dB", std::nullopt},
    {"Peak", amdPeakOfText, "0.988525", 0.988525},
    {"PeakOfAFloatSource", amdPeakOfText, "1.25", 1.25},
    {"NegativePeak", amdPeakOfText, "-0.5", std::nullopt},
    {"HugePeak", amdPeakOfText, "1e9", std::nullopt},
    {"R128Negative", amdR128GainDbOfText, "-1536", -6.0},
    {"R128Positive", amdR128GainDbOfText, "+384", 1.5},
    {"R128PastSixteenBits", amdR128GainDbOfText, "40000", std::nullopt},
    {"R128IsAnInteger", amdR128GainDbOfText, "-6.0", std::nullopt},
    {"RatingFraction", rating, "0.8", 80},
    {"RatingOneWithPointIsAll", rating, "1.0", 100},
    {"RatingStars", rating, "4", 80},
    {"RatingHalfStars", rating, "3.5", 70},
    {"RatingZeroStars", rating, "0", 0},
    {"RatingPercent", rating, "60", 60},
    {"RatingPastAHundred", rating, "255", std::nullopt},
    {"RatingNegative", rating, "-1", std::nullopt},
    {"FmpsRating", fraction, "0.75", 75},
    {"FmpsRatingPastOne", fraction, "4", std::nullopt},
    {"Count", count, "42", 42},
    {"CountAsFloat", count, "12.0", 12},
    {"CountWithBadFraction", count, "12.x", std::nullopt},
    {"CountNegative", count, "-3", std::nullopt},
    {"CountNotDigits", count, "many", std::nullopt},
    {"NotAscii", amdNumberOfText, "\u0661\u0662", std::nullopt},
    {"LongerThanANumber", amdNumberOfText, std::string(100, '1'), std::nullopt},
};

class KeyedFieldNumbers : public ::testing::TestWithParam<NumberCase> { };

TEST_P(KeyedFieldNumbers, ParseAsTaggersWriteThem)
{
    const NumberCase& row = GetParam();
    const std::optional<double> got = row.parse(units(row.text));
    ASSERT_EQ(got.has_value(), row.value.has_value()) << row.text;
    if (row.value) {
        EXPECT_DOUBLE_EQ(*got, *row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, KeyedFieldNumbers, ::testing::ValuesIn(kNumberCases), caseName<NumberCase>);

// One row: the items of a tag, key and text, and what the extras must show.
struct ItemsCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> items;
    std::function<void(const recordExtras&)> check;
};
void PrintTo(const ItemsCase& row, std::ostream* os) { *os << row.name; }

const ItemsCase kItemsCases[] = {
    {"ReplayGainInAnyCase",
        {{"replaygain_track_gain", "-6.20 dB"}, {"REPLAYGAIN_TRACK_PEAK", "0.98"}, {"Replaygain_Album_Gain", "-7 dB"},
            {"REPLAYGAIN_ALBUM_PEAK", "1.0"}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.replayGain.trackGainDb, -6.2);
            EXPECT_EQ(e.replayGain.trackPeak, 0.98);
            EXPECT_EQ(e.replayGain.albumGainDb, -7.0);
            EXPECT_EQ(e.replayGain.albumPeak, 1.0);
            EXPECT_FALSE(e.replayGain.r128TrackGainDb);
        }},
    {"TheFirstGainStands", {{"REPLAYGAIN_TRACK_GAIN", "-1 dB"}, {"REPLAYGAIN_TRACK_GAIN", "-2 dB"}},
        [](const recordExtras& e) { EXPECT_EQ(e.replayGain.trackGainDb, -1.0); }},
    {"ABadGainLeavesRoomForAGoodOne", {{"REPLAYGAIN_TRACK_GAIN", "n/a"}, {"REPLAYGAIN_TRACK_GAIN", "-2 dB"}},
        [](const recordExtras& e) { EXPECT_EQ(e.replayGain.trackGainDb, -2.0); }},
    {"R128", {{"R128_TRACK_GAIN", "-512"}, {"R128_ALBUM_GAIN", "256"}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.replayGain.r128TrackGainDb, -2.0);
            EXPECT_EQ(e.replayGain.r128AlbumGainDb, 1.0);
            EXPECT_FALSE(e.replayGain.trackGainDb);
        }},
    {"MusicBrainzInPicardsMapping",
        {{"MUSICBRAINZ_TRACKID", "rec"}, {"MUSICBRAINZ_RELEASETRACKID", "trk"}, {"musicbrainz_albumid", "alb"},
            {"MUSICBRAINZ_ARTISTID", "art"}, {"MUSICBRAINZ_ARTISTID", "second"}, {"MUSICBRAINZ_ALBUMARTISTID", "aa"},
            {"MUSICBRAINZ_RELEASEGROUPID", "rg"}},
        [](const recordExtras& e) {
            EXPECT_EQ(textOf(e.musicBrainz.recordingId), "rec");
            EXPECT_EQ(textOf(e.musicBrainz.trackId), "trk");
            EXPECT_EQ(textOf(e.musicBrainz.albumId), "alb");
            EXPECT_EQ(textOf(e.musicBrainz.artistId), "art");
            EXPECT_EQ(textOf(e.musicBrainz.albumArtistId), "aa");
            EXPECT_EQ(textOf(e.musicBrainz.releaseGroupId), "rg");
        }},
    {"IsrcBpmCompilation", {{"ISRC", "GBAYE0601498"}, {"BPM", "128.5"}, {"COMPILATION", "1"}},
        [](const recordExtras& e) {
            EXPECT_EQ(textOf(e.isrc), "GBAYE0601498");
            EXPECT_EQ(e.bpm, 128.5);
            EXPECT_EQ(e.compilation, true);
        }},
    {"NotACompilation", {{"COMPILATION", "0"}}, [](const recordExtras& e) { EXPECT_EQ(e.compilation, false); }},
    {"CompilationOfAnotherWord", {{"COMPILATION", "yes please"}, {"COMPILATION", "2"}},
        [](const recordExtras& e) { EXPECT_FALSE(e.compilation); }},
    {"BpmOfZeroOrWordsIsNone", {{"BPM", "0"}, {"BPM", "fast"}}, [](const recordExtras& e) { EXPECT_FALSE(e.bpm); }},
    {"LabelOutranksOrganizationAndPublisher",
        {{"PUBLISHER", "Pub"}, {"ORGANIZATION", "Org"}, {"LABEL", "Lab"}, {"ORGANIZATION", "Late"}},
        [](const recordExtras& e) { EXPECT_EQ(textOf(e.label), "Lab"); }},
    {"PublisherAlone", {{"Publisher", "Pub"}}, [](const recordExtras& e) { EXPECT_EQ(textOf(e.label), "Pub"); }},
    {"AnEmptyLabelIsNone", {{"LABEL", ""}}, [](const recordExtras& e) { EXPECT_TRUE(e.label.isNull()); }},
    {"FmpsRatingOutranksRatingEitherWay", {{"RATING", "5"}, {"FMPS_RATING", "0.6"}, {"RATING", "1"}},
        [](const recordExtras& e) { EXPECT_EQ(e.rating, 60); }},
    {"RatingOfAUser", {{"RATING:user@example.org", "0.4"}}, [](const recordExtras& e) { EXPECT_EQ(e.rating, 40); }},
    {"PlayCounts", {{"PLAYCOUNT", "3"}, {"FMPS_PLAYCOUNT", "7.0"}},
        [](const recordExtras& e) { EXPECT_EQ(e.playCount, 7u); }},
    {"UnknownKeysChangeNothing", {{"RATINGS", "5"}, {"REPLAYGAIN_REFERENCE_LOUDNESS", "89 dB"}},
        [](const recordExtras& e) {
            EXPECT_FALSE(e.rating);
            EXPECT_FALSE(e.replayGain.any());
        }},
};

class KeyedFieldItems : public ::testing::TestWithParam<ItemsCase> { };

TEST_P(KeyedFieldItems, FillTheExtras)
{
    recordExtras extras;
    amdKeyedFieldRanks ranks;
    for (const auto& [key, text] : GetParam().items) amdReadKeyedField(key, utf8(text), &extras, &ranks);
    GetParam().check(extras);
}

INSTANTIATE_TEST_SUITE_P(Items, KeyedFieldItems, ::testing::ValuesIn(kItemsCases), caseName<ItemsCase>);

TEST(KeyedFields, AnswerWhetherTheKeyIsTheirs)
{
    recordExtras extras;
    amdKeyedFieldRanks ranks;
    EXPECT_TRUE(amdReadKeyedField("ISRC", utf8("x"), &extras, &ranks));
    EXPECT_TRUE(amdReadKeyedField("BPM", utf8("not a number"), &extras, &ranks));
    EXPECT_FALSE(amdReadKeyedField("TITLE", utf8("x"), &extras, &ranks));
    EXPECT_FALSE(amdReadKeyedField("RATING:", utf8("1"), &extras, &ranks));
}

}  // namespace

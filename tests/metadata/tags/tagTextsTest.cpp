#include "metadata/tags/tagTexts.h"
#include "metadata/audioMetaData.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

NMBStringRef text(const char* utf8)
{
    if (utf8 == nullptr) return nullptr;
    return NMBStringFromUTF8(utf8, static_cast<int32_t>(std::char_traits<char>::length(utf8)));
}

struct JoinCase {
    std::string name;
    const char* old;  // null: the field holds no text
    const char* more;
    size_t cap;
    const char* joined;
    bool answer;
};

const JoinCase kJoinCases[] = {
    {"NullFieldTakesTheText", nullptr, "a", kMaxJoinedTextUnits, "a", true},
    {"NullFieldTakesAnEmptyText", nullptr, "", kMaxJoinedTextUnits, "", true},
    {"JoinedByOneBlank", "a", "b", kMaxJoinedTextUnits, "a b", true},
    {"EmptyTextAddsATrailingBlank", "a", "", kMaxJoinedTextUnits, "a ", true},
    {"EmptyFieldGetsALeadingBlank", "", "b", kMaxJoinedTextUnits, " b", true},
    {"ExactlyAtTheCap", "ab", "cd", 5, "ab cd", true},
    {"OnePastTheCapKeepsTheField", "ab", "cde", 5, "ab", false},
    {"NewTextAsLongAsTheCapKeepsTheField", "", "abcde", 5, "", false},
    // The cap bounds joins; a single text is bounded by its reader.
    {"NullFieldTakesATextLongerThanTheCap", nullptr, "abcdef", 3, "abcdef", true},
    {"UncappedJoinsPastAnyCap", "abcdef", "ghijkl", kUncappedJoin, "abcdef ghijkl", true},
};

class JoinText : public ::testing::TestWithParam<JoinCase> { };

TEST_P(JoinText, FieldAndAnswer)
{
    const JoinCase& row = GetParam();
    NMBStringRef field = text(row.old);
    EXPECT_EQ(ttJoinText(&field, text(row.more), row.cap), row.answer);
    EXPECT_EQ(textOf(field), expected(row.joined));
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinText, ::testing::ValuesIn(kJoinCases), caseName<JoinCase>);

TEST(JoinedText, NoValueIsNullAndJoinsNothing)
{
    const ttJoinedText none;
    EXPECT_FALSE(none.holdsValue());
    EXPECT_TRUE(none.string().isNull());
    NMBStringRef field = text("kept");
    EXPECT_FALSE(none.joinInto(&field));
    EXPECT_EQ(textOf(field), "kept");
}

TEST(JoinedText, AnEmptyFirstValueCounts)
{
    ttJoinedText joined;
    ASSERT_TRUE(joined.append(u""));
    EXPECT_TRUE(joined.holdsValue());
    EXPECT_EQ(textOf(joined.string()), "");
    ASSERT_TRUE(joined.append(u"b"));
    EXPECT_EQ(textOf(joined.string()), " b");
}

TEST(JoinedText, ValuesPastTheCapAreLeftOut)
{
    ttJoinedText joined(5);
    EXPECT_TRUE(joined.append(u"ab"));
    EXPECT_TRUE(joined.append(u"cd"));
    EXPECT_FALSE(joined.append(u"e"));
    EXPECT_TRUE(joined.units() == u"ab cd");
}

TEST(JoinedText, DecodedValuesTakeTheUnitsWritten)
{
    ttJoinedText joined;
    ASSERT_TRUE(joined.append(u"a"));
    // Room for four units, of which the decoder fills two.
    ASSERT_TRUE(joined.appendDecoded(4, [](char16_t* out) {
        out[0] = u'x';
        out[1] = u'y';
        return size_t{2};
    }));
    EXPECT_TRUE(joined.units() == u"a xy");
}

TEST(JoinedText, JoinsIntoAFieldOnceWithItsCap)
{
    ttJoinedText joined(7);
    joined.append(u"a");
    joined.append(u"b");
    NMBStringRef field = text("old");
    EXPECT_TRUE(joined.joinInto(&field));
    EXPECT_EQ(textOf(field), "old a b");
    EXPECT_FALSE(joined.joinInto(&field));  // "old a b a b" passes 7 units
    EXPECT_EQ(textOf(field), "old a b");
    NMBStringRef empty;
    EXPECT_TRUE(joined.joinInto(&empty));
    EXPECT_EQ(textOf(empty), "a b");
}

struct PlayerDataCase {
    std::string name;
    std::u16string text;
    bool playerData;
};

const PlayerDataCase kPlayerDataCases[] = {
    {"Loudness", u"iTunNORM", true},
    {"LoudnessWithItsNumbers", u"iTunNORM 00000A2B 00000A2B", true},
    {"AnyAsciiCase", u"ITUNnorm", true},
    {"DiscLookupWithSuffix", u"iTunes_CDDB_1", true},
    {"Gapless", u"iTunSMPB", true},
    {"GaplessFlag", u"itunpgap", true},
    {"MarkFurtherOnIsWords", u"see iTunNORM", false},
    {"LeadingBlankIsWords", u" iTunNORM", false},
    {"ShorterThanAMark", u"iTunNOR", false},
    {"Empty", u"", false},
    {"OnlyAsciiLettersFold", u"\u0130TunNORM", false},
};

class PlayerData : public ::testing::TestWithParam<PlayerDataCase> { };

TEST_P(PlayerData, ByTheMarkAtTheStart) { EXPECT_EQ(ttIsPlayerData(GetParam().text), GetParam().playerData); }

INSTANTIATE_TEST_SUITE_P(Rows, PlayerData, ::testing::ValuesIn(kPlayerDataCases), caseName<PlayerDataCase>);

struct YearCase {
    std::string name;
    const char* date;
    uint16_t year;
};

const YearCase kYearCases[] = {
    {"Year", "2004", 2004},
    {"FullDate", "2004-05-01", 2004},
    {"TooShort", "204", 0},
    {"NotADigit", "20a4", 0},
    {"LeadingBlank", " 2004", 2004},
    // Writers that put a date as they print it: the run of four digits is the year.
    {"MonthDayYear", "Oct 3, 1995", 1995},
    {"DayMonthYear", "03.10.1995", 1995},
    {"CompactDate", "20040501", 2004},
    {"FiveDigits", "70000", 0},
    {"BeforeTheYearsOfRecords", "0999", 0},
    {"AfterThem", "3000", 0},
    {"DayFirstThenYear", "12 2004", 2004},
    {"Null", nullptr, 0},
};

class YearOfDate : public ::testing::TestWithParam<YearCase> { };

TEST_P(YearOfDate, FirstFourDigits) { EXPECT_EQ(ttYearOfDate(text(GetParam().date)), GetParam().year); }

INSTANTIATE_TEST_SUITE_P(Rows, YearOfDate, ::testing::ValuesIn(kYearCases), caseName<YearCase>);

// A year field of bytes (ID3v1, an MPEG-4 item) follows the same rule as a text.
TEST_P(YearOfDate, BytesGiveTheSameYear)
{
    const char* date = GetParam().date;
    const auto* bytes = reinterpret_cast<const uint8_t*>(date);
    EXPECT_EQ(ttYearOfDate(bytes, date == nullptr ? 0 : std::char_traits<char>::length(date)), GetParam().year);
}

struct TrackCase {
    std::string name;
    const char* text;  // null for the null reference
    uint16_t track;
    uint16_t amount;
};

void PrintTo(const TrackCase& row, std::ostream* out) { *out << row.name; }

class TrackText : public ::testing::TestWithParam<TrackCase> { };

TEST_P(TrackText, SplitsAtTheFirstSlash)
{
    const TrackCase& c = GetParam();
    uint16_t track = 99;
    uint16_t amount = 99;
    ttDecodeNumberPair(c.text == nullptr ? NMBStringRef() : NMBStringFromLiteral(c.text), &track, &amount);
    EXPECT_EQ(track, c.track);
    EXPECT_EQ(amount, c.amount);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackText,
    ::testing::Values(TrackCase{"TrackAndAmount", "3/12", 3, 12}, TrackCase{"TrackOnly", "7", 7, 0},
        TrackCase{"AmountOnly", "/12", 0, 12}, TrackCase{"TrailingSlash", "3/", 3, 0},
        TrackCase{"Blanks", " 4/ 9", 4, 9}, TrackCase{"SecondSlash", "1/2/3", 1, 2},
        TrackCase{"NotANumber", "abc", 0, 0}, TrackCase{"Empty", "", 0, 0}, TrackCase{"Null", nullptr, 0, 0},
        TrackCase{"Low16Bits", "70000/65537", 4464, 1}, TrackCase{"Negative", "-1", 65535, 0}),
    caseName<TrackCase>);

TEST(AdoptTags, AnUntaggedRecordTakesTheFormatsTags)
{
    audioRecord record;
    audioRecord format;
    format.title = text("Title");
    format.copyright = text("(c) me");
    format.year = 1999;
    format.track = 3;
    format.trackCount = 9;
    ttAdoptTags(&record, &format, amdTagAiffText);
    EXPECT_EQ(record.tagKind, amdTagAiffText);
    EXPECT_EQ(textOf(record.title), "Title");
    EXPECT_EQ(textOf(record.copyright), "(c) me");
    EXPECT_EQ(record.year, 1999);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 9);
}

TEST(AdoptTags, AnEarlierTagWinsEvenWithoutThatText)
{
    audioRecord record;
    record.tagKind = amdTagID3v23;
    record.artist = text("From ID3");
    audioRecord format;
    format.title = text("From chunks");
    ttAdoptTags(&record, &format, amdTagRiffInfo);
    EXPECT_EQ(record.tagKind, amdTagID3v23);
    EXPECT_FALSE(textOf(record.title).has_value());
    EXPECT_EQ(textOf(record.artist), "From ID3");
}

TEST(AdoptTags, NoTagLeavesTheRecordUntagged)
{
    audioRecord record;
    audioRecord format;
    ttAdoptTags(&record, &format, amdTagRiffInfo);
    EXPECT_EQ(record.tagKind, amdTagNone);
}

TEST(AdoptTags, AnyNumberAloneIsATag)
{
    for (uint16_t audioRecord::*number : {&audioRecord::year, &audioRecord::track, &audioRecord::trackCount,
             &audioRecord::disc, &audioRecord::discCount}) {
        audioRecord record;
        audioRecord format;
        format.*number = 2;
        ttAdoptTags(&record, &format, amdTagRiffInfo);
        EXPECT_EQ(record.tagKind, amdTagRiffInfo);
        EXPECT_EQ(record.*number, 2);
    }
}

// --- Every tag item of a format's own chunks, as stored, in file order

struct ListedCase {
    std::string file;
    std::vector<std::pair<std::string, std::string>> items;
};

class ListedItems : public ::testing::TestWithParam<ListedCase> { };

TEST_P(ListedItems, AreTheChunksAsStored)
{
    audioRecord record;
    ASSERT_EQ(
        amdGetAudioMetaDataForFile(pathRef(fixturePath(GetParam().file)), &record, amdReadRequest{.allTags = true}), 0);
    std::vector<std::pair<std::string, std::string>> items;
    for (const recordTagItem& item : record.extras.tags)
        items.emplace_back(NMBStringCopyUTF8Text(item.key), NMBStringCopyUTF8Text(item.value));
    EXPECT_EQ(items, GetParam().items);
    audioRecord plain;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath(GetParam().file)), &plain), 0);
    EXPECT_TRUE(plain.extras.tags.empty());  // only when asked for
}

TEST_P(ListedItems, SweepsReadCleanly)
{
    const Bytes file = readWholeFile(fixturePath(GetParam().file));
    const std::string name = GetParam().file;
    const FileReader reader = [&](const NMBStringRef& path, audioRecord* record) {
        int16_t type = amdAudioFileType(pathRef(name));
        return amdGetAudioMetaDataForFileOfType(path, &type, record, amdReadRequest{.allTags = true}) == 0;
    };
    expectCleanReadsOfEveryTruncation(file, reader);
    expectCleanReadsWithFlippedBytes(file, reader);
    expectCleanReadsWhenTheNthReadFails(file, reader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ListedItems,
    ::testing::Values(
        ListedCase{"pcm-16bit-list-info.wav",
            {{"IART", "Zo\u00EB M\u00FCller"}, {"ICMT", "Enregistr\u00E9 \u00E0 Montr\u00E9al"}, {"ICRD", "2021"},
                {"IGNR", "Rock"}, {"INAM", "Caf\u00E9 Noir"}, {"IPRD", "\u00C9t\u00E9 \u00E0 Paris"}, {"IPRT", "3"}}},
        ListedCase{"aiff-text-chunks.aiff",
            {{"NAME", "Caf\u00E9 Noir"}, {"AUTH", "Zo\u00EB M\u00FCller"}, {"(c) ", "2021 Fixture Label"},
                {"ANNO", "Enregistr\u00E9 \u00E0 Montr\u00E9al"}}},
        ListedCase{"caf-pcm-8000-mono-info.caf", {{"title", "Caf\u00E9 Noir"}, {"artist", "Zo\u00EB M\u00FCller"}}},
        ListedCase{"dsd64-stereo-diin.dff", {{"DIAR", "Zo\u00EB M\u00FCller"}, {"DITI", "Caf\u00E9 Noir"}}}),
    [](const ::testing::TestParamInfo<ListedCase>& row) { return "case" + std::to_string(row.index); });

TEST(FourCharKey, EachByteIsOneCharacter)
{
    EXPECT_EQ(textOf(ttFourCharKey(0xA96E616D)), "\u00A9nam");
    EXPECT_EQ(textOf(ttFourCharKey(0x28632920)), "(c) ");
}

}  // namespace

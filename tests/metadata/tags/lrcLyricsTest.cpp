// LRC lyrics: stamps, their forms and order, the offset tag, word stamps, what is no LRC.

#include "metadata/tags/lrcLyrics.h"
#include "support/caseNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<uint64_t, std::string>>;

Lines linesOf(const std::vector<recordSyncedLine>& lines)
{
    Lines out;
    for (const recordSyncedLine& line : lines) out.emplace_back(line.timeMs, NMBStringCopyUTF8Text(line.text));
    return out;
}

struct LrcCase {
    std::string name;
    std::string text;
    Lines expected;  // empty: no LRC, the answer is false
};

void PrintTo(const LrcCase& row, std::ostream* out) { *out << row.name; }

class LrcText : public ::testing::TestWithParam<LrcCase> { };

TEST_P(LrcText, GivesItsTimedLines)
{
    const LrcCase& c = GetParam();
    std::vector<recordSyncedLine> lines;
    EXPECT_EQ(amdSyncedLyricsFromLrc(NMBStringFromLiteral(c.text), &lines), !c.expected.empty());
    EXPECT_EQ(linesOf(lines), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Stamps, LrcText,
    ::testing::Values(LrcCase{"Centiseconds", "[00:12.34]One\n[01:02.05]Two", {{12340, "One"}, {62050, "Two"}}},
        LrcCase{"Milliseconds", "[00:12.345]One", {{12345, "One"}}},
        LrcCase{"Tenths", "[00:12.3]One", {{12300, "One"}}}, LrcCase{"NoFraction", "[2:05]One", {{125000, "One"}}},
        LrcCase{"ColonBeforeTheFraction", "[00:12:50]One", {{12500, "One"}}},
        LrcCase{"MinutesPastAnHour", "[125:00.00]Long", {{7500000, "Long"}}},
        LrcCase{"LeadingBlanks", "  \t[00:01.00]One", {{1000, "One"}}},
        LrcCase{"ByteOrderMarkFirst", "\xEF\xBB\xBF[00:01.00]One", {{1000, "One"}}},
        LrcCase{"TextTrimmed", "[00:01.00]   One  \t", {{1000, "One"}}},
        LrcCase{"EmptyTextMarksABreak", "[00:01.00]One\n[00:04.00]\n[00:06.00]Two",
            {{1000, "One"}, {4000, ""}, {6000, "Two"}}},
        LrcCase{"NonLatinText", "[00:01.00]Café 音楽", {{1000, "Café 音楽"}}}),
    caseName<LrcCase>);

INSTANTIATE_TEST_SUITE_P(LinesAndOrder, LrcText,
    ::testing::Values(LrcCase{"CrLf", "[00:01.00]One\r\n[00:02.00]Two\r\n", {{1000, "One"}, {2000, "Two"}}},
        LrcCase{"CrOnly", "[00:01.00]One\r[00:02.00]Two", {{1000, "One"}, {2000, "Two"}}},
        // A chorus given once with every time it is sung.
        LrcCase{"SeveralStampsOneText", "[00:10.00][00:40.00]Chorus\n[00:20.00]Verse",
            {{10000, "Chorus"}, {20000, "Verse"}, {40000, "Chorus"}}},
        LrcCase{"BlanksBetweenStamps", "[00:10.00] [00:40.00] Chorus", {{10000, "Chorus"}, {40000, "Chorus"}}},
        LrcCase{
            "OutOfOrderSorted", "[00:30.00]C\n[00:10.00]A\n[00:20.00]B", {{10000, "A"}, {20000, "B"}, {30000, "C"}}},
        LrcCase{
            "EqualTimesKeepTheTextsOrder", "[00:10.00]First\n[00:10.00]Second", {{10000, "First"}, {10000, "Second"}}},
        LrcCase{
            "UntimedLinesAndIdTagsLeftOut", "[ar:Someone]\n[ti:A Song]\nplain words\n[00:01.00]One", {{1000, "One"}}},
        // Only a stamp at the start makes a timed line.
        LrcCase{"StampInsideALineIsText", "Chorus [00:10.00]\n[00:01.00]One", {{1000, "One"}}}),
    caseName<LrcCase>);

INSTANTIATE_TEST_SUITE_P(OffsetAndWords, LrcText,
    ::testing::Values(LrcCase{"PositiveOffsetShowsEarlier", "[offset:+500]\n[00:02.00]One", {{1500, "One"}}},
        LrcCase{"NegativeOffsetShowsLater", "[offset:-250]\n[00:02.00]One", {{2250, "One"}}},
        LrcCase{"UnsignedOffsetAnywhere", "[00:02.00]One\n[OFFSET: 1000 ]", {{1000, "One"}}},
        LrcCase{"OffsetNeverBeforeZero", "[offset:5000]\n[00:02.00]One\n[00:09.00]Two", {{0, "One"}, {4000, "Two"}}},
        LrcCase{"BrokenOffsetIgnored", "[offset:+5x]\n[00:02.00]One", {{2000, "One"}}},
        LrcCase{"WordStampsDropped", "[00:01.00]<00:01.00>One <00:01.50>two", {{1000, "One two"}}},
        LrcCase{"AngleTextThatIsNoStampKept", "[00:01.00]a <b> c", {{1000, "a <b> c"}}}),
    caseName<LrcCase>);

INSTANTIATE_TEST_SUITE_P(NoLrc, LrcText,
    ::testing::Values(LrcCase{"PlainLyrics", "Just words\nand more words", {}}, LrcCase{"Empty", "", {}},
        LrcCase{"SecondsOfSixty", "[00:60.00]x", {}}, LrcCase{"ThreeSecondDigits", "[00:123.00]x", {}},
        LrcCase{"FourFractionDigits", "[00:12.3456]x", {}}, LrcCase{"FiveMinuteDigits", "[12345:00.00]x", {}},
        LrcCase{"LettersInTheStamp", "[0a:12.00]x", {}}, LrcCase{"NoClosingBracket", "[00:12.00 x", {}},
        LrcCase{"NoSeconds", "[00:]x", {}}, LrcCase{"EmptyFraction", "[00:12.]x", {}},
        LrcCase{"OffsetAlone", "[offset:500]", {}}),
    caseName<LrcCase>);

TEST(LrcLyrics, ANullTextAndNoListGiveNothing)
{
    std::vector<recordSyncedLine> lines;
    EXPECT_FALSE(amdSyncedLyricsFromLrc(NMBStringRef(), &lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(amdSyncedLyricsFromLrc(NMBStringFromLiteral("[00:01.00]One"), nullptr));
}

TEST(LrcLyrics, LinesAreAppendedBehindWhatTheListHolds)
{
    std::vector<recordSyncedLine> lines;
    lines.push_back({500, NMBStringFromLiteral("earlier")});
    EXPECT_TRUE(amdSyncedLyricsFromLrc(NMBStringFromLiteral("[00:01.00]One"), &lines));
    EXPECT_EQ(linesOf(lines), (Lines{{500, "earlier"}, {1000, "One"}}));
}

TEST(LrcLyrics, TheListStopsAtItsCap)
{
    std::string text;
    const size_t count = kMaxSyncedLines + 100;
    for (size_t i = 0; i < count; ++i) text += "[00:00.00][00:01.00]x\n";
    std::vector<recordSyncedLine> lines;
    EXPECT_TRUE(amdSyncedLyricsFromLrc(NMBStringFromLiteral(text), &lines));
    ASSERT_EQ(lines.size(), kMaxSyncedLines);
    EXPECT_EQ(lines.front().timeMs, 0u);
    EXPECT_EQ(lines.back().timeMs, 1000u);
}

}  // namespace

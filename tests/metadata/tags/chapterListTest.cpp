#include "metadata/tags/chapterList.h"
#include "metadata/tags/cueSheet.h"
#include "support/caseNames.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::u16string units(const std::string& text)
{
    return std::u16string(NMBStringFromUTF8(text.data(), static_cast<int32_t>(text.size())).view());
}

struct TimeCase {
    std::string text;
    std::optional<uint64_t> ms;
};
void PrintTo(const TimeCase& row, std::ostream* os) { *os << row.text; }

const TimeCase kTimeCases[] = {
    {"00:00:00.000", 0},
    {"01:02:03.456", 3723456},
    {"00:10:00", 600000},
    {"12:34.5", 754500},
    {"0:00:01.123456789", 1123},
    {"100:00:00.000", 360000000},
    {"00:00:05.000 ", 5000},
    {"00:60:00.000", std::nullopt},
    {"00:00:60.000", std::nullopt},
    {"00:0:05.000", std::nullopt},
    {"1234567:00:00", std::nullopt},
    {"00:00:05.", std::nullopt},
    {"00:00:05.0000000001", std::nullopt},
    {"00:00:05,000", std::nullopt},
    {"5", std::nullopt},
    {"", std::nullopt},
    {"00:00:00:00", std::nullopt},
    {"-0:00:05", std::nullopt},
};

class ChapterTimes : public ::testing::TestWithParam<TimeCase> { };

TEST_P(ChapterTimes, ParseInMilliseconds) { EXPECT_EQ(amdChapterTimeOfText(units(GetParam().text)), GetParam().ms); }

INSTANTIATE_TEST_SUITE_P(Texts, ChapterTimes, ::testing::ValuesIn(kTimeCases), caseIndexName<TimeCase>);

std::vector<recordChapter> starts(std::initializer_list<uint64_t> times)
{
    std::vector<recordChapter> chapters;
    for (const uint64_t start : times) chapters.push_back(recordChapter{start, std::nullopt, {}});
    return chapters;
}

std::vector<std::optional<uint64_t>> endsOf(const std::vector<recordChapter>& chapters)
{
    std::vector<std::optional<uint64_t>> ends;
    for (const recordChapter& chapter : chapters) ends.push_back(chapter.endMs);
    return ends;
}

TEST(ChapterEnds, EachEndsWhereTheNextStartsAndTheLastWithTheStream)
{
    std::vector<recordChapter> chapters = starts({0, 1000, 2500});
    amdCloseChapters(&chapters, 4000);
    EXPECT_EQ(endsOf(chapters), (std::vector<std::optional<uint64_t>>{1000, 2500, 4000}));
}

TEST(ChapterEnds, WithoutALengthTheLastStaysOpen)
{
    std::vector<recordChapter> chapters = starts({0, 1000});
    amdCloseChapters(&chapters, 0);
    EXPECT_EQ(endsOf(chapters), (std::vector<std::optional<uint64_t>>{1000, std::nullopt}));
}

TEST(ChapterEnds, ChaptersPastTheEndGoAndEndsAreKeptInside)
{
    std::vector<recordChapter> chapters = starts({0, 9000, 20000});
    chapters[0].endMs = 99999;
    amdCloseChapters(&chapters, 10000);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(endsOf(chapters), (std::vector<std::optional<uint64_t>>{10000, 10000}));
}

TEST(ChapterEnds, AnEarlierNextStartGivesNoEnd)
{
    std::vector<recordChapter> chapters = starts({5000, 1000});
    amdCloseChapters(&chapters, 0);
    EXPECT_EQ(endsOf(chapters), (std::vector<std::optional<uint64_t>>{std::nullopt, std::nullopt}));
}

struct CueChapter {
    uint64_t startMs;
    std::optional<std::string> title;
    friend bool operator==(const CueChapter&, const CueChapter&) = default;
};
void PrintTo(const CueChapter& c, std::ostream* os) { *os << c.startMs << " " << c.title.value_or("(null)"); }

std::vector<CueChapter> cueChapters(const std::string& sheet)
{
    std::vector<recordChapter> chapters;
    std::vector<CueChapter> got;
    if (!amdCueSheetChapters(units(sheet), &chapters)) return got;
    for (const recordChapter& chapter : chapters) {
        EXPECT_FALSE(chapter.endMs);
        got.push_back({chapter.startMs, textOf(chapter.title)});
    }
    return got;
}

TEST(CueSheetText, TracksBecomeChaptersAtTheirFirstIndex)
{
    const std::string sheet = "REM GENRE Rock\r\n"
                              "PERFORMER \"Zo\u00EB M\u00FCller\"\r\n"
                              "TITLE \"The Album\"\r\n"
                              "FILE \"CDImage.wav\" WAVE\r\n"
                              "  TRACK 01 AUDIO\r\n"
                              "    TITLE \"Caf\u00E9 Noir\"\r\n"
                              "    INDEX 01 00:00:00\r\n"
                              "  TRACK 02 AUDIO\r\n"
                              "    TITLE Unquoted words\r\n"
                              "    INDEX 00 00:03:00\r\n"
                              "    INDEX 01 00:04:37\r\n"
                              "  track 03 audio\n"
                              "    index 01 01:02:74\n";
    EXPECT_EQ(cueChapters(sheet),
        (std::vector<CueChapter>{
            {0, "Caf\u00E9 Noir"}, {4000 + 37 * 1000 / 75, "Unquoted words"}, {62000 + 74 * 1000 / 75, std::nullopt}}));
}

TEST(CueSheetText, BadIndexesAndASecondFileGiveNoChapters)
{
    const std::string sheet = "FILE \"a.wav\" WAVE\n"
                              "TRACK 01 AUDIO\nINDEX 01 00:61:00\n"  // seconds past 59
                              "TRACK 02 AUDIO\nINDEX 01 00:01:75\n"  // frames past 74
                              "TRACK 03 AUDIO\nINDEX 01 0x:01:00\n"
                              "TRACK 04 AUDIO\nINDEX 02 00:01:00\n"  // no INDEX 01
                              "TRACK 05 AUDIO\nINDEX 01 00:09:00\n"
                              "FILE \"b.wav\" WAVE\n"
                              "TRACK 06 AUDIO\nINDEX 01 00:00:00\n";
    EXPECT_EQ(cueChapters(sheet), (std::vector<CueChapter>{{9000, std::nullopt}}));
    EXPECT_TRUE(cueChapters("TITLE \"No tracks\"\nFILE \"a.wav\" WAVE\n").empty());
    EXPECT_TRUE(cueChapters("").empty());
}

TEST(CueSheetText, AHugeSheetStopsAtTheCap)
{
    std::string sheet;
    for (int i = 0; i < 5000; ++i) sheet += "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    EXPECT_EQ(cueChapters(sheet).size(), kMaxChapters);
}

}  // namespace

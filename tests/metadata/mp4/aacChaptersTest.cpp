// Chapters of MPEG-4 movies: ffmpeg's chapter text track and Nero list, then both built byte by
// byte, with the counts, offsets and times that damaged files claim.

#include "metadata/mp4/aacTags.h"
#include "support/allocationWatch.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Expected {
    uint64_t start;
    std::optional<uint64_t> end;
    std::optional<std::string> title;
};

void expectChapters(const audioRecord& record, const std::vector<Expected>& expected)
{
    ASSERT_EQ(record.extras.chapters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.extras.chapters[i].startMs, expected[i].start);
        EXPECT_EQ(record.extras.chapters[i].endMs, expected[i].end);
        EXPECT_EQ(textOf(record.extras.chapters[i].title), expected[i].title);
    }
}

const std::vector<Expected> kFfmpegChapters = {{0, 1500, "Premi\u00E8re partie"}, {1500, 3000, "Deuxi\u00E8me partie"}};

// --- As ffmpeg writes them

TEST(FfmpegChapters, BothFormsReadAsTheTextTrack)
{
    audioRecord record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath("audiobook.m4b")), &record));
    expectChapters(record, kFfmpegChapters);
}

TEST(FfmpegChapters, TheTextTrackAloneInAMovieThatComesFirst)
{
    const Bytes file = readWholeFile(fixturePath("chapters-text-track-only.m4b"));
    const MemoryRead read = readFromMemory("book.m4b", file, aacGetFileInfo);
    ASSERT_TRUE(read.read);
    expectChapters(read.record, kFfmpegChapters);
    // The titles lie at the start of 'mdat' behind the movie, inside the reads the movie takes.
    const MemoryRead untitled =
        readFromMemory("song.m4a", readWholeFile(fixturePath("moov-first.m4a")), aacGetFileInfo);
    EXPECT_LE(read.platformReads, untitled.platformReads);
}

// Without the 'tref' that names the text track, the Nero list is what is left: its starts in
// 100 ns units, each chapter ending where the next starts, the last at the movie's end.
TEST(FfmpegChapters, TheNeroListWhereNoTrackIsNamed)
{
    Bytes book = readWholeFile(fixturePath("audiobook.m4b"));
    const std::string_view bytes(reinterpret_cast<const char*>(book.data()), book.size());
    const size_t tref = bytes.find("tref");
    ASSERT_NE(tref, std::string_view::npos);
    book[tref] = 'f', book[tref + 1] = 'r', book[tref + 2] = 'e', book[tref + 3] = 'e';
    const MemoryRead read = readFromMemory("book.m4b", book, aacGetFileInfo);
    ASSERT_TRUE(read.read);
    expectChapters(read.record, kFfmpegChapters);
}

// --- Built byte by byte

Bytes trackHeader(uint32_t id) { return atom("tkhd", ByteWriter().be32(0).be32(0).be32(0).be32(id).fill(72)); }

struct TextTrack {
    std::vector<std::string> titles;
    std::vector<std::pair<uint32_t, uint32_t>> times;  // stts runs: count and duration
    uint32_t timeScale = 1000;
    uint32_t id = 2;
    std::string handler = "text";
};

// The titles as samples in one 'mdat' at the file's end, behind the movie; the chunk offset is
// patched in once the movie's size is known.
// soundTables pads the sound track; leadingSound puts that much sound before the movie.
Bytes chapterFile(const TextTrack& text, const Bytes& userData = {}, uint32_t chapterId = 2, size_t soundTables = 0,
    size_t leadingSound = 0)
{
    Bytes samples;
    ByteWriter sizes;
    sizes.be32(0).be32(0).be32(static_cast<uint32_t>(text.titles.size()));
    for (const std::string& title : text.titles) {
        const Bytes sample = ByteWriter().be16(static_cast<uint32_t>(title.size())).text(title);
        sizes.be32(static_cast<uint32_t>(sample.size()));
        samples = concat({samples, sample});
    }
    ByteWriter stts;
    stts.be32(0).be32(static_cast<uint32_t>(text.times.size()));
    for (const auto& [count, duration] : text.times) stts.be32(count).be32(duration);
    const auto build = [&](uint32_t chunkOffset) {
        const Bytes stbl = atom("stbl",
            {atom("stsd", ByteWriter().be32(0).be32(0)), atom("stts", stts),
                atom("stsc",
                    ByteWriter().be32(0).be32(1).be32(1).be32(static_cast<uint32_t>(text.titles.size())).be32(1)),
                atom("stsz", sizes), atom("stco", ByteWriter().be32(0).be32(1).be32(chunkOffset))});
        const Bytes textTrak = atom("trak",
            {trackHeader(text.id),
                atom("mdia", {mdhd(text.timeScale, 3000), handlerAtom(text.handler), atom("minf", {stbl})})});
        const Bytes soundTrak = atom("trak",
            {trackHeader(1), atom("tref", atom("chap", ByteWriter().be32(chapterId))),
                atom("mdia", {mdhd(22050, 66150), handlerAtom("soun")}), atom("free", ByteWriter().fill(soundTables))});
        const Bytes sound = leadingSound == 0 ? Bytes() : atom("mdat", ByteWriter().fill(leadingSound, 0x21));
        return concat(
            {ftyp(), sound, atom("moov", {mvhd(1000, 3000), soundTrak, textTrak, userData}), atom("mdat", samples)});
    };
    const Bytes sized = build(0);
    return build(static_cast<uint32_t>(sized.size() - samples.size()));
}

// 'chpl' version 1: reserved word, 8-bit count, then 100 ns starts and 8-bit title lengths.
Bytes neroList(const std::vector<std::pair<uint64_t, std::string>>& chapters, uint8_t version = 1,
    std::optional<uint8_t> count = std::nullopt)
{
    ByteWriter body;
    body.u8(version).be24(0);
    if (version == 1) body.be32(0);
    body.u8(count.value_or(static_cast<uint8_t>(chapters.size())));
    for (const auto& [start, title] : chapters) body.be64(start).u8(static_cast<uint32_t>(title.size())).text(title);
    return atom("udta", atom("chpl", body));
}

struct ChapterCase {
    std::string name;
    Bytes file;
    std::vector<Expected> chapters;
};

void PrintTo(const ChapterCase& row, std::ostream* os) { *os << row.name; }

std::vector<ChapterCase> chapterCases()
{
    const TextTrack two{{"One", "Two"}, {{2, 1500}}};
    const Bytes list = neroList({{0, "Un"}, {12'000'000, "Deux"}});
    return {
        {"TextTrack", chapterFile(two), {{0, 1500, "One"}, {1500, 3000, "Two"}}},
        {"TextTrackInItsOwnTimeScale", chapterFile({{"A", "B", "C"}, {{1, 300}, {2, 600}}, 600}),
            {{0, 500, "A"}, {500, 1500, "B"}, {1500, 2500, "C"}}},
        {"TextTrackWinsOverTheNeroList", chapterFile(two, list), {{0, 1500, "One"}, {1500, 3000, "Two"}}},
        {"NeroListWhereTheNamedTrackIsMissing", chapterFile(two, list, 7), {{0, 1200, "Un"}, {1200, 3000, "Deux"}}},
        {"NeroListWhereTheNamedTrackIsNoText", chapterFile({{"One"}, {{1, 1500}}, 1000, 2, "soun"}, list),
            {{0, 1200, "Un"}, {1200, 3000, "Deux"}}},
        {"NeroListVersion0", chapterFile(two, neroList({{5'000'000, "Only"}}, 0), 7), {{500, 3000, "Only"}}},
        {"AnEmptyTitleIsNone", chapterFile({{"", "B"}, {{2, 1000}}}), {{0, 1000, std::nullopt}, {1000, 2000, "B"}}},
        {"FewerTitlesThanTimesKeepsTheTitled", chapterFile({{"A"}, {{3, 1000}}}), {{0, 1000, "A"}}},
        {"ATimeScaleOfZeroLeavesTheNeroList", chapterFile({{"A"}, {{1, 1000}}, 0}, list),
            {{0, 1200, "Un"}, {1200, 3000, "Deux"}}},
        // The movie lasts 3 s: a chapter that starts after it is not kept, one that ends after
        // it ends with it.
        {"ChaptersPastTheEndAreDropped", chapterFile({{"A", "B", "C"}, {{2, 2000}, {1, 1000}}, 1000}),
            {{0, 2000, "A"}, {2000, 3000, "B"}}},
        {"NeroChapterPastTheEnd", chapterFile(two, neroList({{0, "Un"}, {40'000'000, "Later"}}), 7), {{0, 3000, "Un"}}},
        {"NeroCountBeyondItsEntries", chapterFile(two, neroList({{0, "Un"}}, 1, 200), 7), {{0, 3000, "Un"}}},
        {"NoChapters", fileWithTracks({}), {}},
    };
}

class Chapters : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(Chapters, AreReadAsStored)
{
    const MemoryRead read = readM4A(GetParam().file);
    ASSERT_TRUE(read.read);
    expectChapters(read.record, GetParam().chapters);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chapters, ::testing::ValuesIn(chapterCases()), caseName<ChapterCase>);

class ChapterSweep : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(ChapterSweep, ReadsCleanly)
{
    expectCleanReadsOfEveryTruncation(GetParam().file, aacGetFileInfo);
    expectCleanReadsWhenTheNthReadFails(GetParam().file, aacGetFileInfo);
    expectCleanReadsWithFlippedBytes(GetParam().file, aacGetFileInfo);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChapterSweep, ::testing::ValuesIn(chapterCases()), caseName<ChapterCase>);

// A time table that claims a million samples gives as many chapters as the record holds, and
// nothing of the claimed size is allocated.
TEST(ChapterClaims, AreCapped)
{
    const Bytes file = chapterFile({{"A", "B"}, {{1'000'000, 1}}});
    const AllocationWatch watch;
    const MemoryRead read = readM4A(file);
    ASSERT_TRUE(read.read);
    // Two titled samples; the rest of the claimed times have no sample to name them.
    EXPECT_EQ(read.record.extras.chapters.size(), 2u);
    EXPECT_LT(watch.largest(), 200'000u);
}

TEST(ChapterClaims, ATrackOfMoreChaptersThanTheRecordHoldsGivesItsFirst)
{
    TextTrack text;
    for (size_t i = 0; i < kMaxChapters + 100; ++i) text.titles.push_back("c" + std::to_string(i));
    text.times = {{static_cast<uint32_t>(text.titles.size()), 1}};
    text.timeScale = 10000;
    const MemoryRead read = readM4A(chapterFile(text));
    ASSERT_TRUE(read.read);
    ASSERT_EQ(read.record.extras.chapters.size(), kMaxChapters);
    EXPECT_EQ(textOf(read.record.extras.chapters.back().title), "c" + std::to_string(kMaxChapters - 1));
}

// A movie behind its sound, as ffmpeg writes it by default, whose sound track's tables pass the
// read window, with the chapter track and the tags behind them: the one walk over the movie that
// finds the track also finds the tags. The reads are the file's head, the movie's start (read
// three times as the sound's length is found), the trailing 'mdat' with the titles, and the rest of
// the movie; walking back to the movie's start for the tags would cost two more.
TEST(ChapterReads, CostNoFurtherWalkOverTheMovie)
{
    const TextTrack text{{"One", "Two"}, {{2, 1500}}};
    const Bytes tags = udta({ilst({textItem(sign("nam"), "Book")})});
    const MemoryRead read = readM4A(chapterFile(text, tags, 2, 200000, 500000));
    ASSERT_EQ(read.record.extras.chapters.size(), 2u);
    EXPECT_EQ(textOf(read.record.title), "Book");
    EXPECT_LE(read.platformReads, 6);
}

TEST(ChapterClaims, ATableLargerThanItsAtomIsNotRead)
{
    TextTrack text{{"A"}, {{1, 1000}}};
    Bytes file = chapterFile(text);
    // The 'stts' entry count, raised past what the atom holds.
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    const size_t stts = bytes.find("stts");
    file[stts + 8] = 0x10;
    const MemoryRead read = readM4A(file);
    ASSERT_TRUE(read.read);
    EXPECT_TRUE(read.record.extras.chapters.empty());
}

}  // namespace

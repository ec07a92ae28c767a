// ID3v2 frames beyond the texts of the basic fields: synced lyrics, rating and play count,
// ReplayGain, identifiers, chapters, every picture, every frame as a tag item.

#include "metadata/audioMetaData.h"
#include "metadata/tags/id3v2TagRead.h"
#include "support/caseNames.h"
#include "support/readerSweeps.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<uint64_t, std::string>>;

Lines linesOf(const audioRecord& record)
{
    Lines out;
    for (const recordSyncedLine& line : record.extras.syncedLyrics) out.emplace_back(line.timeMs, textOf(line.text));
    return out;
}

// "USLT": language, an empty description, the text.
Bytes lyricsFrame(int major, std::string_view text)
{
    return id3Frame(major, major == 2 ? "ULT" : "USLT", ByteWriter().u8(0).text("eng").u8(0).text(text));
}

// Frame contents, one field a call.
Bytes popm(std::string_view email, uint8_t rating, const Bytes& counter = {})
{
    return concat({ByteWriter().text(email).u8(0).u8(rating), counter});
}

Bytes rva2(std::string_view identification, std::initializer_list<Bytes> channels)
{
    ByteWriter body;
    body.text(identification).u8(0);
    for (const Bytes& channel : channels) body.bytes(channel);
    return body;
}

// One channel of "RVA2": type, gain in 1/512 dB, peak bits, then the peak in whole bytes.
Bytes volumeChannel(uint8_t type, int16_t gain, uint8_t peakBits, const Bytes& peak)
{
    return concat({ByteWriter().u8(type).be16(static_cast<uint16_t>(gain)).u8(peakBits), peak});
}

struct SyltEntry {
    Bytes text;  // encoded, terminator included
    uint32_t stamp;
};

Bytes sylt(uint8_t encoding, uint8_t stampFormat, uint8_t contentType, const Bytes& descriptor,
    std::initializer_list<SyltEntry> entries)
{
    ByteWriter body;
    body.u8(encoding).text("eng").u8(stampFormat).u8(contentType).bytes(descriptor);
    for (const SyltEntry& entry : entries) body.bytes(entry.text).be32(entry.stamp);
    return body;
}

Bytes latinz(std::string_view text) { return ByteWriter().text(text).u8(0); }

Bytes chap(int major, std::string_view id, uint32_t start, uint32_t end, std::string_view title = {})
{
    ByteWriter body;
    body.text(id).u8(0).be32(start).be32(end).be32(0xFFFFFFFF).be32(0xFFFFFFFF);
    if (!title.empty()) body.bytes(id3Frame(major, "TIT2", id3Text(3, title)));
    return id3Frame(major, "CHAP", body);
}

constexpr uint8_t kTopLevel = 0x02;
constexpr uint8_t kOrdered = 0x01;

Bytes ctoc(int major, std::string_view id, uint8_t flags, std::initializer_list<std::string_view> children)
{
    ByteWriter body;
    body.text(id).u8(0).u8(flags).u8(static_cast<uint32_t>(children.size()));
    for (const std::string_view child : children) body.text(child).u8(0);
    return id3Frame(major, "CTOC", body);
}

// ---------------------------------------------------------------------------------------------
// Rating and play count.

struct CountCase {
    std::string name;
    int major;
    std::vector<Bytes> frames;
    std::optional<uint8_t> rating;
    std::optional<uint64_t> playCount;
};

void PrintTo(const CountCase& row, std::ostream* out) { *out << row.name; }

class RatingAndCount : public ::testing::TestWithParam<CountCase> { };

Bytes tagOf(int major, const std::vector<Bytes>& frames)
{
    ByteWriter body;
    for (const Bytes& frame : frames) body.bytes(frame);
    const Bytes joined = body;
    return id3Tag(major, {joined}, 16);
}

TEST_P(RatingAndCount, FollowTheKeptFrame)
{
    const CountCase& c = GetParam();
    const TagRead read = readTag(tagOf(c.major, c.frames));
    EXPECT_EQ(read.record.extras.rating, c.rating);
    EXPECT_EQ(read.record.extras.playCount, c.playCount);
}

const std::string kWmp = "Windows Media Player 9 Series";

INSTANTIATE_TEST_SUITE_P(Frames, RatingAndCount,
    ::testing::Values(
        CountCase{"FullRatingAndCounter", 3, {id3Frame(3, "POPM", popm("a@b.c", 255, {0, 0, 0, 7}))}, 100, 7},
        // round(v × 100 / 255): 128 is 50.2, 196 is 76.9, 1 is 0.4.
        CountCase{"RatingRounds", 4, {id3Frame(4, "POPM", popm("", 128))}, 50, std::nullopt},
        CountCase{"LowestRating", 3, {id3Frame(3, "POPM", popm("x", 1))}, 0, std::nullopt},
        CountCase{"ZeroIsUnknown", 3, {id3Frame(3, "POPM", popm("x", 0, {0, 0, 0, 3}))}, std::nullopt, 3},
        CountCase{"WindowsMediaPlayerOverAnEarlierOne", 3,
            {id3Frame(3, "POPM", popm("no@email", 64)), id3Frame(3, "POPM", popm(kWmp, 196, {0, 0, 0, 9}))}, 77, 9},
        CountCase{"WindowsMediaPlayerBeforeALaterOne", 3,
            {id3Frame(3, "POPM", popm(kWmp, 196)), id3Frame(3, "POPM", popm("rating@winamp.com", 255, {0, 0, 0, 1}))},
            77, std::nullopt},
        CountCase{"OtherwiseTheFirst", 4, {id3Frame(4, "POPM", popm("one", 51)), id3Frame(4, "POPM", popm("two", 255))},
            20, std::nullopt},
        CountCase{"EightByteCounter", 3, {id3Frame(3, "POPM", popm("x", 255, {0x01, 0, 0, 0, 0, 0, 0, 0x02}))}, 100,
            0x0100000000000002},
        CountCase{"NineByteCounterIsNone", 3, {id3Frame(3, "POPM", popm("x", 255, Bytes(9, 1)))}, 100, std::nullopt},
        CountCase{"EmailWithoutEnd", 3, {id3Frame(3, "POPM", ByteWriter().text("abc"))}, std::nullopt, std::nullopt},
        CountCase{"NoRatingByte", 3, {id3Frame(3, "POPM", latinz("abc"))}, std::nullopt, std::nullopt},
        CountCase{"PlayCounterBeforeThePopularimetersCount", 3,
            {id3Frame(3, "POPM", popm("x", 255, {0, 0, 0, 50})), id3Frame(3, "PCNT", {0, 0, 0, 4})}, 100, 4},
        CountCase{"PlayCounterOfFiveBytes", 4, {id3Frame(4, "PCNT", {1, 0, 0, 0, 0})}, std::nullopt, 0x100000000},
        CountCase{"EmptyPlayCounter", 4, {id3Frame(4, "PCNT", {})}, std::nullopt, std::nullopt},
        CountCase{"Version22", 2, {id3Frame(2, "POP", popm("x", 255)), id3Frame(2, "CNT", {0, 0, 0, 2})}, 100, 2}),
    caseName<CountCase>);

// ---------------------------------------------------------------------------------------------
// Identifiers, ISRC, BPM, label, compilation.

TEST(Identifiers, TheMusicBrainzUniqueIdentifierIsTheRecording)
{
    const std::string id = "c1f2a3b4-0000-4000-8000-123456789abc";
    const TagRead read = readTag(id3Tag(3,
        {id3Frame(3, "UFID", concat({latinz("http://www.cddb.com/id3/taginfo1.html"), ByteWriter().text("x")})),
            id3Frame(3, "UFID", concat({latinz("http://musicbrainz.org"), ByteWriter().text(id)}))}));
    EXPECT_EQ(textOf(read.record.extras.musicBrainz.recordingId), id);
    EXPECT_TRUE(read.record.extras.musicBrainz.trackId.isNull());
}

TEST(Identifiers, AnIdentifierWithATerminatorAndAnEmptyOne)
{
    EXPECT_EQ(textOf(readTag(id3Tag(2, {id3Frame(2, "UFI", concat({latinz("http://musicbrainz.org"), latinz("abc")}))}))
                         .record.extras.musicBrainz.recordingId),
        "abc");
    EXPECT_TRUE(readTag(id3Tag(4, {id3Frame(4, "UFID", latinz("http://musicbrainz.org"))}))
                    .record.extras.musicBrainz.recordingId.isNull());
}

struct TextFieldCase {
    std::string name;
    int major;
    std::vector<Bytes> frames;
    std::string isrc;
    std::string label;
    std::optional<double> bpm;
    std::optional<bool> compilation;
};

void PrintTo(const TextFieldCase& row, std::ostream* out) { *out << row.name; }

class TextFields : public ::testing::TestWithParam<TextFieldCase> { };

TEST_P(TextFields, FillTheirFields)
{
    const TextFieldCase& c = GetParam();
    const recordExtras extras = readTag(tagOf(c.major, c.frames)).record.extras;
    EXPECT_EQ(textOf(extras.isrc), c.isrc);
    EXPECT_EQ(textOf(extras.label), c.label);
    EXPECT_EQ(extras.bpm, c.bpm);
    EXPECT_EQ(extras.compilation, c.compilation);
}

INSTANTIATE_TEST_SUITE_P(Frames, TextFields,
    ::testing::Values(TextFieldCase{"Version24", 4,
                          {id3Frame(4, "TSRC", id3Text(3, "GBAYE0601498")),
                              id3Frame(4, "TPUB", id3Text(1, Bytes{0xFF, 0xFE, 'L', 0})),
                              id3Frame(4, "TBPM", id3Text(0, "120")), id3Frame(4, "TCMP", id3Text(0, "1"))},
                          "GBAYE0601498", "L", 120.0, true},
        TextFieldCase{"Version22", 2,
            {id3Frame(2, "TRC", id3Text(0, "USRC17607839")), id3Frame(2, "TPB", id3Text(0, "Label")),
                id3Frame(2, "TBP", id3Text(0, "98.5")), id3Frame(2, "TCP", id3Text(0, "0"))},
            "USRC17607839", "Label", 98.5, false},
        TextFieldCase{"TheFirstOfEachCounts", 3,
            {id3Frame(3, "TSRC", id3Text(0, "A")), id3Frame(3, "TSRC", id3Text(0, "B")),
                id3Frame(3, "TBPM", id3Text(0, "90")), id3Frame(3, "TBPM", id3Text(0, "91"))},
            "A", "<null>", 90.0, std::nullopt},
        TextFieldCase{"TextsThatAreNoValue", 3,
            {id3Frame(3, "TBPM", id3Text(0, "fast")), id3Frame(3, "TCMP", id3Text(0, "yes")),
                id3Frame(3, "TBPM", id3Text(0, "inf"))},
            "<null>", "<null>", std::nullopt, std::nullopt},
        TextFieldCase{"AnEmptyLabelGivesWayToTheNext", 3,
            {id3Frame(3, "TPUB", id3Text(0, "")), id3Frame(3, "TPUB", id3Text(0, "Second"))}, "<null>", "Second",
            std::nullopt, std::nullopt}),
    caseName<TextFieldCase>);

// Little-endian UTF-16 with its mark and terminator, of ASCII text.
Bytes utf16z(std::string_view text)
{
    ByteWriter units;
    units.bytes({0xFF, 0xFE});
    for (const char c : text) units.le16(static_cast<uint8_t>(c));
    return units.le16(0);
}

// "TXXX": encoding, description, value.
Bytes txxx(uint8_t encoding, const Bytes& description, const Bytes& value)
{
    return id3Frame(4, "TXXX", concat({Bytes{encoding}, description, value}));
}

TEST(UserTexts, NamedFieldsInPicardsMapping)
{
    const TagRead read = readTag(id3Tag(4,
        {txxx(0, latinz("REPLAYGAIN_TRACK_GAIN"), latinz("-6.20 dB")),
            txxx(0, latinz("replaygain_track_peak"), latinz("0.988525")),
            txxx(3, latinz("ReplayGain_Album_Gain"), latinz("+1.50 dB")),
            txxx(0, latinz("MusicBrainz Album Id"), latinz("album-id")),
            txxx(0, latinz("MusicBrainz Release Track Id"), latinz("track-id")),
            // A UTF-16 description and value, each with its mark.
            txxx(1, utf16z("MusicBrainz Artist Id"), utf16z("ar")), txxx(0, latinz("Some Other Thing"), latinz("x")),
            // Without an end to its description a frame names nothing.
            id3Frame(4, "TXXX", ByteWriter().u8(0).text("ISRC"))}));
    const recordExtras& extras = read.record.extras;
    EXPECT_EQ(extras.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(extras.replayGain.trackPeak, 0.988525);
    EXPECT_EQ(extras.replayGain.albumGainDb, 1.5);
    EXPECT_EQ(textOf(extras.musicBrainz.albumId), "album-id");
    EXPECT_EQ(textOf(extras.musicBrainz.trackId), "track-id");
    EXPECT_EQ(textOf(extras.musicBrainz.artistId), "ar");
    EXPECT_TRUE(extras.isrc.isNull());
}

TEST(UserTexts, AReplayGainTextGoesBeforeRelativeVolume)
{
    // RVA2 first in the file, the text behind it: the text's gain stands, RVA2 fills the peak.
    const TagRead read = readTag(id3Tag(4,
        {id3Frame(4, "RVA2", rva2("track", {volumeChannel(1, 512, 8, {0x40})})),
            txxx(0, latinz("replaygain_track_gain"), latinz("-3 dB"))}));
    EXPECT_EQ(read.record.extras.replayGain.trackGainDb, -3.0);
    EXPECT_EQ(read.record.extras.replayGain.trackPeak, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Relative volume.

TEST(RelativeVolume, TrackAndAlbumMasterGainsAndPeaks)
{
    const TagRead read = readTag(id3Tag(4,
        {id3Frame(4, "RVA2", rva2("track", {volumeChannel(2, 512, 0, {}), volumeChannel(1, -3328, 16, {0x40, 0x00})})),
            id3Frame(4, "RVA2", rva2("ALBUM", {volumeChannel(1, 256, 8, {0x80})}))}));
    const recordReplayGain& gains = read.record.extras.replayGain;
    EXPECT_EQ(gains.trackGainDb, -6.5);
    EXPECT_EQ(gains.trackPeak, 0.5);
    EXPECT_EQ(gains.albumGainDb, 0.5);
    EXPECT_EQ(gains.albumPeak, 1.0);
}

TEST(RelativeVolume, OtherIdentificationsAndCutChannelsGiveNothing)
{
    const TagRead read = readTag(id3Tag(4,
        {id3Frame(4, "RVA2", rva2("normalize", {volumeChannel(1, 512, 0, {})})),
            id3Frame(4, "RVA2", rva2("track", {volumeChannel(1, 512, 16, {0x40})})),
            id3Frame(4, "RVA2", ByteWriter().text("album"))}));
    EXPECT_FALSE(read.record.extras.replayGain.any());
}

// ---------------------------------------------------------------------------------------------
// Synced lyrics.

struct SyncedCase {
    std::string name;
    Bytes content;
    Lines expected;
};

void PrintTo(const SyncedCase& row, std::ostream* out) { *out << row.name; }

class SyncedFrame : public ::testing::TestWithParam<SyncedCase> { };

TEST_P(SyncedFrame, GivesTimedLines)
{
    const SyncedCase& c = GetParam();
    EXPECT_EQ(linesOf(readTag(id3Tag(4, {id3Frame(4, "SYLT", c.content)})).record), c.expected);
}

const Bytes kUtf16Empty{0xFF, 0xFE, 0, 0};

INSTANTIATE_TEST_SUITE_P(Encodings, SyncedFrame,
    ::testing::Values(SyncedCase{"Latin1", sylt(0, 2, 1, {0}, {{latinz("Caf\xE9"), 1000}, {latinz("Two"), 2500}}),
                          {{1000, "Café"}, {2500, "Two"}}},
        // Each UTF-16 text carries its own mark, of either order.
        SyncedCase{"Utf16WithMarks",
            sylt(1, 2, 1, kUtf16Empty,
                {{{0xFF, 0xFE, 'O', 0, 'n', 0, 0, 0}, 10}, {{0xFE, 0xFF, 0, 'T', 0, 'w', 0, 0}, 20}}),
            {{10, "On"}, {20, "Tw"}}},
        SyncedCase{"Utf16BigEndian", sylt(2, 2, 1, {0, 0}, {{{0, 'H', 0, 0xE9, 0, 0}, 5}}), {{5, "Hé"}}},
        SyncedCase{"Utf8", sylt(3, 2, 1, latinz("descriptor"), {{latinz("\xC3\xA9t\xC3\xA9"), 7}}), {{7, "été"}}}),
    caseName<SyncedCase>);

INSTANTIATE_TEST_SUITE_P(LinesAndFaults, SyncedFrame,
    ::testing::Values(SyncedCase{"SortedByTime", sylt(0, 2, 1, {0}, {{latinz("B"), 2000}, {latinz("A"), 1000}}),
                          {{1000, "A"}, {2000, "B"}}},
        // Syllables: a newline opens a line, the syllables behind it join it.
        SyncedCase{"SyllablesJoinTheirLine",
            sylt(0, 2, 1, {0},
                {{latinz("\nStran"), 100}, {latinz("gers"), 200}, {latinz("\nin the"), 300}, {latinz(" night"), 400}}),
            {{100, "Strangers"}, {300, "in the night"}}},
        SyncedCase{"OtherContentTypes", sylt(0, 2, 4, {0}, {{latinz("event"), 1}}), {}},
        SyncedCase{"UnknownStampFormat", sylt(0, 3, 1, {0}, {{latinz("x"), 1}}), {}},
        SyncedCase{"BrokenEncoding", sylt(5, 2, 1, {0}, {{latinz("x"), 1}}), {}},
        SyncedCase{"DescriptorWithoutEnd", ByteWriter().u8(0).text("eng").u8(2).u8(1).text("abc"), {}},
        // Odd bytes in UTF-16: the text never ends on a zero unit, so the entry gives nothing.
        SyncedCase{"Utf16WithoutAZeroUnit", concat({sylt(1, 2, 1, kUtf16Empty, {}), Bytes{0xFF, 0xFE, 'x', 0, 0}}), {}},
        SyncedCase{"AnEntryCutInItsStamp",
            concat({sylt(0, 2, 1, {0}, {{latinz("whole"), 9}}), latinz("cut"), Bytes{0, 0}}), {{9, "whole"}}}),
    caseName<SyncedCase>);

TEST(SyncedLyrics, TheFirstLyricsFrameOnly)
{
    const TagRead read = readTag(id3Tag(3,
        {id3Frame(3, "SYLT", sylt(0, 2, 2, {0}, {{latinz("text"), 1}})),
            id3Frame(3, "SYLT", sylt(0, 2, 1, {0}, {{latinz("first"), 1}})),
            id3Frame(3, "SYLT", sylt(0, 2, 1, {0}, {{latinz("second"), 1}}))}));
    EXPECT_EQ(linesOf(read.record), (Lines{{1, "first"}}));
}

TEST(SyncedLyrics, MpegFrameStampsWaitForTheStream)
{
    const TagRead read = readTag(id3Tag(3, {id3Frame(3, "SYLT", sylt(0, 1, 1, {0}, {{latinz("x"), 38}}))}));
    EXPECT_TRUE(read.record.extras.syncedLyrics.empty());
    ASSERT_EQ(read.record.extras.syncedLyricsInMpegFrames.size(), 1u);
    EXPECT_EQ(read.record.extras.syncedLyricsInMpegFrames[0].timeMs, 38u);
}

TEST(SyncedLyrics, LrcLinesInTheLyricsAreTimed)
{
    const TagRead read = readTag(id3Tag(3, {lyricsFrame(3, "[00:01.50]One\n[00:03.00]Two")}));
    EXPECT_EQ(linesOf(read.record), (Lines{{1500, "One"}, {3000, "Two"}}));
    EXPECT_EQ(textOf(read.record.lyrics), "[00:01.50]One\n[00:03.00]Two");
}

TEST(SyncedLyrics, ASyncedFrameGoesBeforeLrcLyrics)
{
    for (const uint8_t format : {uint8_t{1}, uint8_t{2}}) {
        const TagRead read = readTag(id3Tag(
            3, {lyricsFrame(3, "[00:01.50]Lrc"), id3Frame(3, "SYLT", sylt(0, format, 1, {0}, {{latinz("Sylt"), 2}}))}));
        const auto& lines = format == 2 ? read.record.extras.syncedLyrics : read.record.extras.syncedLyricsInMpegFrames;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(textOf(lines[0].text), "Sylt");
    }
}

TEST(SyncedLyrics, PlainLyricsGiveNoTimedLines)
{
    const TagRead read = readTag(id3Tag(2, {lyricsFrame(2, "One\nTwo")}));
    EXPECT_TRUE(read.record.extras.syncedLyrics.empty());
    EXPECT_EQ(textOf(read.record.lyrics), "One\nTwo");
}

TEST(SyncedLyrics, ManyEntriesStopAtTheCap)
{
    ByteWriter body;
    body.u8(0).text("eng").u8(2).u8(1).u8(0);
    for (size_t i = 0; i < kMaxSyncedLines + 10; ++i) body.text("a").u8(0).be32(static_cast<uint32_t>(i));
    const TagRead read = readTag(id3Tag(4, {id3Frame(4, "SYLT", body)}));
    ASSERT_EQ(read.record.extras.syncedLyrics.size(), kMaxSyncedLines);
    EXPECT_EQ(read.record.extras.syncedLyrics.back().timeMs, kMaxSyncedLines - 1);
}

// ---------------------------------------------------------------------------------------------
// Chapters.

using Chapters = std::vector<std::tuple<uint64_t, std::optional<uint64_t>, std::string>>;

Chapters chaptersOf(const audioRecord& record)
{
    Chapters out;
    for (const recordChapter& c : record.extras.chapters) out.emplace_back(c.startMs, c.endMs, textOf(c.title));
    return out;
}

struct ChapterCase {
    std::string name;
    int major;
    std::vector<Bytes> frames;
    Chapters expected;
};

void PrintTo(const ChapterCase& row, std::ostream* out) { *out << row.name; }

class ChapterFrames : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(ChapterFrames, GiveTheChaptersInOrder)
{
    const ChapterCase& c = GetParam();
    EXPECT_EQ(chaptersOf(readTag(tagOf(c.major, c.frames)).record), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Order, ChapterFrames,
    ::testing::Values(
        ChapterCase{"FileOrderWithoutATable", 3, {chap(3, "b", 5000, 9000, "Second"), chap(3, "a", 0, 5000, "First")},
            {{5000, 9000, "Second"}, {0, 5000, "First"}}},
        ChapterCase{"TheTopLevelTablesOrder", 4,
            {chap(4, "c1", 0, 1000, "One"), chap(4, "c2", 1000, 2000, "Two"),
                ctoc(4, "toc", kTopLevel | kOrdered, {"c2", "c1"})},
            {{1000, 2000, "Two"}, {0, 1000, "One"}}},
        ChapterCase{"AnUnorderedTableByTime", 4,
            {chap(4, "c1", 3000, 4000), chap(4, "c2", 1000, 2000), ctoc(4, "toc", kTopLevel, {"c1", "c2"})},
            {{1000, 2000, "<null>"}, {3000, 4000, "<null>"}}},
        ChapterCase{"NestedTablesWhereTheyStand", 3,
            {ctoc(3, "inner", kOrdered, {"c2", "c3"}), ctoc(3, "toc", kTopLevel | kOrdered, {"c1", "inner", "c4"}),
                chap(3, "c1", 0, 1, "1"), chap(3, "c2", 1, 2, "2"), chap(3, "c3", 2, 3, "3"), chap(3, "c4", 3, 4, "4")},
            {{0, 1, "1"}, {1, 2, "2"}, {2, 3, "3"}, {3, 4, "4"}}},
        ChapterCase{"ChaptersNoTableReachesFollowInFileOrder", 3,
            {chap(3, "x", 7, 8, "x"), chap(3, "c1", 0, 1, "1"), ctoc(3, "toc", kTopLevel | kOrdered, {"c1"})},
            {{0, 1, "1"}, {7, 8, "x"}}}),
    caseName<ChapterCase>);

INSTANTIATE_TEST_SUITE_P(BadInput, ChapterFrames,
    ::testing::Values(
        // Tables that list each other, themselves, or one chapter twice: each element once.
        ChapterCase{"TablesInALoop", 4,
            {ctoc(4, "a", kTopLevel | kOrdered, {"b", "c1"}), ctoc(4, "b", kOrdered, {"a", "b", "c2", "c1"}),
                chap(4, "c1", 0, 1, "1"), chap(4, "c2", 1, 2, "2")},
            {{1, 2, "2"}, {0, 1, "1"}}},
        ChapterCase{"UnknownChildren", 4,
            {ctoc(4, "toc", kTopLevel | kOrdered, {"nothing", "c1", ""}), chap(4, "c1", 0, 1, "1")}, {{0, 1, "1"}}},
        ChapterCase{"NoEndAndAnEndBeforeTheStart", 3, {chap(3, "a", 10, 0xFFFFFFFF), chap(3, "b", 500, 100)},
            {{10, std::nullopt, "<null>"}, {500, std::nullopt, "<null>"}}},
        // Kept as stored: a start past any file's length is still the chapter's.
        ChapterCase{
            "AStartFarPastTheEnd", 3, {chap(3, "a", 0xFFFFFFF0, 0xFFFFFFF1)}, {{0xFFFFFFF0, 0xFFFFFFF1, "<null>"}}},
        ChapterCase{"CutHeadsGiveNothing", 3,
            {id3Frame(3, "CHAP", ByteWriter().text("a").u8(0).be32(1)), id3Frame(3, "CHAP", ByteWriter().text("abc")),
                id3Frame(3, "CTOC", ByteWriter().text("t").u8(0).u8(kTopLevel).u8(3).text("c").u8(0))},
            {}},
        // A title sub-frame that claims more than its chapter holds is no title.
        ChapterCase{"ASubFrameRunningPastItsChapter", 3,
            {id3Frame(3, "CHAP",
                concat({ByteWriter().text("a").u8(0).be32(1).be32(2).be32(0).be32(0),
                    ByteWriter().text("TIT2").be32(99).be16(0), id3Text(0, "x")}))},
            {{1, 2, "<null>"}}}),
    caseName<ChapterCase>);

TEST(Chapters, AHugeCountStopsAtTheCap)
{
    ByteWriter frames;
    for (uint32_t i = 0; i < kMaxChapters + 50; ++i) frames.bytes(chap(4, "c" + std::to_string(i), i, i + 1));
    const Bytes joined = frames;
    const TagRead read = readTag(id3Tag(4, {joined}));
    ASSERT_EQ(read.record.extras.chapters.size(), kMaxChapters);
    EXPECT_EQ(read.record.extras.chapters.back().startMs, kMaxChapters - 1);
}

TEST(Chapters, CompressedTitleSubFrame)
{
    // A 2.4 sub-frame with a data-length indicator and unsynchronisation flag, decoded as frames are.
    const Bytes title = id3Text(0, std::string_view("\xFF\0Title", 7));
    ByteWriter body;
    body.text("c").u8(0).be32(0).be32(1000).be32(0).be32(0);
    body.bytes(id3Frame(4, "TIT2",
        concat({ByteWriter().synchsafe32(static_cast<uint32_t>(title.size())), id3Unsynchronised(title)}), 0x0003));
    const TagRead read = readTag(id3Tag(4, {id3Frame(4, "CHAP", body)}));
    ASSERT_EQ(read.record.extras.chapters.size(), 1u);
    EXPECT_EQ(textOf(read.record.extras.chapters[0].title), "ÿ Title");
}

// ---------------------------------------------------------------------------------------------
// Every picture, and every frame as a tag item.

Bytes apic(uint8_t type, std::string_view description, std::string_view mime, const Bytes& picture)
{
    return concat({ByteWriter().u8(0).text(mime).u8(0).u8(type).text(description).u8(0), picture});
}

std::vector<std::string> picturesOf(const audioRecord& record)
{
    std::vector<std::string> out;
    for (const recordPicture& p : record.extras.pictures) {
        out.push_back(std::to_string(p.type) + " " + textOf(p.description) + " " + std::to_string(p.format) + " " +
            std::to_string(p.size) + " " + std::to_string(p.width) + "x" + std::to_string(p.height));
    }
    return out;
}

class EveryPicture : public ::testing::TestWithParam<uint8_t> { };

TEST_P(EveryPicture, IsListedWithItsFields)
{
    const Bytes png = pngPicture(300, 64, 48);
    // Past the 4 KB head: the JPEG's frame header lies behind a large segment.
    const Bytes jpeg = jpegPicture(12000, 6000, 640, 480);
    const Bytes tag = id3Tag(3,
        {id3Frame(3, "APIC", apic(4, "back", "image/png", png)),
            id3Frame(3, "APIC", apic(3, "front", "image/jpeg", jpeg)),
            id3Frame(3, "APIC", apic(8, "artist", "image/png", Bytes(150, 0x11)))});
    const TagRead read = readTag(tag, 0, amdReadRequest{.picture = GetParam()});
    const std::string jpegCode = std::to_string(fourCharCode("JPEG"));
    const std::string pngCode = std::to_string(fourCharCode("PNGf"));
    EXPECT_EQ(picturesOf(read.record),
        (std::vector<std::string>{"4 back " + pngCode + " 300 64x48", "3 front " + jpegCode + " 12000 640x480",
            "8 artist " + pngCode + " 150 0x0"}));
    EXPECT_EQ(read.record.cover.size, 12000u);
}

INSTANTIATE_TEST_SUITE_P(Requests, EveryPicture, ::testing::Values(amdPictureWhole, amdPictureHead));

TEST(PictureList, Version22FormatsAndNoPictureRead)
{
    const Bytes pic = concat({ByteWriter().u8(0).text("PNG").u8(0).text("d").u8(0), pngPicture(200, 2, 3)});
    const TagRead read = readTag(id3Tag(2, {id3Frame(2, "PIC", pic)}));
    EXPECT_EQ(picturesOf(read.record),
        (std::vector<std::string>{"0 d " + std::to_string(fourCharCode("PNGf")) + " 200 2x3"}));
    EXPECT_TRUE(readTag(id3Tag(2, {id3Frame(2, "PIC", pic)}), 0, amdReadRequest{.picture = amdPictureNone})
                    .record.extras.pictures.empty());
}

using Items = std::vector<std::pair<std::string, std::string>>;

Items itemsOf(const audioRecord& record)
{
    Items out;
    for (const recordTagItem& item : record.extras.tags) out.emplace_back(textOf(item.key), textOf(item.value));
    return out;
}

TEST(TagItems, EveryFrameAsStored)
{
    const Bytes tag = id3Tag(4,
        {id3Frame(4, "TIT2", id3Text(3, std::string_view("A\0B", 3))),
            id3Frame(4, "TXXX", concat({Bytes{0}, latinz("MusicBrainz Album Id"), latinz("abc")})),
            id3Frame(4, "COMM", ByteWriter().u8(0).text("eng").u8(0).text("words")),
            id3Frame(4, "COMM", ByteWriter().u8(0).text("eng").text("iTunNORM").u8(0).text(" 1 2")),
            id3Frame(4, "WXXX", ByteWriter().u8(0).text("site").u8(0).text("http://a.b/")),
            id3Frame(4, "WOAR", ByteWriter().text("http://c.d/")),
            id3Frame(4, "PRIV", ByteWriter().text("owner").u8(0).fill(20)),
            id3Frame(4, "APIC", apic(3, "", "image/png", pngPicture(200, 1, 1))),
            id3Frame(4, "TLEN", id3Text(9, "x"))});
    const Items expected{{"TIT2", "A B"}, {"TXXX:MusicBrainz Album Id", "abc"}, {"COMM", "words"},
        {"COMM:iTunNORM", " 1 2"}, {"WXXX:site", "http://a.b/"}, {"WOAR", "http://c.d/"}, {"PRIV", "<26 bytes>"},
        {"APIC", "<213 bytes>"}, {"TLEN", "<2 bytes>"}};
    for (const uint8_t picture : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        EXPECT_EQ(itemsOf(readTag(tag, 0, amdReadRequest{.picture = picture, .allTags = true}).record), expected);
    }
    EXPECT_TRUE(readTag(tag).record.extras.tags.empty());
}

TEST(TagItems, Version22AndTheCap)
{
    ByteWriter frames;
    for (size_t i = 0; i < kMaxTagItems + 5; ++i) frames.bytes(id3Frame(2, "TT2", id3Text(0, "t")));
    const Bytes joined = frames;
    const TagRead read = readTag(id3Tag(2, {joined}), 0, amdReadRequest{.allTags = true});
    ASSERT_EQ(read.record.extras.tags.size(), kMaxTagItems);
    EXPECT_EQ(textOf(read.record.extras.tags[0].key), "TT2");
}

// Frames that writers leave empty: nothing of them, nothing read outside them (the fuzzer found
// an empty "CTOC" handed to a search on no bytes).
TEST(EmptyFrames, GiveNothing)
{
    for (const int major : {2, 3, 4}) {
        const std::vector<std::string> ids = major == 2
            ? std::vector<std::string>{"POP", "CNT", "UFI", "TXX", "SLT", "TRC", "TBP", "TPB", "TCP", "PIC"}
            : std::vector<std::string>{"CHAP", "CTOC", "POPM", "PCNT", "UFID", "TXXX", "RVA2", "SYLT", "TSRC", "TBPM",
                  "TPUB", "TCMP", "APIC"};
        ByteWriter frames;
        for (const std::string& id : ids) frames.bytes(id3Frame(major, id, {}));
        const Bytes joined = frames;
        const TagRead read = readTag(id3Tag(major, {joined}, 8), 0, amdReadRequest{.allTags = true});
        const recordExtras& extras = read.record.extras;
        EXPECT_TRUE(extras.chapters.empty() && extras.syncedLyrics.empty() && !extras.rating && !extras.playCount)
            << major;
        EXPECT_FALSE(extras.replayGain.any() || extras.musicBrainz.any() || extras.bpm || extras.compilation) << major;
        EXPECT_TRUE(extras.pictures.empty()) << major;
        EXPECT_EQ(extras.tags.size(), ids.size()) << major;
    }
}

// ---------------------------------------------------------------------------------------------
// Every container of an ID3v2 tag gives the same fields.

TEST(Containers, TheTagsFieldsWhateverCarriesIt)
{
    const Bytes tag = id3Tag(4,
        {chap(4, "c", 0, 500, "Part"), id3Frame(4, "POPM", popm("x", 255, {0, 0, 0, 9})),
            id3Frame(4, "TBPM", id3Text(0, "90"))});
    const Bytes format = ByteWriter().le16(1).le16(1).le32(8000).le32(16000).le16(2).le16(16);
    const Bytes wavBody = concat({ByteWriter().text("WAVE"), riffChunk("fmt ", format),
        riffChunk("data", Bytes(16000, 0)), riffChunk("id3 ", tag)});
    const Bytes wav = concat({ByteWriter().text("RIFF").le32(static_cast<uint32_t>(wavBody.size())), wavBody});
    // 8000 Hz as an 80-bit extended number: exponent 0x400B, mantissa 0xFA00….
    const Bytes common = ByteWriter().be16(1).be32(8000).be16(16).be16(0x400B).be32(0xFA000000).be32(0);
    const Bytes aiffBody = concat({ByteWriter().text("AIFF"), iffChunk("COMM", common),
        iffChunk("SSND", concat({Bytes(8, 0), Bytes(16000, 0)})), iffChunk("ID3 ", tag)});
    const Bytes aiff = concat({ByteWriter().text("FORM").be32(static_cast<uint32_t>(aiffBody.size())), aiffBody});
    const FileReader anyFormat = [](const NMBStringRef& path, audioRecord* record) {
        return amdGetAudioMetaDataForFile(path, record, amdReadRequest{.allTags = true}) == 0;
    };
    for (const auto& [name, file] : {std::pair{"a.wav", wav}, std::pair{"a.aiff", aiff}}) {
        const MemoryRead read = readFromMemory(name, file, anyFormat);
        ASSERT_TRUE(read.read) << name;
        const recordExtras& extras = read.record.extras;
        ASSERT_EQ(extras.chapters.size(), 1u) << name;
        EXPECT_EQ(textOf(extras.chapters[0].title), "Part") << name;
        EXPECT_EQ(extras.rating, 100) << name;
        EXPECT_EQ(extras.playCount, 9u) << name;
        EXPECT_EQ(extras.bpm, 90.0) << name;
        EXPECT_EQ(extras.tags.size(), 3u) << name;
    }
}

}  // namespace

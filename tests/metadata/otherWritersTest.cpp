// Files as other programs write them: the fields where a reader that trusts one header, one
// frame or one byte order goes wrong on files from ffmpeg, foobar2000, Windows taggers and cut
// downloads. Real fixtures where a tool writes the case, bytes built here where none does.

#include "metadata/audioMetaData.h"
#include "metadata/mp4/aacTags.h"
#include "metadata/mpeg/mp3tags.h"
#include "metadata/riff/miWAVE.h"
#include "metadata/xiph/oggTags.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string textOf(const NMBStringRef& string) { return string.isNull() ? "<null>" : NMBStringCopyUTF8Text(string); }

// ---------------------------------------------------------------------------------------------
// Real files, each read through the dispatch as the front ends read it; a field left empty in a
// row is not what the row is about.

struct WrittenCase {
    std::string name;
    std::string file;
    std::optional<uint32_t> bitRate = {};
    std::optional<uint32_t> seconds = {};
    std::optional<std::string> comment = {};
    std::optional<std::string> lyrics = {};
    std::optional<std::string> genre = {};
    std::optional<std::string> albumArtist = {};
    std::optional<uint16_t> year = {};
};

void PrintTo(const WrittenCase& row, std::ostream* out) { *out << row.name; }

class WrittenElsewhere : public ::testing::TestWithParam<WrittenCase> { };

TEST_P(WrittenElsewhere, ReadsTheFieldAsWritten)
{
    const WrittenCase& c = GetParam();
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath(c.file)), &record), 0);
    if (c.bitRate) {
        EXPECT_EQ(record.bitRate, *c.bitRate);
    }
    if (c.seconds) {
        EXPECT_EQ(record.durationSeconds, *c.seconds);
    }
    if (c.comment) {
        EXPECT_EQ(textOf(record.comment), *c.comment);
    }
    if (c.lyrics) {
        EXPECT_EQ(textOf(record.lyrics), *c.lyrics);
    }
    if (c.genre) {
        EXPECT_EQ(textOf(record.genreText), *c.genre);
    }
    if (c.year) {
        EXPECT_EQ(record.year, *c.year);
    }
    if (c.albumArtist) {
        EXPECT_EQ(textOf(record.albumArtist), *c.albumArtist);
    }
}

// Bit rates of MPEG-4 files are kbit/s of 1024 bits, rounded up to a multiple of 8:
// aac-half-second's 'mdat' of 2395 bytes in 500 ms is 4790 B/s, 37.4 → 40; ac3-half-second's
// 4188 bytes in 517 ms 8100 B/s, 63.3 → 64.
INSTANTIATE_TEST_SUITE_P(Files, WrittenElsewhere,
    ::testing::Values(
        // The "Info" frame's own header says 64 kbit/s; the 32 kbit/s frames behind it are the stream.
        WrittenCase{"FfmpegInfoFrameAtAnotherRate", "ffmpeg-info-frame-64k-stream-32k.mp3", 32, 1},
        WrittenCase{"AacShorterThanASecond", "aac-half-second.m4a", 40, 0},
        WrittenCase{"Ac3ShorterThanASecond", "ac3-half-second.m4a", 64, 0},
        // ID3v1 genre byte 255 is "none" and leaves the ID3v2 genre.
        WrittenCase{"EmptyID3v1GenreUnderID3v2", "id3v2-genre-empty-id3v1.mp3", {}, {}, {}, {}, "Jazz"},
        WrittenCase{"CommentWithoutDescriptionFirst", "comm-descriptions.mp3", {}, {}, "comment1", "lyrics1"},
        WrittenCase{"OnlyDescribedComments", "comm-descriptions-only.mp3", {}, {}, "mood1 tempo1", "<null>"},
        WrittenCase{"VorbisCommentOverDescription", "vorbis-comment-and-description.ogg", {}, {}, "The comment", {}, {},
            "Zoë Müller"},
        WrittenCase{"VorbisDescriptionAlone", "vorbis-description-only.ogg", {}, {}, "The description"},
        // "Oct 3, 1995" in ©day and in TYER: the run of four digits is the year.
        WrittenCase{"PrintedDateInMp4", "date-as-printed.m4a", {}, {}, {}, {}, {}, {}, 1995},
        WrittenCase{"PrintedDateInID3v23", "date-as-printed.mp3", {}, {}, {}, {}, {}, {}, 1995}),
    caseName<WrittenCase>);

TEST(WrittenElsewhere, EmptyID3v1KeepsItsYear)
{
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath("id3v2-genre-empty-id3v1.mp3")), &record), 0);
    EXPECT_EQ(record.year, 1999);
    EXPECT_EQ(textOf(record.genreText), "Jazz");
}

// ---------------------------------------------------------------------------------------------
// Cut downloads: a file that ends inside its first frame keeps its tags; an MPEG-4 file whose
// 'mdat' ends early keeps the bit rate of its sample table.

std::ptrdiff_t id3v2TagEnd(const Bytes& file) { return 10 + (file[6] << 21 | file[7] << 14 | file[8] << 7 | file[9]); }

Bytes firstBytes(const Bytes& file, std::ptrdiff_t count) { return Bytes(file.begin(), file.begin() + count); }

class CutInsideTheInfoFrame : public ::testing::TestWithParam<std::ptrdiff_t> { };

TEST_P(CutInsideTheInfoFrame, KeepsTheTagsAndTheStreamHeader)
{
    // lame's 209-byte "Info" frame of a 64 kbit/s mono stream behind mutagen's ID3v2.4 tag.
    const Bytes whole = readWholeFile(fixturePath("id3v24-utf8.mp3"));
    const MemoryRead read =
        readFromMemory("song.mp3", firstBytes(whole, id3v2TagEnd(whole) + GetParam()), mpegGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(textOf(read.record.title), "Café Noir");
    EXPECT_EQ(read.record.tagKind, amdTagID3v24);
    EXPECT_EQ(read.record.sampleRate, 44100U);
    EXPECT_EQ(read.record.bitRate, 64U);
    EXPECT_EQ(read.record.channelMode, kChannelModeMono);
}

// Behind the header, inside the "Info" identifier, inside its counts, and in the LAME tag.
INSTANTIATE_TEST_SUITE_P(Cuts, CutInsideTheInfoFrame, ::testing::Values(4, 23, 30, 44, 150, 208));

class CutMdat : public ::testing::TestWithParam<std::ptrdiff_t> { };

TEST_P(CutMdat, KeepsTheBitRateOfTheWholeFile)
{
    // moov-first.m4a: 'moov' at 28, 'stsz' at 599 to 971 (88 samples of 16,120 bytes in 2 s),
    // 'esds' average 63,739 bit/s, 'mdat' at 3974 of 16,128 bytes: 64 kbit/s, as the whole file
    // reads, from the table or, when the table is cut, from the average.
    const Bytes whole = readWholeFile(fixturePath("moov-first.m4a"));
    const MemoryRead read = readFromMemory("song.m4a", firstBytes(whole, GetParam()), aacGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.durationSeconds, 2U);
    EXPECT_EQ(read.record.bitRate, 64U);
    EXPECT_TRUE(read.record.shortOfHeaders);
}

TEST(WholeMdat, IsNotShortOfItsHeaders)
{
    const MemoryRead read = readFromMemory("song.m4a", readWholeFile(fixturePath("moov-first.m4a")), aacGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_FALSE(read.record.shortOfHeaders);
}

// Inside the table, behind it with no 'mdat', just behind the 'mdat' header, at a quarter, and
// one byte short of the end.
INSTANTIATE_TEST_SUITE_P(Cuts, CutMdat, ::testing::Values(700, 1100, 3982, 8000, 20101));

// ---------------------------------------------------------------------------------------------
// WAV: the sample rate is the format chunk's field; the byte rate only says whether the chunk is
// damaged.

struct WaveFormatCase {
    std::string name;
    uint16_t tag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t dataBytes;
    uint32_t expectedRate;
    uint64_t expectedMilliseconds;
};

void PrintTo(const WaveFormatCase& row, std::ostream* out) { *out << row.name; }

Bytes waveOf(const WaveFormatCase& c)
{
    ByteWriter format;
    format.le16(c.tag).le16(c.channels).le32(c.sampleRate).le32(c.byteRate).le16(c.blockAlign).le16(c.bitsPerSample);
    if (c.tag == 0xFFFE) {
        // cbSize 22: valid bits, channel mask, the PCM sub-format GUID.
        format.le16(22).le16(24).le32(0x3).le16(1).bytes(
            {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    }
    const Bytes chunks = concat({riffChunk("fmt ", format), riffChunk("data", Bytes(c.dataBytes, 0))});
    return concat({ByteWriter().text("RIFF").le32(static_cast<uint32_t>(4 + chunks.size())).text("WAVE"), chunks});
}

class WaveSampleRate : public ::testing::TestWithParam<WaveFormatCase> { };

TEST_P(WaveSampleRate, IsTheFormatChunksField)
{
    const WaveFormatCase& c = GetParam();
    const MemoryRead read = readFromMemory("take.wav", waveOf(c), waveGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.sampleRate, c.expectedRate);
    EXPECT_EQ(read.record.durationMs, c.expectedMilliseconds);
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveSampleRate,
    ::testing::Values(
        // 24 bits in 4-byte slots: 48000 × 8 bytes a frame; read as 3-byte samples it was 64 kHz.
        WaveFormatCase{"TwentyFourBitsInFourByteSlots", 0xFFFE, 2, 48000, 384000, 8, 24, 38400, 48000, 100},
        // A writer's byte rate of an odd block align (3 channels of 16 bits at 212 × 6): the rate
        // field stands, and the length follows from rate × block align.
        WaveFormatCase{"ByteRateOfAnotherBlockAlign", 1, 3, 44100, 1272, 6, 16, 26460, 44100, 100},
        WaveFormatCase{"PlainSixteenBit", 1, 2, 44100, 176400, 4, 16, 17640, 44100, 100}),
    caseName<WaveFormatCase>);

// ---------------------------------------------------------------------------------------------
// ID3v1 texts end at their first zero byte; what a tagger left behind it is no text.

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, stereo: 417-byte frames, three of them.
Bytes threeFrames()
{
    Bytes bytes(3 * 417, 0);
    for (size_t at = 0; at < bytes.size(); at += 417) {
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFB;
        bytes[at + 2] = 0x90;
    }
    return bytes;
}

Bytes field(std::string_view text, size_t length)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(length, 0);
    return bytes;
}

Bytes id3v1Tag(std::string_view title, std::string_view artist, uint8_t genre)
{
    return ByteWriter()
        .text("TAG")
        .bytes(field(title, 30))
        .bytes(field(artist, 30))
        .bytes(field("", 30))  // album
        .bytes(field("", 4))   // year
        .bytes(field("", 30))  // comment
        .u8(genre);
}

struct ID3v1TextCase {
    std::string name;
    std::string title;  // the field's bytes, zeros included
    std::string expected;
};

void PrintTo(const ID3v1TextCase& row, std::ostream* out) { *out << row.name; }

class ID3v1Text : public ::testing::TestWithParam<ID3v1TextCase> { };

TEST_P(ID3v1Text, EndsAtTheFirstZero)
{
    const ID3v1TextCase& c = GetParam();
    const MemoryRead read =
        readFromMemory("song.mp3", concat({threeFrames(), id3v1Tag(c.title, "Artist", 0xFF)}), mpegGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(textOf(read.record.title), c.expected);
    EXPECT_EQ(textOf(read.record.artist), "Artist");
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(Fields, ID3v1Text,
    ::testing::Values(ID3v1TextCase{"JunkBehindZeros", "12345\0\0junk"s, "12345"},
        ID3v1TextCase{"BlanksBeforeTheZero", "Title  \0junk"s, "Title"},
        ID3v1TextCase{"ZeroFirst", "\0junk"s, "<null>"}, ID3v1TextCase{"BlankPadded", "Title      "s, "Title"},
        ID3v1TextCase{"FullField", "123456789012345678901234567890"s, "123456789012345678901234567890"}),
    caseName<ID3v1TextCase>);

// Winamp's codes 126 to 191, which every tagger and player names.
struct GenreNameCase {
    std::string name;
    uint8_t byte;
    std::string genre;
};

void PrintTo(const GenreNameCase& row, std::ostream* out) { *out << row.name; }

class ExtendedGenre : public ::testing::TestWithParam<GenreNameCase> { };

TEST_P(ExtendedGenre, HasItsName)
{
    const GenreNameCase& c = GetParam();
    const MemoryRead read =
        readFromMemory("song.mp3", concat({threeFrames(), id3v1Tag("Title", "Artist", c.byte)}), mpegGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.genreNumber, c.byte);
    EXPECT_EQ(textOf(read.record.genreText), c.genre);
}

INSTANTIATE_TEST_SUITE_P(Codes, ExtendedGenre,
    ::testing::Values(GenreNameCase{"Goa", 126, "Goa"}, GenreNameCase{"DrumAndBass", 127, "Drum & Bass"},
        GenreNameCase{"Synthpop", 147, "Synthpop"}, GenreNameCase{"Abstract", 148, "Abstract"},
        GenreNameCase{"Audiobook", 183, "Audiobook"}, GenreNameCase{"Podcast", 186, "Podcast"},
        GenreNameCase{"Psybient", 191, "Psybient"}),
    caseName<GenreNameCase>);

// ---------------------------------------------------------------------------------------------
// UTF-16 without a byte-order mark: the zero bytes of ASCII-range text tell the order; without
// such a hint Windows' little-endian is the rule.

Bytes utf16(std::u16string_view units, bool littleEndian)
{
    ByteWriter writer;
    for (const char16_t unit : units) littleEndian ? writer.le16(unit) : writer.be16(unit);
    return writer;
}

struct Utf16Case {
    std::string name;
    Bytes text;  // the frame's text bytes behind the encoding byte
    std::string expected;
};

void PrintTo(const Utf16Case& row, std::ostream* out) { *out << row.name; }

class Utf16WithoutMark : public ::testing::TestWithParam<std::tuple<int, Utf16Case>> { };

TEST_P(Utf16WithoutMark, ReadsInTheOrderItWasWritten)
{
    const auto& [major, c] = GetParam();
    const Bytes comment = concat({ByteWriter().u8(1).text("eng"), utf16(u"", true), Bytes{0, 0}, c.text});
    const Bytes tag = id3Tag(
        major, {id3Frame(major, "TIT2", concat({ByteWriter().u8(1), c.text})), id3Frame(major, "COMM", comment)});
    const MemoryRead read = readFromMemory("song.mp3", concat({tag, threeFrames()}), mpegGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(textOf(read.record.title), c.expected);
    EXPECT_EQ(textOf(read.record.comment), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, Utf16WithoutMark,
    ::testing::Combine(::testing::Values(3, 4),
        ::testing::Values(Utf16Case{"LittleEndianLatin", utf16(u"Café Noir", true), "Café Noir"},
            Utf16Case{"BigEndianLatin", utf16(u"Café Noir", false), "Café Noir"},
            // No zero byte to go by: little-endian.
            Utf16Case{"LittleEndianJapanese", utf16(u"日本語", true), "日本語"},
            Utf16Case{"MarkedBigEndian", concat({Bytes{0xFE, 0xFF}, utf16(u"Zoë", false)}), "Zoë"},
            Utf16Case{"MarkedLittleEndian", concat({Bytes{0xFF, 0xFE}, utf16(u"Zoë", true)}), "Zoë"})),
    [](const ::testing::TestParamInfo<std::tuple<int, Utf16Case>>& row) {
        return "V2" + std::to_string(std::get<0>(row.param)) + std::get<1>(row.param).name;
    });

// ---------------------------------------------------------------------------------------------
// Comments and lyrics: the frames without a description, in any language; the described ones only
// when there is none of those.

struct DescribedFrame {
    std::string language;
    std::string description;
    std::string text;
};

Bytes languageFrame(int major, std::string_view identifier, const DescribedFrame& f)
{
    return id3Frame(major, identifier, ByteWriter().u8(3).text(f.language).text(f.description).u8(0).text(f.text));
}

struct DescribedCase {
    std::string name;
    std::vector<DescribedFrame> frames;
    std::string expected;
};

void PrintTo(const DescribedCase& row, std::ostream* out) { *out << row.name; }

class DescribedFrames : public ::testing::TestWithParam<DescribedCase> { };

TEST_P(DescribedFrames, GiveTheCommentAndTheLyrics)
{
    const DescribedCase& c = GetParam();
    ByteWriter comments, lyrics;
    for (const DescribedFrame& f : c.frames) {
        comments.bytes(languageFrame(4, "COMM", f));
        lyrics.bytes(languageFrame(4, "USLT", f));
    }
    const MemoryRead read =
        readFromMemory("song.mp3", concat({id3Tag(4, {comments, lyrics}), threeFrames()}), mpegGetFileInfo);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(textOf(read.record.comment), c.expected);
    EXPECT_EQ(textOf(read.record.lyrics), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, DescribedFrames,
    ::testing::Values(DescribedCase{"UndescribedAfterDescribed", {{"eng", "tempo", "t1"}, {"eng", "", "c1"}}, "c1"},
        DescribedCase{"UndescribedInTwoLanguages", {{"eng", "", "c1"}, {"deu", "x", "d1"}, {"deu", "", "c2"}}, "c1 c2"},
        DescribedCase{"OnlyDescribed", {{"eng", "tempo", "t1"}, {"eng", "mood", "m1"}}, "t1 m1"},
        DescribedCase{"OneUndescribed", {{"xxx", "", "c1"}}, "c1"}),
    caseName<DescribedCase>);

// ---------------------------------------------------------------------------------------------
// The sweeps over the new paths: an ID3v2 tag before a cut "Info" frame, an ID3v1 tag of zeros and
// junk, a WAV of 4-byte slots.

TEST(WrittenElsewhereSweeps, CutInfoFrameBehindATag)
{
    const Bytes whole = readWholeFile(fixturePath("id3v24-utf8.mp3"));
    const Bytes file = firstBytes(whole, id3v2TagEnd(whole) + 150);
    expectCleanReadsOfEveryTruncation(file, mpegGetFileInfo);
    expectCleanReadsWhenTheNthReadFails(file, mpegGetFileInfo);
}

TEST(WrittenElsewhereSweeps, ID3v1WithJunkBehindZeros)
{
    const Bytes file = concat({threeFrames(), id3v1Tag("12345\0\0junk"s, "Artist", 0xFF)});
    expectCleanReadsWithFlippedBytes(file, mpegGetFileInfo);
    expectCleanReadsWhenTheNthReadFails(file, mpegGetFileInfo);
}

TEST(WrittenElsewhereSweeps, WaveOfFourByteSlots)
{
    const Bytes file = waveOf({"", 0xFFFE, 2, 48000, 384000, 8, 24, 3840, 48000, 10});
    expectCleanReadsOfEveryTruncation(file, waveGetFileInfo);
    expectCleanReadsWithFlippedBytes(file, waveGetFileInfo);
}

TEST(WrittenElsewhereSweeps, CutMdat)
{
    const Bytes whole = readWholeFile(fixturePath("moov-first.m4a"));
    const Bytes file = firstBytes(whole, 4200);
    expectCleanReadsOfEveryTruncation(file, aacGetFileInfo);
    expectCleanReadsWhenTheNthReadFails(file, aacGetFileInfo);
}

}  // namespace

// ID3v2 tag reading: text frames, track and year texts,
// genre texts, frame sizes of ID3v2.4 tags and extended headers.

#include "metadata/tags/genreNames.h"
#include "metadata/tags/id3v2TagRead.h"
#include "support/caseNames.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

std::string genreName(int code) { return textOf(NMBStringGetFromTable(513, static_cast<int16_t>(code + 1))); }

Bytes latin1(std::string_view text) { return ByteWriter().text(text); }

// ---------------------------------------------------------------------------------------------
// Text frames: one frame in a tag of the given version, and the field it fills.

struct TextFrameCase {
    std::string name;
    int major;
    std::string identifier;
    Bytes content;  // text-encoding byte first
    NMBStringRef audioRecord::*field;
    std::string expected;
};

// Failures name the row rather than dumping its bytes.
void PrintTo(const TextFrameCase& row, std::ostream* out) { *out << row.name; }

class TextFrame : public ::testing::TestWithParam<TextFrameCase> { };

TEST_P(TextFrame, DecodesByItsEncoding)
{
    const TextFrameCase& c = GetParam();
    const TagRead read = readTag(id3Tag(c.major, {id3Frame(c.major, c.identifier, c.content)}, 64));
    EXPECT_EQ(textOf(read.record.*c.field), c.expected);
}

constexpr auto title = &audioRecord::title;
constexpr auto comment = &audioRecord::comment;
constexpr auto lyrics = &audioRecord::lyrics;

const Bytes kHiLittleEndian{0xFF, 0xFE, 'H', 0, 'i', 0};
const Bytes kHiBigEndian{0xFE, 0xFF, 0, 'H', 0, 'i'};
const Bytes kHiNoMark{0, 'H', 0, 'i'};

INSTANTIATE_TEST_SUITE_P(Encodings, TextFrame,
    ::testing::Values(
        // 0: ISO-8859-1, one zero byte ends the value.
        TextFrameCase{"Latin1", 3, "TIT2", id3Text(0, "Hello"), title, "Hello"},
        TextFrameCase{"Latin1Terminated", 3, "TIT2", id3Text(0, std::string_view("Hello\0", 6)), title, "Hello"},
        TextFrameCase{"Latin1Accent", 3, "TIT2", id3Text(0, latin1("Caf\xE9")), title, "Café"},
        TextFrameCase{"Latin1AccentTerminated", 4, "TIT2", id3Text(0, latin1({"Caf\xE9\0", 5})), title, "Café"},
        TextFrameCase{"Latin1Version22", 2, "TT2", id3Text(0, latin1({"Caf\xE9\0", 5})), title, "Café"},
        TextFrameCase{"Latin1HighBytes", 3, "TIT2", id3Text(0, latin1("\xC3\xA9")), title, "Ã©"},
        // 1: UTF-16 with a mark of either order; none means big-endian.
        TextFrameCase{"Utf16LittleEndian", 3, "TIT2", id3Text(1, kHiLittleEndian), title, "Hi"},
        TextFrameCase{
            "Utf16LittleEndianTerminated", 3, "TIT2", id3Text(1, concat({kHiLittleEndian, {0, 0}})), title, "Hi"},
        TextFrameCase{"Utf16BigEndianMark", 3, "TIT2", id3Text(1, kHiBigEndian), title, "Hi"},
        TextFrameCase{
            "Utf16BigEndianMarkTerminated", 4, "TIT2", id3Text(1, concat({kHiBigEndian, {0, 0}})), title, "Hi"},
        TextFrameCase{"Utf16NoMarkIsBigEndian", 3, "TIT2", id3Text(1, kHiNoMark), title, "Hi"},
        TextFrameCase{
            "Utf16Accent", 3, "TIT2", id3Text(1, Bytes{0xFF, 0xFE, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0}), title, "Café"},
        TextFrameCase{
            "Utf16SurrogatePair", 4, "TIT2", id3Text(1, Bytes{0xFF, 0xFE, 0x3C, 0xD8, 0xB5, 0xDF, 0, 0}), title, "🎵"},
        TextFrameCase{"Utf16OddLastByteIsNoUnit", 3, "TIT2", id3Text(1, Bytes{0xFF, 0xFE, 'H', 0, 'i'}), title, "H"},
        // A zero byte inside a unit is no terminator: U+0100 is 00 01 in little-endian order.
        TextFrameCase{
            "Utf16ZeroByteInsideAUnit", 3, "TIT2", id3Text(1, Bytes{0xFF, 0xFE, 'A', 0, 0, 0x01, 0, 0}), title, "AĀ"},
        TextFrameCase{"Utf16MarkOnly", 3, "TIT2", id3Text(1, Bytes{0xFF, 0xFE}), title, ""},
        // 2: UTF-16 big-endian.
        TextFrameCase{"Utf16BigEndian", 4, "TIT2", id3Text(2, Bytes{0, 'C', 0, 'a', 0, 'f', 0, 0xE9}), title, "Café"},
        TextFrameCase{"Utf16BigEndianTerminated", 4, "TIT2", id3Text(2, Bytes{0, 'C', 0, 'a', 0, 'f', 0, 0xE9, 0, 0}),
            title, "Café"},
        TextFrameCase{"Utf16BigEndianInVersion23", 3, "TIT2", id3Text(2, kHiNoMark), title, "Hi"},
        // 3: UTF-8.
        TextFrameCase{"Utf8", 4, "TIT2", id3Text(3, "Caf\xC3\xA9"), title, "Café"},
        TextFrameCase{"Utf8Terminated", 4, "TIT2", id3Text(3, std::string_view("Caf\xC3\xA9\0", 6)), title, "Café"},
        TextFrameCase{"Utf8Version23", 3, "TIT2",
            id3Text(3,
                std::string_view("\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA\0",
                    8)),
            title, "Łódź"},
        TextFrameCase{"Utf8NotWellFormedFallsBackToLatin1", 4, "TIT2", id3Text(3, latin1("\xE9t\xE9")), title, "été"},
        // Other encodings give no text; no text at all gives the empty string.
        TextFrameCase{"UnknownEncoding", 3, "TIT2", id3Text(4, "Hello"), title, "<null>"},
        TextFrameCase{"EncodingFF", 4, "TIT2", id3Text(0xFF, "Hello"), title, "<null>"},
        TextFrameCase{"OnlyTheEncodingByte", 3, "TIT2", Bytes{0}, title, ""},
        TextFrameCase{"OnlyATerminator", 3, "TIT2", Bytes{0, 0}, title, ""},
        TextFrameCase{"Utf16OnlyATerminator", 4, "TIT2", Bytes{1, 0, 0}, title, ""},
        // A text that begins with "eng" is a text, not a language.
        TextFrameCase{"TextBeginningWithEng", 3, "TIT2", id3Text(0, "english"), title, "english"}),
    caseName<TextFrameCase>);

INSTANTIATE_TEST_SUITE_P(SeveralValues, TextFrame,
    ::testing::Values(
        // 2.3 and 2.2: the text ends at the first terminator.
        TextFrameCase{"Version23FirstValueOnly", 3, "TIT2", id3Text(0, std::string_view("A\0B", 3)), title, "A"},
        TextFrameCase{"Version22FirstValueOnly", 2, "TT2", id3Text(0, std::string_view("A\0B\0", 4)), title, "A"},
        TextFrameCase{"Version23Utf16FirstValueOnly", 3, "TIT2",
            id3Text(1, Bytes{0xFF, 0xFE, 'A', 0, 0, 0, 0xFF, 0xFE, 'B', 0}), title, "A"},
        // 2.4: every value, joined by one blank; the terminators at the end are no values.
        TextFrameCase{"Version24Latin1", 4, "TCON", id3Text(0, std::string_view("Rock\0Pop", 8)),
            &audioRecord::genreText, "Rock Pop"},
        TextFrameCase{"Version24Latin1Terminated", 4, "TPE1", id3Text(0, std::string_view("A\0B\0C\0", 6)),
            &audioRecord::artist, "A B C"},
        TextFrameCase{"Version24EmptyValuesInside", 4, "TPE1", id3Text(0, std::string_view("A\0\0B\0\0", 6)),
            &audioRecord::artist, "A  B"},
        TextFrameCase{"Version24Utf8Accents", 4, "TPE1",
            id3Text(3, std::string_view("Zo\xC3\xAB\0M\xC3\xBCller\0", 13)), &audioRecord::artist,
            "Zo\u00EB M\u00FCller"},
        // Each value falls back on its own: Latin-1 bytes among UTF-8 values.
        TextFrameCase{"Version24Utf8AndLatin1Values", 4, "TPE1",
            id3Text(3, std::string_view("Zo\xC3\xAB\0\xE9t\xE9", 8)), &audioRecord::artist, "Zo\u00EB \u00E9t\u00E9"},
        TextFrameCase{
            "Version24TrailingTerminators", 4, "TIT2", id3Text(0, std::string_view("A\0\0\0", 4)), title, "A"},
        TextFrameCase{"Version24EmptyValueInside", 4, "TIT2", id3Text(0, std::string_view("A\0\0B", 4)), title, "A  B"},
        TextFrameCase{"Version24Utf16EachWithItsMark", 4, "TIT2",
            id3Text(1, Bytes{0xFF, 0xFE, 'A', 0, 0, 0, 0xFE, 0xFF, 0, 'B', 0, 0}), title, "A B"},
        TextFrameCase{"Version24Utf16BigEndian", 4, "TIT2", id3Text(2, Bytes{0, 'A', 0, 0, 0, 'B'}), title, "A B"},
        // A value without a mark is big-endian, whatever the value before it had.
        TextFrameCase{"Version24Utf16MarkOnlyOnTheFirst", 4, "TIT2",
            id3Text(1, Bytes{0xFF, 0xFE, 'A', 0, 0, 0, 0, 'B', 0}), title, "A B"},
        TextFrameCase{"Version24Utf16MarkAloneIsAnEmptyValue", 4, "TIT2",
            id3Text(1, Bytes{0xFF, 0xFE, 0, 0, 0xFF, 0xFE, 'B', 0}), title, " B"},
        TextFrameCase{
            "Version24Utf8", 4, "TIT2", id3Text(3, std::string_view("\xC3\xA9\0\xC3\xA0\0", 6)), title, "é à"}),
    caseName<TextFrameCase>);

Bytes languageFrame(uint8_t encoding, std::string_view language, const Bytes& description, const Bytes& text)
{
    return ByteWriter().u8(encoding).text(language).bytes(description).bytes(text);
}

const Bytes kNoDescription{0};
const Bytes kNoDescription16{0, 0};

INSTANTIATE_TEST_SUITE_P(LanguageAndDescription, TextFrame,
    ::testing::Values(TextFrameCase{"CommentTerminated", 3, "COMM",
                          languageFrame(0, "eng", kNoDescription, latin1({"Nice\0", 5})), comment, "Nice"},
        TextFrameCase{"CommentUnterminatedKeepsItsLastCharacter", 3, "COMM",
            languageFrame(0, "eng", kNoDescription, latin1("Nice")), comment, "Nice"},
        TextFrameCase{
            "CommentOtherLanguage", 3, "COMM", languageFrame(0, "deu", kNoDescription, latin1("Gut")), comment, "Gut"},
        TextFrameCase{"CommentWithDescription", 4, "COMM",
            languageFrame(0, "eng", latin1({"Note\0", 5}), latin1("Text")), comment, "Text"},
        TextFrameCase{"CommentLatin1Accent", 3, "COMM", languageFrame(0, "fra", kNoDescription, latin1("\xE9t\xE9")),
            comment, "été"},
        TextFrameCase{"CommentUtf16", 3, "COMM",
            languageFrame(1, "eng", Bytes{0xFF, 0xFE, 0, 0}, Bytes{0xFF, 0xFE, 'N', 0, 'i', 0, 0, 0}), comment, "Ni"},
        TextFrameCase{"CommentUtf16Described", 3, "COMM",
            languageFrame(1, "eng", Bytes{0xFF, 0xFE, 'D', 0, 0, 0}, Bytes{0xFF, 0xFE, 'N', 0, 'i', 0}), comment, "Ni"},
        TextFrameCase{
            "CommentUtf16BigEndian", 4, "COMM", languageFrame(2, "eng", kNoDescription16, kHiNoMark), comment, "Hi"},
        TextFrameCase{
            "CommentUtf8", 4, "COMM", languageFrame(3, "eng", kNoDescription, latin1("Caf\xC3\xA9")), comment, "Café"},
        TextFrameCase{"CommentEmptyText", 3, "COMM", languageFrame(0, "eng", kNoDescription, {}), comment, ""},
        TextFrameCase{
            "CommentDescriptionWithoutEnd", 3, "COMM", languageFrame(0, "eng", latin1("Note"), {}), comment, "<null>"},
        TextFrameCase{"CommentShorterThanItsLanguage", 3, "COMM", Bytes{0, 'e', 'n'}, comment, "<null>"},
        TextFrameCase{"CommentVersion22", 2, "COM", languageFrame(0, "eng", kNoDescription, latin1({"Nice\0", 5})),
            comment, "Nice"},
        TextFrameCase{"CommentVersion24ValueEndsAtTerminator", 4, "COMM",
            languageFrame(0, "eng", kNoDescription, latin1({"A\0B", 3})), comment, "A"},
        TextFrameCase{
            "Lyrics", 3, "USLT", languageFrame(0, "eng", kNoDescription, latin1("La la\nla")), lyrics, "La la\nla"},
        TextFrameCase{"LyricsVersion22", 2, "ULT", languageFrame(0, "eng", kNoDescription, latin1("La")), lyrics, "La"},
        TextFrameCase{"LyricsYTDS", 3, "YTDS", id3Text(0, "La"), lyrics, "La"},
        TextFrameCase{"LyricsTDS", 2, "TDS", id3Text(0, "La"), lyrics, "La"}),
    caseName<TextFrameCase>);

INSTANTIATE_TEST_SUITE_P(PlayerData, TextFrame,
    ::testing::Values(
        TextFrameCase{"ITunNormDescription", 3, "COMM",
            languageFrame(0, "eng", latin1({"iTunNORM\0", 9}), latin1(" 00000A2B 00000A2B")), comment, "<null>"},
        TextFrameCase{"ITunNormDescriptionAnyCase", 3, "COMM",
            languageFrame(0, "eng", latin1({"ITUNnorm\0", 9}), latin1("x")), comment, "<null>"},
        TextFrameCase{"ITunesCddbDescription", 4, "COMM",
            languageFrame(3, "eng", latin1({"iTunes_CDDB_1\0", 14}), latin1("x")), comment, "<null>"},
        TextFrameCase{"ITunSmpbDescriptionUtf16", 3, "COMM",
            languageFrame(1, "eng",
                Bytes{0xFF, 0xFE, 'i', 0, 'T', 0, 'u', 0, 'n', 0, 'S', 0, 'M', 0, 'P', 0, 'B', 0, 0, 0},
                Bytes{0xFF, 0xFE, 'x', 0}),
            comment, "<null>"},
        TextFrameCase{"ITunPgapDescription", 3, "COMM", languageFrame(0, "eng", latin1({"iTunPGAP\0", 9}), latin1("0")),
            comment, "<null>"},
        // Only descriptions mark player data: the words in a text are words.
        TextFrameCase{"ITunNormInTheText", 3, "COMM", languageFrame(0, "eng", kNoDescription, latin1("x itunnorm y")),
            comment, "x itunnorm y"},
        TextFrameCase{"ITunSmpbInATitle", 3, "TIT2", id3Text(0, "iTunSMPB"), title, "iTunSMPB"},
        TextFrameCase{"ITunNormInALyricsText", 4, "USLT",
            languageFrame(3, "eng", kNoDescription, latin1("sing iTunNORM")), lyrics, "sing iTunNORM"},
        TextFrameCase{"ITunNormLyricsDescription", 4, "USLT",
            languageFrame(3, "eng", latin1({"iTunNORM\0", 9}), latin1("x")), lyrics, "<null>"},
        TextFrameCase{"ITunAloneIsNoPlayerData", 3, "COMM", languageFrame(0, "eng", latin1({"iTun\0", 5}), latin1("x")),
            comment, "x"}),
    caseName<TextFrameCase>);

// Which field each frame fills, in each version.
INSTANTIATE_TEST_SUITE_P(Fields, TextFrame,
    ::testing::Values(TextFrameCase{"TPE1", 3, "TPE1", id3Text(0, "x"), &audioRecord::artist, "x"},
        TextFrameCase{"TALB", 3, "TALB", id3Text(0, "x"), &audioRecord::album, "x"},
        TextFrameCase{"TCOM", 4, "TCOM", id3Text(0, "x"), &audioRecord::composer, "x"},
        TextFrameCase{"TENC", 3, "TENC", id3Text(0, "x"), &audioRecord::encoder, "x"},
        TextFrameCase{"TCON", 3, "TCON", id3Text(0, "x"), &audioRecord::genreText, "x"},
        TextFrameCase{"TP1", 2, "TP1", id3Text(0, "x"), &audioRecord::artist, "x"},
        TextFrameCase{"TAL", 2, "TAL", id3Text(0, "x"), &audioRecord::album, "x"},
        TextFrameCase{"TCM", 2, "TCM", id3Text(0, "x"), &audioRecord::composer, "x"},
        TextFrameCase{"TEN", 2, "TEN", id3Text(0, "x"), &audioRecord::encoder, "x"},
        TextFrameCase{"TCO", 2, "TCO", id3Text(0, "x"), &audioRecord::genreText, "x"},
        TextFrameCase{"TPE2", 3, "TPE2", id3Text(0, "x"), &audioRecord::albumArtist, "x"},
        TextFrameCase{"TPE2SeveralValues", 4, "TPE2", id3Text(3, {"x\0y", 3}), &audioRecord::albumArtist, "x y"},
        TextFrameCase{"TP2", 2, "TP2", id3Text(0, "x"), &audioRecord::albumArtist, "x"},
        TextFrameCase{"TPE2IsNoArtist", 3, "TPE2", id3Text(0, "x"), &audioRecord::artist, "<null>"},
        TextFrameCase{"Version23IdentifierInVersion22TagIsUnknown", 2, "TIT", id3Text(0, "x"), title, "<null>"},
        TextFrameCase{"OtherFramesAreSkipped", 3, "TIT1", id3Text(0, "x"), title, "<null>"}),
    caseName<TextFrameCase>);

TEST(TextFrames, RepeatedFramesAreJoinedByOneBlank)
{
    const TagRead read =
        readTag(id3Tag(3, {id3Frame(3, "TPE1", id3Text(0, "A")), id3Frame(3, "TPE1", id3Text(0, "B"))}));
    EXPECT_EQ(textOf(read.record.artist), "A B");
}

TEST(TextFrames, AnEmptyFirstFrameStillCounts)
{
    const TagRead read = readTag(id3Tag(3, {id3Frame(3, "TIT2", Bytes{0}), id3Frame(3, "TIT2", id3Text(0, "B"))}));
    EXPECT_EQ(textOf(read.record.title), " B");
}

TEST(TextFrames, SeveralValuesAndRepeatedFramesJoinAlike)
{
    const TagRead read = readTag(id3Tag(
        4, {id3Frame(4, "TPE1", id3Text(0, std::string_view("A\0B\0", 4))), id3Frame(4, "TPE1", id3Text(3, "C"))}));
    EXPECT_EQ(textOf(read.record.artist), "A B C");
}

TEST(TextFrames, PlayerDataCommentBeforeTheRealOneLeavesTheRealOneAlone)
{
    const TagRead read = readTag(id3Tag(3,
        {id3Frame(3, "COMM", languageFrame(0, "eng", latin1({"iTunNORM\0", 9}), latin1(" 0000"))),
            id3Frame(3, "COMM", languageFrame(0, "eng", kNoDescription, latin1({"Real\0", 5})))}));
    EXPECT_EQ(textOf(read.record.comment), "Real");
}

TEST(TextFrames, ExactlyTheFramesContentIsRead)
{
    // Unterminated texts directly followed by the next frame's identifier.
    const TagRead read = readTag(
        id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Hello")), id3Frame(3, "TPE1", id3Text(1, kHiLittleEndian))}));
    EXPECT_EQ(textOf(read.record.title), "Hello");
    EXPECT_EQ(textOf(read.record.artist), "Hi");
}

TEST(TextFrames, AFrameEndingAtTheEndOfTheFileIsRead)
{
    Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Hello"))});
    const TagRead read = readTag(tag);
    EXPECT_EQ(textOf(read.record.title), "Hello");
}

// The same content is a comment behind its language and description, and a title as it stands.
TEST(TextFrames, TheFrameDecidesTheLayout)
{
    const Bytes content = languageFrame(0, "eng", latin1({"d\0", 2}), latin1("text"));
    const TagRead read = readTag(id3Tag(3, {id3Frame(3, "COMM", content), id3Frame(3, "TIT2", content)}));
    EXPECT_EQ(textOf(read.record.comment), "text");
    EXPECT_EQ(textOf(read.record.title), "engd");
}

TEST(TextFrames, AFrameRunningPastTheEndOfTheFileGivesNothing)
{
    Bytes tag = id3Tag(3, {id3Frame(3, "TPE1", id3Text(0, "Kept")), id3Frame(3, "TIT2", id3Text(0, "Hello"))});
    tag.pop_back();
    const TagRead read = readTag(tag);
    EXPECT_EQ(textOf(read.record.artist), "Kept");
    EXPECT_EQ(textOf(read.record.title), "<null>");
}

// ---------------------------------------------------------------------------------------------
// Track frames (their texts split by ttDecodeNumberPair, tested with the tag texts).

TEST(TrackFrames, FillTrackAndAmount)
{
    const TagRead read =
        readTag(id3Tag(3, {id3Frame(3, "TRCK", id3Text(1, Bytes{0xFF, 0xFE, '3', 0, '/', 0, '1', 0, '2', 0, 0, 0}))}));
    EXPECT_EQ(read.record.track, 3);
    EXPECT_EQ(read.record.trackCount, 12);
}

// The disc frame splits as the track frame does, into numbers of its own.
TEST(TrackFrames, TheDiscFrameGivesDiscAndDiscCount)
{
    for (const int major : {2, 3, 4}) {
        const TagRead read = readTag(id3Tag(major,
            {id3Frame(major, major == 2 ? "TRK" : "TRCK", id3Text(0, "3/12")),
                id3Frame(major, major == 2 ? "TPA" : "TPOS", id3Text(0, "2/3"))}));
        EXPECT_EQ(read.record.disc, 2) << major;
        EXPECT_EQ(read.record.discCount, 3) << major;
        EXPECT_EQ(read.record.track, 3) << major;
        EXPECT_EQ(read.record.trackCount, 12) << major;
    }
    const TagRead alone = readTag(id3Tag(3, {id3Frame(3, "TPOS", id3Text(0, "1"))}));
    EXPECT_EQ(alone.record.disc, 1);
    EXPECT_EQ(alone.record.discCount, 0);
    EXPECT_EQ(alone.record.track, 0);
}

TEST(TrackFrames, ALaterFrameOverwrites)
{
    const TagRead read =
        readTag(id3Tag(2, {id3Frame(2, "TRK", id3Text(0, "3/12")), id3Frame(2, "TRK", id3Text(0, "5"))}));
    EXPECT_EQ(read.record.track, 5);
    EXPECT_EQ(read.record.trackCount, 0);
}

// ---------------------------------------------------------------------------------------------
// Year texts ("TDRC" in 2.4 tags as well as "TYER").

struct YearCase {
    std::string name;
    int major;
    std::vector<std::pair<std::string, std::string>> frames;  // identifier and Latin-1 text
    uint16_t year;
};

void PrintTo(const YearCase& row, std::ostream* out) { *out << row.name; }

class YearFrame : public ::testing::TestWithParam<YearCase> { };

TEST_P(YearFrame, GivesTheYear)
{
    const YearCase& c = GetParam();
    ByteWriter body;
    for (const auto& [identifier, text] : c.frames) body.bytes(id3Frame(c.major, identifier, id3Text(0, text)));
    const TagRead read = readTag(id3Tag(c.major, {body.get()}));
    EXPECT_EQ(read.record.year, c.year);
}

INSTANTIATE_TEST_SUITE_P(Cases, YearFrame,
    ::testing::Values(YearCase{"TYER", 3, {{"TYER", "2021"}}, 2021}, YearCase{"TYE", 2, {{"TYE", "1999"}}, 1999},
        YearCase{"NotANumber", 3, {{"TYER", "soon"}}, 0}, YearCase{"FiveDigitsAreNoYear", 3, {{"TYER", "70000"}}, 0},
        YearCase{"MonthDayYear", 3, {{"TYER", "Oct 3, 1995"}}, 1995},
        YearCase{"TYERDate", 3, {{"TYER", "2021-06-15"}}, 2021},
        YearCase{"TDRCDate", 4, {{"TDRC", "2021-06-15"}}, 2021},
        YearCase{"TDRCWithTime", 4, {{"TDRC", "2021-06-15T12:00"}}, 2021},
        YearCase{"TDRCLeadingFourDigitsOnly", 4, {{"TDRC", "20210615"}}, 2021},
        YearCase{"TDRCYearAlone", 4, {{"TDRC", "1987"}}, 1987}, YearCase{"TDRCShortIsNoYear", 4, {{"TDRC", "98"}}, 0},
        YearCase{"TDRCInVersion23", 3, {{"TDRC", "2021"}}, 2021},
        YearCase{"TDRCDateInVersion23", 3, {{"TDRC", "2021-06-15"}}, 2021},
        YearCase{"TYERStillCountsInVersion24", 4, {{"TYER", "2020"}}, 2020},
        YearCase{"LaterFrameWinsTDRCThenTYER", 4, {{"TDRC", "2021-06-15"}, {"TYER", "2020"}}, 2020},
        YearCase{"LaterFrameWinsTYERThenTDRC", 4, {{"TYER", "2020"}, {"TDRC", "2021"}}, 2021}),
    caseName<YearCase>);

// ---------------------------------------------------------------------------------------------
// Genre texts.

struct GenreCase {
    std::string name;
    int major;
    const char* text;
    int code;  // the genre name expected, or -1 for the text unchanged
};

void PrintTo(const GenreCase& row, std::ostream* out) { *out << row.name; }

class GenreText : public ::testing::TestWithParam<GenreCase> { };

TEST_P(GenreText, MapsNumbersToNames)
{
    const GenreCase& c = GetParam();
    const char* identifier = c.major == 2 ? "TCO" : "TCON";
    const TagRead read = readTag(id3Tag(c.major, {id3Frame(c.major, identifier, id3Text(0, c.text))}));
    EXPECT_EQ(textOf(read.record.genreText), c.code >= 0 ? genreName(c.code) : std::string(c.text));
    EXPECT_EQ(read.record.genreNumber, 0) << "ID3v2 sets no genre number";
}

INSTANTIATE_TEST_SUITE_P(Cases, GenreText,
    ::testing::Values(GenreCase{"Paren17", 3, "(17)", 17}, GenreCase{"Paren17WithText", 3, "(17)Rock", 17},
        GenreCase{"Paren1", 3, "(1)", 1}, GenreCase{"Paren0", 3, "(0)", 0}, GenreCase{"Paren117", 3, "(117)", 117},
        GenreCase{"Paren125", 4, "(125)", 125}, GenreCase{"Paren017", 3, "(017)", 17},
        GenreCase{"Paren126", 3, "(126)", 126}, GenreCase{"Paren191", 3, "(191)", 191},
        GenreCase{"Paren192", 3, "(192)", -1}, GenreCase{"Paren200", 3, "(200)", -1},
        GenreCase{"ParenFourDigits", 3, "(0017)", -1}, GenreCase{"ParenRX", 3, "(RX)", -1},
        GenreCase{"ParenCR", 3, "(CR)", -1}, GenreCase{"Empty", 3, "()", -1}, GenreCase{"Unclosed", 3, "(17", -1},
        GenreCase{"Rock", 3, "Rock", -1}, GenreCase{"Version22", 2, "(12)", 12},
        GenreCase{"BareNumberVersion23", 3, "17", -1}, GenreCase{"BareNumberVersion24", 4, "17", 17},
        GenreCase{"BareZeroVersion24", 4, "0", 0}, GenreCase{"Bare125Version24", 4, "125", 125},
        GenreCase{"Bare126Version24", 4, "126", 126}, GenreCase{"BareNumberWithBlankVersion24", 4, "17 ", -1},
        GenreCase{"BareNumberWithTextVersion24", 4, "17Rock", -1}, GenreCase{"NegativeVersion24", 4, "-1", -1}),
    caseName<GenreCase>);

TEST(GenreText, SeveralVersion24ValuesAreOneText)
{
    const TagRead read = readTag(id3Tag(4, {id3Frame(4, "TCON", id3Text(0, std::string_view("17\0Pop", 6)))}));
    EXPECT_EQ(textOf(read.record.genreText), "17 Pop");
}

TEST(GenreNames, LoadGenreStringTakesTheTableIndex)
{
    EXPECT_TRUE(genreLoadString(0).isNull());
    EXPECT_TRUE(genreLoadString(193).isNull());
    EXPECT_TRUE(genreLoadString(-1).isNull());
    EXPECT_EQ(textOf(genreLoadString(1)), "Blues");
    EXPECT_EQ(textOf(genreLoadString(18)), "Rock");
    EXPECT_EQ(textOf(genreLoadString(126)), "Dance Hall");
    EXPECT_EQ(textOf(genreLoadString(127)), "Goa");
    EXPECT_EQ(textOf(genreLoadString(192)), "Psybient");
    EXPECT_EQ(textOf(genreNameForCode(0)), "Blues");
    EXPECT_EQ(textOf(genreNameForCode(125)), "Dance Hall");
    EXPECT_EQ(textOf(genreNameForCode(191)), "Psybient");
    EXPECT_TRUE(genreNameForCode(192).isNull());
    EXPECT_TRUE(genreNameForCode(-1).isNull());
}

// ---------------------------------------------------------------------------------------------
// The tag and its frame walk.

TEST(TagWalk, AdvancesThePositionByTheTagLength)
{
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A"))}, 100);
    const TagRead read = readTag(tag);
    EXPECT_EQ(read.position, tag.size());
    EXPECT_EQ(read.result, noErr);
    EXPECT_EQ(read.record.tagKind, 3);
}

TEST(TagWalk, ReadsATagAtAnyPosition)
{
    const Bytes tag = id3Tag(4, {id3Frame(4, "TIT2", id3Text(0, "A"))}, 20);
    const TagRead read = readTag(concat({Bytes(100, 0x55), tag, Bytes(50, 0)}), 100);
    EXPECT_EQ(read.position, 100 + tag.size());
    EXPECT_EQ(textOf(read.record.title), "A");
    EXPECT_EQ(read.record.tagKind, 4);
}

TEST(TagWalk, AnUnreadableHeaderLeavesThePosition)
{
    const TagRead read = readTag(latin1("ID3\x03\x00"));
    EXPECT_EQ(read.position, 0u);
    EXPECT_NE(read.result, noErr);
    EXPECT_EQ(read.record.tagKind, 0);
}

TEST(TagWalk, MajorVersion2Uses6ByteHeaders)
{
    const TagRead read = readTag(id3Tag(2, {id3Frame(2, "TT2", id3Text(0, "A")), id3Frame(2, "TP1", id3Text(0, "B"))}));
    EXPECT_EQ(read.record.tagKind, 2);
    EXPECT_EQ(textOf(read.record.title), "A");
    EXPECT_EQ(textOf(read.record.artist), "B");
}

TEST(TagWalk, MajorVersion5CountsAs3WithPlainSizes)
{
    const Bytes long300 = id3Text(0, std::string(299, 'x'));
    const TagRead read = readTag(id3Tag(5, {id3Frame(3, "TXXX", long300), id3Frame(3, "TIT2", id3Text(0, "A"))}));
    EXPECT_EQ(read.record.tagKind, 3);
    EXPECT_EQ(textOf(read.record.title), "A");
}

TEST(TagWalk, MajorVersions0And1ReadNoFramesButAdvance)
{
    for (const int major : {0, 1}) {
        const Bytes tag = id3Tag(major, {id3Frame(3, "TIT2", id3Text(0, "A"))}, 10);
        const TagRead read = readTag(tag);
        EXPECT_EQ(read.record.tagKind, 0);
        EXPECT_TRUE(read.record.title.isNull());
        EXPECT_EQ(read.position, tag.size());
    }
}

// A frame of size 0 with a valid identifier is stepped over; where no frame can stand, the walk
// ends. Each tag holds a title, the frame in question, then an album.
struct ZeroSizeCase {
    std::string name;
    Bytes tag;
    const char* album;  // "<null>" when the walk ends before it
};

void PrintTo(const ZeroSizeCase& row, std::ostream* out) { *out << row.name; }

// A frame header with the given identifier bytes and size 0.
Bytes emptyFrame(int major, const Bytes& identifier)
{
    return major == 2 ? ByteWriter().bytes(identifier).be24(0) : ByteWriter().bytes(identifier).be32(0).be16(0);
}

Bytes withBetween(int major, const Bytes& between)
{
    const char* titleFrame = major == 2 ? "TT2" : "TIT2";
    const char* albumFrame = major == 2 ? "TAL" : "TALB";
    return id3Tag(major,
        {id3Frame(major, titleFrame, id3Text(0, "A")), between, id3Frame(major, albumFrame, id3Text(0, "B"))}, 16);
}

class ZeroSizeFrame : public ::testing::TestWithParam<ZeroSizeCase> { };

TEST_P(ZeroSizeFrame, IsSteppedOverWhenItIsAFrame)
{
    const TagRead read = readTag(GetParam().tag);
    EXPECT_EQ(textOf(read.record.title), "A");
    EXPECT_EQ(textOf(read.record.album), GetParam().album);
    EXPECT_EQ(textOf(read.record.encoder), "<null>");
}

INSTANTIATE_TEST_SUITE_P(Rows, ZeroSizeFrame,
    ::testing::Values(ZeroSizeCase{"EmptyEncoderFrame", withBetween(3, emptyFrame(3, latin1("TENC"))), "B"},
        ZeroSizeCase{"EmptyLinkFrame", withBetween(3, emptyFrame(3, latin1("WXXX"))), "B"},
        ZeroSizeCase{"TwoEmptyFrames",
            withBetween(3, concat({emptyFrame(3, latin1("TENC")), emptyFrame(3, latin1("WXXX"))})), "B"},
        ZeroSizeCase{"EmptyFrameOf22", withBetween(2, emptyFrame(2, latin1("TEN"))), "B"},
        ZeroSizeCase{"EmptyFrameOf24", withBetween(4, emptyFrame(4, latin1("TENC"))), "B"},
        ZeroSizeCase{"LowerCaseIdentifierEnds", withBetween(3, emptyFrame(3, latin1("tenc"))), "<null>"},
        ZeroSizeCase{"ControlCharacterEnds", withBetween(3, emptyFrame(3, Bytes{'T', 0x01, 'N', 'C'})), "<null>"},
        ZeroSizeCase{"PaddingEnds", withBetween(3, Bytes(10, 0)), "<null>"},
        ZeroSizeCase{"PaddingOf22Ends", withBetween(2, Bytes(6, 0)), "<null>"}),
    caseName<ZeroSizeCase>);

// An empty frame decides nothing about how a 2.4 tag's sizes read: the frames behind it do, written
// synchsafe or, by some writers, plainly. 328 bytes written plainly read as 200 synchsafe.
TEST(TagWalk, AnEmptyFrameLeavesTheSizesOfA24TagToTheRest)
{
    const Bytes long328 = id3Text(0, std::string(327, 'x'));
    for (const int sizes : {4, 3}) {
        const TagRead read = readTag(id3Tag(4,
            {emptyFrame(4, latin1("TENC")), id3Frame(sizes, "TXXX", long328), id3Frame(sizes, "TALB", id3Text(0, "B"))},
            16));
        EXPECT_EQ(textOf(read.record.album), "B") << (sizes == 4 ? "synchsafe" : "plain");
    }
}

TEST(TagWalk, EmptyIdentifierEndsTheWalk)
{
    const Bytes zeroIdentifier = ByteWriter().fill(4).be32(2).be16(0).u8(0).text("x");
    const TagRead read = readTag(id3Tag(3, {zeroIdentifier, id3Frame(3, "TALB", id3Text(0, "B"))}));
    EXPECT_TRUE(read.record.album.isNull());
    const Bytes zeroFirstByte22 = ByteWriter().u8(0).text("T2").be24(2).u8(0).text("x");
    const TagRead read22 = readTag(id3Tag(2, {zeroFirstByte22, id3Frame(2, "TAL", id3Text(0, "B"))}));
    EXPECT_TRUE(read22.record.album.isNull());
}

TEST(TagWalk, ATagClaimingMoreThanTheFileReadsTheFramesThere)
{
    Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A")), id3Frame(3, "TPE1", id3Text(0, "B"))});
    ByteWriter sizeField;
    sizeField.synchsafe32(100000);
    std::copy(sizeField.get().begin(), sizeField.get().end(), tag.begin() + 6);
    const TagRead read = readTag(tag);
    EXPECT_EQ(textOf(read.record.title), "A");
    EXPECT_EQ(textOf(read.record.artist), "B");
    EXPECT_EQ(read.position, 100010u);
}

TEST(TagWalk, AFrameReachingPastTheTagIsStillHandled)
{
    // The tag's size covers only the frame header and part of the text.
    Bytes tag = concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Hello"))}), id3Frame(3, "TPE1", id3Text(0, "B"))});
    tag[9] = 12;
    const TagRead read = readTag(tag);
    EXPECT_EQ(textOf(read.record.title), "Hello");
    EXPECT_TRUE(read.record.artist.isNull());
    EXPECT_EQ(read.position, 22u);
}

TEST(TagWalk, AFrameLargerThanTheFileContributesNothing)
{
    const Bytes huge = ByteWriter().text("TIT2").be32(0x7FFFFFF0).be16(0).u8(0).text("Hello");
    const TagRead read = readTag(concat({id3Tag(3, {id3Frame(3, "TPE1", id3Text(0, "A")), huge}), Bytes(2000, 0)}));
    EXPECT_EQ(textOf(read.record.artist), "A");
    EXPECT_TRUE(read.record.title.isNull());
}

TEST(TagWalk, GenreMappingRunsWithoutFramesToo)
{
    // A record whose genre came from elsewhere (the AIFF reader calls with its own record).
    MemoryFiles files;
    const NMBStringRef path = files.add("tag", id3Tag(1, {}));
    readCache cache;
    ASSERT_EQ(rcOpenCache(&cache, feOpenExistingDataFile(path, 0), rcReaderCapacity()), noErr);
    audioRecord record;
    record.genreText = NMBStringFromLiteral("(17)");
    uint64_t position = 0;
    id3v2ReadTags(&record, &position, &cache);
    rcCloseCacheAndFile(&cache);
    EXPECT_EQ(textOf(record.genreText), "Rock");
}

// ---------------------------------------------------------------------------------------------
// Frame sizes of ID3v2.4 tags: synchsafe, or plain where a writer put plain ones.

// A frame with an unknown identifier whose size field holds the given four bytes.
Bytes frameWithSizeBytes(uint32_t sizeField, const Bytes& content)
{
    return ByteWriter().text("TXXX").be32(sizeField).be16(0).bytes(content);
}

TEST(Version24Sizes, SynchsafeWhenOnlyThatReadingWalks)
{
    // 200 bytes, written synchsafe as 00 00 01 48 (read plainly: 328).
    const TagRead read =
        readTag(id3Tag(4, {frameWithSizeBytes(0x148, Bytes(200, 0x01)), id3Frame(4, "TIT2", id3Text(0, "After"))}, 50));
    EXPECT_EQ(textOf(read.record.title), "After");
}

TEST(Version24Sizes, PlainWhenOnlyThatReadingWalks)
{
    // 300 bytes, written plainly as 00 00 01 2C (read synchsafe: 172).
    const TagRead read = readTag(id3Tag(4,
        {frameWithSizeBytes(300, Bytes(300, 0x01)), id3Frame(3, "TIT2", id3Text(0, "After")),
            ByteWriter().text("TPE1").be32(0x100).be16(0).u8(0).fill(255, 'b')},
        50));
    EXPECT_EQ(textOf(read.record.title), "After");
    EXPECT_EQ(NMBStringGetLength(read.record.artist), 255);
}

TEST(Version24Sizes, SynchsafeWhenBothReadingsWalk)
{
    // Size bytes 00 00 01 00: synchsafe 128, plainly 256. The content holds a whole frame at
    // offset 128 that ends where the plain reading's next frame starts.
    const Bytes embedded = id3Frame(4, "TIT2", concat({id3Text(0, "Synchsafe"), Bytes(108, 0)}));
    ASSERT_EQ(embedded.size(), 128u);
    const Bytes content = concat({Bytes(128, 0x01), embedded});
    const TagRead read =
        readTag(id3Tag(4, {frameWithSizeBytes(0x100, content), id3Frame(4, "TIT2", id3Text(0, "Plain"))}, 20));
    EXPECT_EQ(textOf(read.record.title), "Synchsafe Plain");
}

TEST(Version24Sizes, APlainReadingThatLandsInPaddingWalks)
{
    // 300 bytes written plainly; the last frame is followed by padding.
    const TagRead read = readTag(id3Tag(4,
        {id3Frame(4, "TIT2", id3Text(0, "A")), frameWithSizeBytes(300, Bytes(300, 0x01)),
            id3Frame(3, "TPE1", id3Text(0, "B"))},
        3));
    EXPECT_EQ(textOf(read.record.artist), "B");
}

TEST(Version23Sizes, AreAlwaysPlain)
{
    const TagRead read =
        readTag(id3Tag(3, {frameWithSizeBytes(0x148, Bytes(0x148, 0x01)), id3Frame(3, "TIT2", id3Text(0, "After"))}));
    EXPECT_EQ(textOf(read.record.title), "After");
}

// ---------------------------------------------------------------------------------------------
// Extended headers, each version by its own definition.

TEST(ExtendedHeader, Version23SizeDoesNotCountItself)
{
    // Size 6: two flag bytes and four bytes of padding size follow the size field.
    const Bytes extended = ByteWriter().be32(6).be16(0).be32(0);
    const TagRead read = readTag(id3Tag(3, {extended, id3Frame(3, "TIT2", id3Text(0, "Hello"))}, 10, 0x40));
    EXPECT_EQ(textOf(read.record.title), "Hello");
}

TEST(ExtendedHeader, Version23WithCrc)
{
    const Bytes extended = ByteWriter().be32(10).be16(0x8000).be32(0).be32(0x12345678);
    const TagRead read = readTag(id3Tag(3, {extended, id3Frame(3, "TIT2", id3Text(0, "Hello"))}, 10, 0x40));
    EXPECT_EQ(textOf(read.record.title), "Hello");
}

TEST(ExtendedHeader, Version24SizeIsSynchsafeAndCountsTheWholeHeader)
{
    const Bytes extended = ByteWriter().synchsafe32(6).u8(1).u8(0);
    const TagRead read = readTag(id3Tag(4, {extended, id3Frame(4, "TIT2", id3Text(0, "Hello"))}, 10, 0x40));
    EXPECT_EQ(textOf(read.record.title), "Hello");
}

TEST(ExtendedHeader, Version24WithCrcOfSynchsafeSize)
{
    // Flag byte 0x20: a CRC of five synchsafe bytes, after its length byte.
    const Bytes extended = ByteWriter().synchsafe32(12).u8(1).u8(0x20).u8(5).fill(5, 0x11);
    const TagRead read = readTag(id3Tag(4, {extended, id3Frame(4, "TIT2", id3Text(0, "Hello"))}, 10, 0x40));
    EXPECT_EQ(textOf(read.record.title), "Hello");
}

TEST(ExtendedHeader, UnreadableMeansNoFramesButTheTagIsPassed)
{
    Bytes tag = ByteWriter().text("ID3").u8(3).u8(0).u8(0x40).synchsafe32(1000).u8(0);
    const TagRead read = readTag(tag);
    EXPECT_EQ(read.record.tagKind, 3);
    EXPECT_EQ(read.position, 1010u);
}

TEST(ExtendedHeader, ClaimingMoreThanTheTagReadsNoFrames)
{
    const Bytes extended = ByteWriter().be32(0xFFFFFFFF).be16(0).be32(0);
    const Bytes tag = id3Tag(3, {extended, id3Frame(3, "TIT2", id3Text(0, "Hello"))}, 10, 0x40);
    const TagRead read = readTag(tag);
    EXPECT_TRUE(read.record.title.isNull());
    EXPECT_EQ(read.position, tag.size());
}

// ---------------------------------------------------------------------------------------------
// Unsynchronisation and the bytes that frame flags add: undone or stepped over before decoding.

// The bytes as zlib writes them, as a tagger does for a compressed frame.
Bytes deflated(const Bytes& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())), Z_OK);
    out.resize(size);
    return out;
}

// UTF-16 with a little-endian mark: FF FE, which unsynchronisation turns into FF 00 FE.
const Bytes kTitle16 = id3Text(1, Bytes{0xFF, 0xFE, 'P', 0, 'e', 0, 'r', 0, 0, 0});

struct FlaggedCase {
    std::string name;
    Bytes tag;
    std::string title;
    std::string artist;
};

void PrintTo(const FlaggedCase& row, std::ostream* out) { *out << row.name; }

class FlaggedFrame : public ::testing::TestWithParam<FlaggedCase> { };

TEST_P(FlaggedFrame, IsDecodedAsItsFlagsSay)
{
    const FlaggedCase& c = GetParam();
    const TagRead read = readTag(concat({c.tag, Bytes(16, 0)}));
    EXPECT_EQ(textOf(read.record.title), c.title);
    EXPECT_EQ(textOf(read.record.artist), c.artist);
    EXPECT_EQ(read.position, c.tag.size());
}

const Bytes kArtist23 = id3Frame(3, "TPE1", id3Text(0, "Art"));
const Bytes kArtist24 = id3Frame(4, "TPE1", id3Text(0, "Art"));

// 2.4: the data-length indicator is the content's size before unsynchronisation and compression.
Bytes frame24(uint16_t flags, const Bytes& content, const Bytes& stored)
{
    ByteWriter body;
    if ((flags & 0x0040) != 0) body.u8(7);  // group
    if ((flags & 0x0001) != 0) body.synchsafe32(static_cast<uint32_t>(content.size()));
    return id3Frame(4, "TIT2", body.bytes(stored), flags);
}

INSTANTIATE_TEST_SUITE_P(Unsynchronisation, FlaggedFrame,
    ::testing::Values(FlaggedCase{"WholeTagVersion23",
                          id3UnsynchronisedTag(3, {id3Frame(3, "TIT2", kTitle16), kArtist23}), "Per", "Art"},
        FlaggedCase{"WholeTagVersion22",
            id3UnsynchronisedTag(2, {id3Frame(2, "TT2", kTitle16), id3Frame(2, "TP1", id3Text(0, "Art"))}), "Per",
            "Art"},
        // A frame header holding 0xFF: its size, 255 bytes, is unsynchronised with it.
        FlaggedCase{"WholeTagFrameSizeWithFF",
            id3UnsynchronisedTag(3, {id3Frame(3, "TIT2", id3Text(0, std::string(254, 'x'))), kArtist23}),
            std::string(254, 'x'), "Art"},
        FlaggedCase{"FrameVersion24", id3Tag(4, {frame24(0x0003, kTitle16, id3Unsynchronised(kTitle16)), kArtist24}),
            "Per", "Art"},
        FlaggedCase{"FrameVersion24WithoutLengthIndicator",
            id3Tag(4, {frame24(0x0002, kTitle16, id3Unsynchronised(kTitle16)), kArtist24}), "Per", "Art"},
        // The tag's flag in 2.4 says every frame is unsynchronised.
        FlaggedCase{"TagFlagVersion24",
            id3Tag(4, {frame24(0x0000, kTitle16, id3Unsynchronised(kTitle16)), kArtist24}, 0, 0x80), "Per", "Art"},
        FlaggedCase{"LengthIndicatorAlone", id3Tag(4, {frame24(0x0001, kTitle16, kTitle16), kArtist24}), "Per", "Art"},
        FlaggedCase{"GroupVersion24", id3Tag(4, {frame24(0x0041, kTitle16, kTitle16), kArtist24}), "Per", "Art"},
        FlaggedCase{"GroupVersion23", id3Tag(3, {id3Frame(3, "TIT2", concat({Bytes{7}, kTitle16}), 0x0020), kArtist23}),
            "Per", "Art"},
        FlaggedCase{"EncryptedVersion23",
            id3Tag(3, {id3Frame(3, "TIT2", concat({Bytes{1}, kTitle16}), 0x0040), kArtist23}), "<null>", "Art"},
        FlaggedCase{"EncryptedVersion24",
            id3Tag(4, {id3Frame(4, "TIT2", concat({Bytes{1}, kTitle16}), 0x0004), kArtist24}), "<null>", "Art"}),
    caseName<FlaggedCase>);

const Bytes kLongTitle = id3Text(0, "Compressed titles are rare, but some taggers write them all the same");
const std::string kLongTitleText = "Compressed titles are rare, but some taggers write them all the same";

INSTANTIATE_TEST_SUITE_P(Compression, FlaggedFrame,
    ::testing::Values(
        FlaggedCase{"Version23",
            id3Tag(3,
                {id3Frame(3, "TIT2",
                     concat({ByteWriter().be32(static_cast<uint32_t>(kLongTitle.size())), deflated(kLongTitle)}),
                     0x0080),
                    kArtist23}),
            kLongTitleText, "Art"},
        FlaggedCase{"Version23Grouped",
            id3Tag(3,
                {id3Frame(3, "TIT2",
                     concat(
                         {ByteWriter().be32(static_cast<uint32_t>(kLongTitle.size())), Bytes{7}, deflated(kLongTitle)}),
                     0x00A0),
                    kArtist23}),
            kLongTitleText, "Art"},
        FlaggedCase{"Version24", id3Tag(4, {frame24(0x0009, kLongTitle, deflated(kLongTitle)), kArtist24}),
            kLongTitleText, "Art"},
        FlaggedCase{"Version24Unsynchronised",
            id3Tag(4, {frame24(0x000B, kTitle16, id3Unsynchronised(deflated(kTitle16))), kArtist24}), "Per", "Art"},
        // Without a data-length indicator there is no size to inflate to.
        FlaggedCase{"Version24WithoutLengthIndicator",
            id3Tag(4, {id3Frame(4, "TIT2", deflated(kLongTitle), 0x0008), kArtist24}), "<null>", "Art"},
        // Never more than the frame states: the text ends where the stated size does.
        FlaggedCase{"StatedSizeShorter",
            id3Tag(3, {id3Frame(3, "TIT2", concat({ByteWriter().be32(11), deflated(kLongTitle)}), 0x0080), kArtist23}),
            "Compressed", "Art"},
        FlaggedCase{"NotAZlibStream",
            id3Tag(3, {id3Frame(3, "TIT2", concat({ByteWriter().be32(100), kLongTitle}), 0x0080), kArtist23}), "<null>",
            "Art"},
        FlaggedCase{"ClaimsMoreThanTheCap",
            id3Tag(3,
                {id3Frame(3, "TIT2", concat({ByteWriter().be32(0x7FFFFFFF), deflated(kLongTitle)}), 0x0080),
                    kArtist23}),
            "<null>", "Art"}),
    caseName<FlaggedCase>);

TEST(FlaggedFrames, ACompressedPictureIsInflated)
{
    Bytes picture =
        ByteWriter().text("image/png").u8(0).u8(3).u8(0).bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
    picture.resize(picture.size() + 400, 0x42);
    const Bytes content = concat({Bytes{0}, picture});
    const TagRead read = readTag(id3Tag(4,
        {id3Frame(4, "APIC",
            concat({ByteWriter().synchsafe32(static_cast<uint32_t>(content.size())), deflated(content)}), 0x0009)}));
    ASSERT_TRUE(read.record.cover.bytes.has_value());
    EXPECT_EQ(GetHandleSize(read.record.cover.bytes), 408u);
    EXPECT_EQ((*read.record.cover.bytes)[0], 0x89);
}

TEST(FlaggedFrames, AnUnsynchronisedPictureIsWholeAgain)
{
    // A JPEG is full of FF D8, FF E0 and FF 00 pairs: each gains a zero byte in the tag.
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    for (int i = 0; i < 60; ++i) jpeg.insert(jpeg.end(), {0x12, 0xFF, 0x00, 0xFF, 0xE1});
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    const Bytes content = concat({ByteWriter().u8(0).text("image/jpeg").u8(0).u8(3).u8(0), jpeg});
    const TagRead read = readTag(id3UnsynchronisedTag(3, {id3Frame(3, "APIC", content), kArtist23}));
    ASSERT_TRUE(read.record.cover.bytes.has_value());
    EXPECT_EQ(*read.record.cover.bytes, jpeg);
    EXPECT_EQ(textOf(read.record.artist), "Art");
}

// ---------------------------------------------------------------------------------------------
// Values of one field, from one frame or many, are joined once and capped.

TEST(JoinedValues, StopAtTheCap)
{
    // Three artists of 400,000 characters: the third would pass 2^20 units and is left out.
    const std::string name(400000, 'a');
    const Bytes frame = id3Frame(3, "TPE1", id3Text(0, name));
    const TagRead read = readTag(id3Tag(3, {frame, frame, frame}));
    EXPECT_EQ(NMBStringGetLength(read.record.artist), 800001);
}

TEST(JoinedValues, ManyValuesKeepTheirOrder)
{
    ByteWriter values;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        values.text(std::to_string(i)).u8(0);
        expected += (i == 0 ? "" : " ") + std::to_string(i);
    }
    const Bytes frame = id3Frame(4, "TPE1", concat({Bytes{0}, values.get()}));
    const TagRead read = readTag(id3Tag(4, {frame, id3Frame(4, "TPE1", id3Text(0, "last"))}));
    EXPECT_EQ(textOf(read.record.artist), expected + " last");
}

}  // namespace

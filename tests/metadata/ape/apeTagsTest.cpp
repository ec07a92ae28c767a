// APEv2 tags at the end of MPEG audio files, read through the MPEG reader that hands them over.

#include "metadata/ape/apeTags.h"
#include "metadata/mpeg/mp3tags.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

using namespace std::string_literals;

namespace {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 417-byte frames, 16000 bytes a second.
Bytes stream(size_t size)
{
    constexpr size_t kFrameLength = 417;
    Bytes bytes(size, 0);
    for (size_t at = 0; at + 4 <= size; at += kFrameLength) {
        bytes[at] = 0xFF;
        bytes[at + 1] = 0xFB;
        bytes[at + 2] = 0x90;
    }
    return bytes;
}

Bytes id3v1(std::string_view title)
{
    ByteWriter tag;
    tag.text("TAG").text(title).fill(30 - title.size()).fill(30).fill(30).text("1999").fill(30).u8(255);
    return tag;
}

MemoryRead readMp3(const Bytes& file) { return readFromMemory("song.mp3", file, mpegGetFileInfo); }

TEST(ApeTag, ItemsLandInTheirFields)
{
    const Bytes file = concat({stream(16680),
        apeTag({apeItem("Title", "Caf\u00E9"), apeItem("ARTIST", "A\0B"s), apeItem("album", "Al"),
            apeItem("Year", "2004-01-02"), apeItem("Track", "4/9"), apeItem("Genre", "Jazz"), apeItem("Composer", "C"),
            apeItem("Comment", "Nice"), apeItem("Lyrics", "Words"), apeItem("Unknown", "skipped")})});
    const MemoryRead got = readMp3(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(got.record.title), "Caf\u00E9");
    EXPECT_EQ(textOf(got.record.artist), "A B");  // values split by a zero byte
    EXPECT_EQ(textOf(got.record.album), "Al");
    EXPECT_EQ(got.record.year, 2004);
    EXPECT_EQ(got.record.track, 4);
    EXPECT_EQ(got.record.trackCount, 9);
    EXPECT_EQ(textOf(got.record.genreText), "Jazz");
    EXPECT_EQ(textOf(got.record.composer), "C");
    EXPECT_EQ(textOf(got.record.comment), "Nice");
    EXPECT_EQ(textOf(got.record.lyrics), "Words");
}

TEST(ApeTag, TheTagIsNoPartOfTheStreamsLength)
{
    // Two seconds of frames and a tag of more than a second's bytes behind them, also where an
    // ID3v2 tag's texts leave the APEv2 tag unread.
    const Bytes tail = concat({stream(32000), apeTag({apeItem("Comment", std::string(20000, 'c'))})});
    const Bytes id3 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "V2"))});
    for (const Bytes& file : {tail, concat({id3, tail})}) {
        const MemoryRead got = readMp3(file);
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.durationSeconds, 2u);
        EXPECT_EQ(got.record.durationMs, 2000u);
    }
    EXPECT_EQ(textOf(readMp3(tail).record.comment), std::string(20000, 'c'));
}

TEST(ApeTag, TextValuesSplitByZeroBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"A\0B"s, "A B"}, {"A\0"s, "A"}, {""s, ""}, {"\0B"s, " B"}, {"A\0\0B"s, "A  B"}};
    for (const auto& [value, shown] : cases) {
        const MemoryRead got = readMp3(concat({stream(16680), apeTag({apeItem("Title", value)})}));
        EXPECT_EQ(textOf(got.record.title), shown) << value.size();
    }
}

struct PrecedenceCase {
    std::string name;
    Bytes file;
    uint16_t tagVersion;
    std::optional<std::string> title;
};
void PrintTo(const PrecedenceCase& row, std::ostream* os) { *os << row.name; }

const PrecedenceCase kPrecedence[] = {
    {"Id3v2TextWins",
        concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "V2"))}), stream(16680), apeTag({apeItem("Title", "APE")})}),
        amdTagID3v23, "V2"},
    {"ApeBeforeId3v1", concat({stream(16680), apeTag({apeItem("Title", "APE")}), id3v1("V1")}), amdTagAPEv2, "APE"},
    {"ApeWithoutHeader", concat({stream(16680), apeTag({apeItem("Title", "APE")}, false)}), amdTagAPEv2, "APE"},
    // An ID3v2 tag without text leaves the texts to the APEv2 tag.
    {"EmptyId3v2",
        concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, ""))}), stream(16680), apeTag({apeItem("Title", "APE")})}),
        amdTagAPEv2, "APE"},
    // A tag of items without text leaves the texts to ID3v1.
    {"ApeWithoutTextGivesWayToId3v1", concat({stream(16680), apeTag({apeItem("Genre", "Rock")}), id3v1("V1")}),
        amdTagID3v1, "V1"},
};

class ApePrecedence : public ::testing::TestWithParam<PrecedenceCase> { };

TEST_P(ApePrecedence, Id3v2ThenApeThenId3v1)
{
    const MemoryRead got = readMp3(GetParam().file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, GetParam().tagVersion);
    EXPECT_EQ(textOf(got.record.title), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Tags, ApePrecedence, ::testing::ValuesIn(kPrecedence), caseName<PrecedenceCase>);

TEST(ApeTag, FrontCoverBehindItsFileName)
{
    const Bytes png = pngPicture(300, 10, 10);
    const Bytes file = concat({stream(16680),
        apeTag({apeItem("Title", "T"),
            apeItem("Cover Art (Front)", concat({ByteWriter().text("c.png").u8(0), png}), 2)})});
    const MemoryRead got = readMp3(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.cover.bytes, Handle(png));
    EXPECT_EQ(got.record.cover.format, kPictureTypePNG);
    EXPECT_EQ(got.record.cover.size, 300u);
}

// Several picture items: the front cover is kept, else the first picture.
struct CoverChoiceCase {
    std::string name;
    std::array<std::string, 2> keys;  // one picture item under each key, in this order
    size_t kept;
};
void PrintTo(const CoverChoiceCase& row, std::ostream* os) { *os << row.name; }

class ApeCoverChoice : public ::testing::TestWithParam<CoverChoiceCase> { };

TEST_P(ApeCoverChoice, KeepsTheFrontCoverElseTheFirst)
{
    const CoverChoiceCase& c = GetParam();
    std::vector<Bytes> pictures;
    std::vector<Bytes> items;
    for (size_t i = 0; i < c.keys.size(); ++i) {
        pictures.push_back(pngPicture(300 + 10 * i, 10, 10));
        items.push_back(apeItem(c.keys[i], concat({ByteWriter().text("c.png").u8(0), pictures.back()}), 2));
    }
    const MemoryRead got = readMp3(concat({stream(16680), apeTag({apeItem("Title", "T"), items[0], items[1]})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.cover.bytes, Handle(pictures[c.kept]));
    EXPECT_EQ(got.record.cover.size, pictures[c.kept].size());
}

INSTANTIATE_TEST_SUITE_P(Items, ApeCoverChoice,
    ::testing::Values(CoverChoiceCase{"BackThenFront", {"Cover Art (Back)", "Cover Art (Front)"}, 1},
        CoverChoiceCase{"FrontThenBack", {"cover art (front)", "Cover Art (Back)"}, 0},
        CoverChoiceCase{"BackOnly", {"Cover Art (Back)", "Cover Art (Artist)"}, 0},
        CoverChoiceCase{"NotACoverKey", {"Cover Art", "Cover Art (Media)"}, 1}),
    caseName<CoverChoiceCase>);

struct BrokenCase {
    std::string name;
    Bytes tag;
};
void PrintTo(const BrokenCase& row, std::ostream* os) { *os << row.name; }

Bytes withFooterSize(Bytes tag, uint32_t size)
{
    const size_t at = tag.size() - 32 + 12;
    for (int i = 0; i < 4; ++i) tag[at + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    return tag;
}

const BrokenCase kBroken[] = {
    // Sizes that claim more than the file: no tag, and the stream runs to the end.
    {"SizePastTheFile", withFooterSize(apeTag({apeItem("Title", "T")}, false), 0x7FFFFFF0)},
    {"SizeBelowTheFooter", withFooterSize(apeTag({apeItem("Title", "T")}, false), 8)},
    {"ItemPastTheFooter", apeTag({ByteWriter().le32(1000).le32(0).text("Title").u8(0).text("short")}, false)},
    {"KeyWithoutItsZero", apeTag({ByteWriter().le32(1).le32(0).text("Title")}, false)},
};

class ApeBroken : public ::testing::TestWithParam<BrokenCase> { };

TEST_P(ApeBroken, GivesNoTextAndKeepsTheStream)
{
    const MemoryRead got = readMp3(concat({stream(16680), GetParam().tag}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), std::nullopt);
    EXPECT_EQ(got.record.bitRate, 128u);
}

INSTANTIATE_TEST_SUITE_P(Tags, ApeBroken, ::testing::ValuesIn(kBroken), caseName<BrokenCase>);

struct ApeFixture {
    std::string name;
    const char* file;
    const char* title;
    const char* artist;
    uint64_t coverBytes;
};
void PrintTo(const ApeFixture& row, std::ostream* os) { *os << row.name; }

const ApeFixture kApeFixtures[] = {
    {"Tags", "apev2-tags.mp3", "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller Second Artist", 392},
    // The ID3v1 tag's "V1 Artist" is not taken beside the APEv2 tag's title.
    {"BeforeId3v1", "apev2-before-id3v1.mp3", "APE Title", nullptr, 0},
};

class ApeFixtures : public ::testing::TestWithParam<ApeFixture> {
protected:
    Bytes bytes() const { return readWholeFile(fixturePath(GetParam().file)); }
};

TEST_P(ApeFixtures, Read)
{
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath(GetParam().file)), &record));
    EXPECT_EQ(record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(record.title), expected(GetParam().title));
    EXPECT_EQ(textOf(record.artist), expected(GetParam().artist));
    EXPECT_EQ(GetHandleSize(record.cover.bytes), GetParam().coverBytes);
    EXPECT_EQ(record.durationSeconds, 1u);
}

TEST_P(ApeFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), mpegGetFileInfo); }
TEST_P(ApeFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), mpegGetFileInfo); }
TEST_P(ApeFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), mpegGetFileInfo); }

INSTANTIATE_TEST_SUITE_P(Files, ApeFixtures, ::testing::ValuesIn(kApeFixtures), caseName<ApeFixture>);

TEST(ApeFixtureTags, EveryItemAsMutagenWroteIt)
{
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("apev2-tags.mp3")), &record));
    EXPECT_EQ(textOf(record.album), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
    EXPECT_EQ(textOf(record.genreText), "Rock");
    EXPECT_EQ(textOf(record.composer), "J. Composer");
    EXPECT_EQ(textOf(record.comment), "Enregistr\u00E9 \u00E0 Montr\u00E9al");
    EXPECT_EQ(textOf(record.lyrics), "La la la");
    EXPECT_EQ(record.cover.format, kPictureTypeJPEG);
}

}  // namespace

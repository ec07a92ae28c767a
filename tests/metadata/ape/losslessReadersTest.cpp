// Monkey's Audio and TrueAudio: a header each, and the APEv2 tag at the end; the ID3v1 tag that
// WavPack and TrueAudio fall back on.
#include "metadata/ape/monkeysAudio.h"
#include "metadata/ape/trueAudio.h"
#include "metadata/ape/wavpack.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

MemoryRead readApe(const Bytes& file) { return readFromMemory("take.ape", file, monkeysAudioGetFileInfo); }
MemoryRead readTta(const Bytes& file) { return readFromMemory("take.tta", file, ttaGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    bool tta;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    const char* encoder;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    // One frame of 44100 blocks: a second; 76 + 11024 bytes are 88.8 kbit/s.
    {"ApeOneFrame", monkeysAudioFile({}, 11024), false, 44100, 2, 16, 1000, 89, "Monkey's Audio 3.99 (Normal)"},
    // Three frames: two whole ones and the final one's 8000 blocks.
    {"ApeFrames",
        monkeysAudioFile({.level = 5000,
                             .channels = 1,
                             .bits = 24,
                             .rate = 8000,
                             .totalFrames = 3,
                             .blocksPerFrame = 4000,
                             .finalFrameBlocks = 2000},
            924),
        false, 8000, 1, 24, 1250, 6, "Monkey's Audio 3.99 (Insane)"},
    // Before 3.98 the header alone; 3.97's frames are of 73728 × 4 blocks, its bits in flags.
    {"ApeOldHeader",
        monkeysAudioFile({.version = 3970, .level = 3000, .bits = 8, .totalFrames = 2, .finalFrameBlocks = 2}, 1000),
        false, 44100, 2, 8, 6687, 1, "Monkey's Audio 3.97 (High)"},
    {"ApeOlderFramesOfExtraHigh",
        monkeysAudioFile({.version = 3800, .level = 4000, .bits = 24, .totalFrames = 2, .finalFrameBlocks = 0}, 1000),
        false, 44100, 2, 24, 1672, 5, "Monkey's Audio 3.80 (Extra High)"},
    {"ApeNoFrames", monkeysAudioFile({.totalFrames = 0}, 100), false, 44100, 2, 16, 0, 0,
        "Monkey's Audio 3.99 (Normal)"},
    {"ApeLevelOfNoName", monkeysAudioFile({.level = 1500}, 100), false, 44100, 2, 16, 1000, 1, "Monkey's Audio 3.99"},
    {"TtaStereo", ttaFile(2, 16, 44100, 44100, 10978), true, 44100, 2, 16, 1000, 88, nullptr},
    {"TtaSixChannels24Bit", ttaFile(6, 24, 48000, 24000, 978), true, 48000, 6, 24, 500, 16, nullptr},
};

class LosslessStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(LosslessStreams, Read)
{
    const StreamCase& row = GetParam();
    MemoryRead got = row.tta ? readTta(row.file) : readApe(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, amdChannelModeOfCount(row.channels));
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.bitRate, row.kbits);
    EXPECT_EQ(textOf(got.record.encoder), expected(row.encoder));
    EXPECT_EQ(got.record.tagKind, amdTagNone);
    amdReleaseAudioMetaData(&got.record);
}

INSTANTIATE_TEST_SUITE_P(Headers, LosslessStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withBytes(Bytes bytes, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t value : values) bytes.at(at++) = value;
    return bytes;
}

Bytes cutTo(Bytes bytes, size_t length)
{
    bytes.resize(length);
    return bytes;
}

struct RejectCase {
    std::string name;
    Bytes file;
    bool tta;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const RejectCase kRejectCases[] = {
    {"ApeEmpty", Bytes{}, false},
    {"ApeNoSignature", withBytes(monkeysAudioFile({}, 10), 0, {'X'}), false},
    {"ApeDescriptorTooShort", withBytes(monkeysAudioFile({}, 10), 8, {51}), false},
    // The descriptor's length points past the end: the header behind it is not there.
    {"ApeDescriptorPastTheEnd", withBytes(monkeysAudioFile({}, 10), 8, {0x00, 0xF0}), false},
    {"ApeNoChannels", monkeysAudioFile({.channels = 0}, 10), false},
    {"ApeRateZero", monkeysAudioFile({.rate = 0}, 10), false},
    {"ApeHeaderCut", cutTo(monkeysAudioFile({}, 0), 75), false},
    {"TtaEmpty", Bytes{}, true},
    {"TtaNoSignature", withBytes(ttaFile(2, 16, 44100, 1, 10), 3, {'2'}), true},
    {"TtaFormatOfNoKind", withBytes(ttaFile(2, 16, 44100, 1, 10), 4, {3}), true},
    {"TtaNoChannels", ttaFile(0, 16, 44100, 1, 10), true},
    {"TtaBitsBeyond32", ttaFile(2, 33, 44100, 1, 10), true},
    {"TtaRateZero", ttaFile(2, 16, 0, 1, 10), true},
    // An ID3v2 tag that claims to reach past the end of the file.
    {"TtaId3v2PastTheEnd",
        concat({ByteWriter().text("ID3").u8(4).u8(0).u8(0).synchsafe32(100000), ttaFile(2, 16, 44100, 1, 10)}), true},
};

class LosslessRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(LosslessRejects, AsNoFileOfTheFormat)
{
    const RejectCase& row = GetParam();
    EXPECT_FALSE((row.tta ? readTta(row.file) : readApe(row.file)).read);
}

INSTANTIATE_TEST_SUITE_P(Files, LosslessRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

const Bytes kTag = apeTag({apeItem("Title", "Café Noir"), apeItem("Artist", "Zoë Müller"), apeItem("Year", "2021")});

TEST(LosslessTags, TheApeTagIsReadAndNoPartOfTheStream)
{
    for (const bool tta : {false, true}) {
        const Bytes stream = tta ? ttaFile(1, 16, 8000, 8000, 978)
                                 : monkeysAudioFile({.channels = 1, .rate = 8000, .finalFrameBlocks = 8000}, 924);
        MemoryRead got = tta ? readTta(concat({stream, kTag})) : readApe(concat({stream, kTag}));
        ASSERT_TRUE(got.read) << tta;
        EXPECT_EQ(got.record.tagKind, amdTagAPEv2);
        EXPECT_EQ(textOf(got.record.title), "Café Noir");
        EXPECT_EQ(got.record.year, 2021);
        EXPECT_EQ(got.record.bitRate, 8u) << tta;  // 1000 bytes in a second
        amdReleaseAudioMetaData(&got.record);
    }
}

// An ID3v2 tag in front of a TTA stream gives its texts, and an APEv2 tag at the end its own
// over them; neither counts in the bit rate.
TEST(LosslessTags, TrueAudioBehindAnId3v2Tag)
{
    const Bytes id3 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Front")), id3Frame(3, "TALB", id3Text(0, "Album"))});
    const Bytes stream = ttaFile(1, 16, 8000, 8000, 978);
    MemoryRead front = readTta(concat({id3, stream}));
    ASSERT_TRUE(front.read);
    EXPECT_EQ(front.record.tagKind, amdTagID3v23);
    EXPECT_EQ(textOf(front.record.title), "Front");
    EXPECT_EQ(front.record.bitRate, 8u);
    MemoryRead both = readTta(concat({id3, stream, kTag}));
    ASSERT_TRUE(both.read);
    EXPECT_EQ(both.record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(both.record.title), "Café Noir");
    EXPECT_EQ(textOf(both.record.album), "Album");
    amdReleaseAudioMetaData(&front.record);
    amdReleaseAudioMetaData(&both.record);
}

// WavPack and TrueAudio files end in an APEv2 tag, else an ID3v1 tag. Each stream below holds
// 1000 bytes a second, so a tag counted as audio shows in the bit rate.
struct EndTagCase {
    std::string name;
    FileReader reader;
    Bytes file;
    uint16_t tagKind;
    const char* title;
    const char* album;
    uint16_t year;
    uint16_t track;
};
void PrintTo(const EndTagCase& row, std::ostream* os) { *os << row.name; }

const Bytes kWavpackStream = wavpackBlock(0x1 | 1u << 23, 8000, {}, 958);  // 16 bits, 8000 Hz
const Bytes kTtaStream = ttaFile(1, 16, 8000, 8000, 978);
// "Café" in ISO-8859-1, ID3v1's encoding; track 7 in ID3v1.1's last comment bytes.
const Bytes kId3v1 = id3v1Tag({.title = {'C', 'a', 'f', 0xE9},
    .artist = {},
    .album = ByteWriter().text("Old Album"),
    .year = ByteWriter().text("1999"),
    .comment = concat({Bytes(28, ' '), Bytes{0, 7}}),
    .genre = 8});
const Bytes kFrontId3v2 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Front"))});

const EndTagCase kEndTagCases[] = {
    {"WavpackId3v1", wavpackGetFileInfo, concat({kWavpackStream, kId3v1}), amdTagID3v1, "Café", "Old Album", 1999, 7},
    {"TtaId3v1", ttaGetFileInfo, concat({kTtaStream, kId3v1}), amdTagID3v1, "Café", "Old Album", 1999, 7},
    // The APEv2 tag before the ID3v1 tag is read, and neither is audio.
    {"WavpackApeBeforeId3v1", wavpackGetFileInfo, concat({kWavpackStream, kTag, kId3v1}), amdTagAPEv2, "Café Noir",
        nullptr, 2021, 0},
    {"TtaApeBeforeId3v1", ttaGetFileInfo, concat({kTtaStream, kTag, kId3v1}), amdTagAPEv2, "Café Noir", nullptr, 2021,
        0},
    // The ID3v2 tag in front stands over the ID3v1 tag at the end, whose bytes are still no audio.
    {"TtaId3v2AndId3v1", ttaGetFileInfo, concat({kFrontId3v2, kTtaStream, kId3v1}), amdTagID3v23, "Front", nullptr, 0,
        0},
};

class LosslessEndTags : public ::testing::TestWithParam<EndTagCase> { };

TEST_P(LosslessEndTags, ReadAndNoPartOfTheStream)
{
    const EndTagCase& row = GetParam();
    MemoryRead got = readFromMemory("take", row.file, row.reader);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, row.tagKind);
    EXPECT_EQ(textOf(got.record.title), expected(row.title));
    EXPECT_EQ(textOf(got.record.album), expected(row.album));
    EXPECT_EQ(got.record.year, row.year);
    EXPECT_EQ(got.record.track, row.track);
    EXPECT_EQ(got.record.durationMs, 1000u);
    EXPECT_EQ(got.record.bitRate, 8u);
    amdReleaseAudioMetaData(&got.record);
}

INSTANTIATE_TEST_SUITE_P(Files, LosslessEndTags, ::testing::ValuesIn(kEndTagCases), caseName<EndTagCase>);

// A stream shorter than an ID3v1 tag: "TAG" 128 bytes before the end lies in the ID3v2 tag in
// front, and is no tag at the end.
TEST(LosslessEndTags, NoneBeforeTheStream)
{
    Bytes front =
        id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Front")), id3Frame(3, "TXXX", id3Text(0, Bytes(80, ' ')))});
    const Bytes stream = ttaFile(1, 16, 8000, 80, 50);
    const size_t at = front.size() + stream.size() - 128;
    front.at(at) = 'T';
    front.at(at + 1) = 'A';
    front.at(at + 2) = 'G';
    MemoryRead got = readTta(concat({front, stream}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagID3v23);
    EXPECT_EQ(got.record.bitRate, 58u);  // 72 bytes in 10 ms
    amdReleaseAudioMetaData(&got.record);
}

struct LosslessFixture {
    std::string name;
    const char* file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    uint16_t tagKind;
};
void PrintTo(const LosslessFixture& row, std::ostream* os) { *os << row.name; }

const LosslessFixture kLosslessFixtures[] = {
    {"TtaWithApev2", "tta-8000-mono-apev2.tta", 8000, 1, 16, 1000, 53, amdTagAPEv2},
    {"TtaBehindId3v2", "tta-22050-24bit-id3v2.tta", 22050, 2, 24, 1000, 580, amdTagID3v23},
    {"ApeWithApev2", "ape-3990-44100-stereo-apev2.ape", 44100, 2, 16, 500, 22, amdTagAPEv2},
    {"ApeOldHeader", "ape-3970-22050-mono-8bit.ape", 22050, 1, 8, 250, 33, amdTagNone},
    // 6673 bytes of stream and the ID3v1 tag that id3 wrote.
    {"TtaWithId3v1", "tta-8000-mono-id3v1.tta", 8000, 1, 16, 1000, 53, amdTagID3v1},
};

class LosslessFixtures : public ::testing::TestWithParam<LosslessFixture> {
protected:
    FileReader reader() const
    {
        return std::string_view(GetParam().file).ends_with(".tta") ? FileReader(ttaGetFileInfo)
                                                                   : FileReader(monkeysAudioGetFileInfo);
    }
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(LosslessFixtures, Read)
{
    const LosslessFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(reader()(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    EXPECT_EQ(record.tagKind, f.tagKind);
    if (f.tagKind == amdTagID3v1) {
        EXPECT_EQ(textOf(record.title), "Night Walk");
        EXPECT_EQ(textOf(record.artist), "The Quiet Ones");
        EXPECT_EQ(record.track, 7);
        EXPECT_EQ(textOf(record.genreText), "Jazz");
    } else if (f.tagKind != amdTagNone) {
        EXPECT_EQ(textOf(record.title), "Café Noir");
        EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    }
    amdReleaseAudioMetaData(&record);
}

TEST_P(LosslessFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), reader()); }
TEST_P(LosslessFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), reader()); }
TEST_P(LosslessFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), reader()); }
TEST_P(LosslessFixtures, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), reader(), SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, LosslessFixtures, ::testing::ValuesIn(kLosslessFixtures), caseName<LosslessFixture>);

}  // namespace

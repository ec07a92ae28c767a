// Monkey's Audio and TrueAudio: a header each, and the APEv2 tag at the end.
#include "metadata/ape/monkeysAudio.h"
#include "metadata/ape/trueAudio.h"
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
    if (f.tagKind != amdTagNone) {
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

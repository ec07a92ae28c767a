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

// Flags: bytes per sample less one in bits 0-1, then mono, hybrid, float; the rate's index in
// bits 23-26; DSD in bit 31.
constexpr uint32_t kTwoBytes = 0x1;
constexpr uint32_t kThreeBytes = 0x2;
constexpr uint32_t kMono = 0x4;
constexpr uint32_t kHybrid = 0x8;
constexpr uint32_t kFloat = 0x80;
constexpr uint32_t kDsd = 0x80000000u;
constexpr uint32_t rateIndex(uint32_t index) { return index << 23; }
constexpr uint32_t k44100 = rateIndex(9);
constexpr uint32_t k8000 = rateIndex(1);
constexpr uint32_t kCustomRate = rateIndex(15);
constexpr uint32_t shift(uint32_t bits) { return bits << 13; }

constexpr uint8_t kChannelInfo = 0x0D;
constexpr uint8_t kDsdBlock = 0x0E;
constexpr uint8_t kSampleRate = 0x27;
constexpr uint8_t kRiffHeader = 0x21;

MemoryRead readWavpack(const Bytes& file) { return readFromMemory("take.wv", file, wavpackGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    uint8_t coding;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    // 44100 samples and 5465 bytes in all: 43.7 kbit/s.
    {"Stereo16Bit", wavpackBlock(kTwoBytes | k44100, 44100, {}, 5421), 44100, 2, 16, 1000, 44, amdCodingPlain},
    {"Mono24BitAndAHalfSecond", wavpackBlock(kThreeBytes | kMono | k8000, 12000, {}, 2958), 8000, 1, 24, 1500, 16,
        amdCodingPlain},
    // 20 bits in three bytes: the shift says how many low bits stay zero.
    {"TwentyBitsByTheShift", wavpackBlock(kThreeBytes | shift(4) | k8000, 8000, {}, 958), 8000, 2, 20, 1000, 8,
        amdCodingPlain},
    {"Float", wavpackBlock(0x3 | kFloat | k8000, 8000, {}, 958), 8000, 2, 32, 1000, 8, amdCodingPlain},
    {"Hybrid", wavpackBlock(kTwoBytes | kHybrid | k8000, 8000, {}, 958), 8000, 2, 16, 1000, 8, amdCodingHybrid},
    // A rate of no index comes from its sub-block; channels beyond two from theirs, behind a
    // large sub-block that the walk steps over by its size.
    {"RateAndChannelsFromSubBlocks",
        wavpackBlock(kTwoBytes | kCustomRate, 37800,
            {wavpackSubBlock(kRiffHeader, Bytes(600, 0x11)), wavpackSubBlock(kChannelInfo, {6, 0x3F, 0}),
                wavpackSubBlock(kSampleRate, {0xA8, 0x93, 0x00})},
            2000),
        37800, 6, 16, 1000, 21, amdCodingPlain},
    {"UnknownLength", wavpackBlock(kTwoBytes | k44100, 0xFFFFFFFFu, {}, 100), 44100, 2, 16, 0, 0, amdCodingPlain},
    // DSD: rate 88200 shifted by 2 is 352800 bytes a second, 8 bits each; 17640 bytes are 50 ms.
    {"Dsd", wavpackBlock(kDsd | rateIndex(12), 17640, {wavpackSubBlock(kDsdBlock, {2, 0})}, 1000), 2822400, 2, 1, 50,
        166, amdCodingDsd},
};

class WavpackStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(WavpackStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readWavpack(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, amdChannelModeOfCount(row.channels));
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.durationSeconds, row.ms / 1000);
    EXPECT_EQ(got.record.bitRate, row.kbits);
    EXPECT_EQ(got.record.coding, row.coding);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Blocks, WavpackStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withBytes(Bytes bytes, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t value : values) bytes.at(at++) = value;
    return bytes;
}

struct RejectCase {
    std::string name;
    Bytes file;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const Bytes kPlain = wavpackBlock(kTwoBytes | k44100, 44100, {}, 100);

const RejectCase kRejectCases[] = {
    {"Empty", Bytes{}},
    {"NoSignature", withBytes(kPlain, 0, {'W'})},
    {"VersionTooOld", withBytes(kPlain, 8, {0x01, 0x04})},
    {"VersionTooNew", withBytes(kPlain, 8, {0x11, 0x04})},
    {"BlockLargerThanAnEncoderWrites", withBytes(kPlain, 4, {0x00, 0x00, 0x20, 0x00})},
    {"BlockShorterThanItsHeader", withBytes(kPlain, 4, {0x10, 0, 0, 0})},
    {"CustomRateWithoutItsSubBlock", wavpackBlock(kTwoBytes | kCustomRate, 100, {}, 100)},
    {"HeaderCut", Bytes(kPlain.begin(), kPlain.begin() + 31)},
};

class WavpackRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(WavpackRejects, AsNoWavpackFile) { EXPECT_FALSE(readWavpack(GetParam().file).read); }

INSTANTIATE_TEST_SUITE_P(Files, WavpackRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

TEST(WavpackFile, TheApeTagIsReadAndNoPartOfTheStream)
{
    const Bytes stream = wavpackBlock(kTwoBytes | k8000, 8000, {}, 958);
    const MemoryRead got =
        readWavpack(concat({stream, apeTag({apeItem("Title", "Café Noir"), apeItem("Track", "3/12")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(got.record.track, 3);
    EXPECT_EQ(got.record.trackCount, 12);
    EXPECT_EQ(got.record.bitRate, 8u);  // 1000 bytes in a second, without the tag's
}

// A sub-block that claims more than its block ends the walk: what came before it stands.
TEST(WavpackFile, ASubBlockPastItsBlockEndsTheWalk)
{
    Bytes file = wavpackBlock(kTwoBytes | kCustomRate, 37800,
        {wavpackSubBlock(kSampleRate, {0xA8, 0x93, 0x00}), wavpackSubBlock(kChannelInfo, {6, 0x3F, 0})}, 100);
    file.at(32 + 6 + 1) = 0xFF;  // the channel info's size in words
    const MemoryRead got = readWavpack(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, 37800u);
    EXPECT_EQ(got.record.channels, 2);
}

// The block's audio is stepped over: its sub-blocks and the tag behind half a megabyte of it
// take a few reads.
TEST(WavpackFile, TheAudioIsNotRead)
{
    const MemoryRead got = readWavpack(
        concat({wavpackBlock(kTwoBytes | k44100, 44100, {}, 1 << 19), apeTag({apeItem("Title", "Café Noir")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_LE(got.platformReads, 4);
}

// The walk ends at the audio: a sub-block behind it is not read, nor are the audio's bytes, and
// a small tag comes in the same read as its footer.
TEST(WavpackFile, TheWalkEndsAtTheAudio)
{
    const Bytes block = wavpackBlock(kTwoBytes | k44100, 44100,
        {wavpackSubBlock(0x0A, Bytes(300000, 0x5A)), wavpackSubBlock(kChannelInfo, {6, 0x3F, 0})}, 0);
    const MemoryRead got = readWavpack(concat({block, apeTag({apeItem("Title", "Café Noir")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.channels, 2);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(got.platformReads, 2);  // the first window, the tail
}

struct WavpackFixture {
    std::string name;
    const char* file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    uint8_t coding;
};
void PrintTo(const WavpackFixture& row, std::ostream* os) { *os << row.name; }

// The bit rates are the file's bytes, less the tag's, over the length.
const WavpackFixture kWavpackFixtures[] = {
    {"Tagged", "wavpack-22050-stereo-apev2.wv", 22050, 2, 16, 1000, 290, amdCodingPlain},
    {"Hybrid", "wavpack-hybrid-8000-mono.wv", 8000, 1, 16, 1000, 26, amdCodingHybrid},
    {"SixChannels", "wavpack-8000-6ch.wv", 8000, 6, 16, 1000, 425, amdCodingPlain},
    {"FloatAtARateOfItsOwn", "wavpack-37800-float.wv", 37800, 1, 32, 250, 530, amdCodingPlain},
    {"Dsd", "wavpack-dsd64.wv", 2822400, 2, 1, 50, 222, amdCodingDsd},
    {"Id3v1", "wavpack-8000-mono-id3v1.wv", 8000, 1, 16, 1000, 61, amdCodingPlain},
};

class WavpackFixtures : public ::testing::TestWithParam<WavpackFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(WavpackFixtures, Read)
{
    const WavpackFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(wavpackGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    EXPECT_EQ(record.coding, f.coding);
    amdReleaseAudioMetaData(&record);
}

TEST_P(WavpackFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), wavpackGetFileInfo); }
TEST_P(WavpackFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), wavpackGetFileInfo); }
TEST_P(WavpackFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), wavpackGetFileInfo); }
TEST_P(WavpackFixtures, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), wavpackGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, WavpackFixtures, ::testing::ValuesIn(kWavpackFixtures), caseName<WavpackFixture>);

TEST(WavpackFixtureTags, AsWavpackWroteThem)
{
    audioRecord record;
    ASSERT_TRUE(wavpackGetFileInfo(pathRef(fixturePath("wavpack-22050-stereo-apev2.wv")), &record));
    EXPECT_EQ(record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    EXPECT_EQ(textOf(record.album), "Night Tones");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
    amdReleaseAudioMetaData(&record);
}

// id3 writes only ID3v1, which a file without APEv2 falls back on.
TEST(WavpackFixtureTags, AnId3v1TagAsId3Wrote)
{
    audioRecord record;
    ASSERT_TRUE(wavpackGetFileInfo(pathRef(fixturePath("wavpack-8000-mono-id3v1.wv")), &record));
    EXPECT_EQ(record.tagKind, amdTagID3v1);
    EXPECT_EQ(textOf(record.title), "Night Walk");
    EXPECT_EQ(textOf(record.album), "Old Tapes");
    EXPECT_EQ(textOf(record.comment), "From tape");
    EXPECT_EQ(record.year, 1999);
    EXPECT_EQ(record.track, 7);
    amdReleaseAudioMetaData(&record);
}

}  // namespace

#include "metadata/ape/tak.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

MemoryRead readTak(const Bytes& file) { return readFromMemory("take.tak", file, takGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

// The headers take 23 bytes (27 with a last frame object of 14): each stream below is 1000 bytes
// a second of them, so 8 kbit/s, unless something that is no audio counts.
const StreamCase kStreamCases[] = {
    {"Stereo16Bit", takFile({.rate = 44100, .channels = 2, .bits = 16, .samples = 44100}, 977), 44100, 2, 16, 1000, 8},
    {"Mono24BitHighRate", takFile({.rate = 96000, .channels = 1, .bits = 24, .samples = 48000}, 477), 96000, 1, 24, 500,
        8},
    // Every field at its widest: 16 channels, 6000 + 2^18 - 1 Hz, a count past 32 bits.
    {"WidestFields", takFile({.rate = 268143, .channels = 16, .bits = 24, .samples = 0x4'0000'0000}, 100), 268143, 16,
        24, 64069803, 0},
    {"LowestRate", takFile({.rate = 6000, .channels = 2, .bits = 8, .samples = 6000}, 977), 6000, 2, 8, 1000, 8},
    // The last frame's end is the stream's: what lies behind it is no audio.
    {"LastFrameEndsTheStream", concat({takFile({.samples = 44100, .lastFrameEnd = 1000}, 1000), Bytes(4000, 0x11)}),
        44100, 2, 16, 1000, 8},
    // A last frame said to end past the file is taken as the file's end.
    {"LastFramePastTheEnd", takFile({.samples = 44100, .lastFrameEnd = 5000000}, 1000), 44100, 2, 16, 1000, 8},
};

class TakStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(TakStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readTak(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, amdChannelModeOfCount(row.channels));
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.bitRate, row.kbits);
    EXPECT_EQ(got.record.extras.codec, amdCodecTak);
    EXPECT_FALSE(got.record.shortOfHeaders);
}

INSTANTIATE_TEST_SUITE_P(Objects, TakStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

TEST(TakFile, RejectsWhatHoldsNoStreamInfo)
{
    const Bytes shortInfo = concat({ByteWriter().text("tBaK").get(), takObject(1, Bytes(6, 0)), takObject(0, {})});
    const Bytes endFirst = concat({ByteWriter().text("tBaK").get(), takObject(0, {}), takFile({}, 100)});
    Bytes noMagic = takFile({}, 100);
    noMagic[0] = 'T';
    for (const Bytes& file : {Bytes{}, ByteWriter().text("tBaK").get(), noMagic, shortInfo, endFirst})
        EXPECT_FALSE(readTak(file).read);
}

// An object that claims more than the file holds ends the walk: STREAMINFO before it stands, and
// the file is said to be short.
TEST(TakFile, AnObjectPastTheEndKeepsWhatCameBefore)
{
    const Bytes info = takFile({.rate = 48000, .samples = 48000}, 0);
    const Bytes head(info.begin(), info.end() - 4);  // without the end object
    const MemoryRead got = readTak(concat({head, ByteWriter().u8(5).u8(0xFF).u8(0xFF).u8(0x7F).fill(20, 0).get()}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, 48000u);
    EXPECT_TRUE(got.record.shortOfHeaders);
}

TEST(TakFile, TheApeTagIsReadAndNoPartOfTheStream)
{
    const MemoryRead got = readTak(concat({takFile({.samples = 44100}, 977),
        apeTag({apeItem("Title", "Café Noir"), apeItem("Artist", "Zoë Müller"), apeItem("Track", "3/12")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(textOf(got.record.artist), "Zoë Müller");
    EXPECT_EQ(got.record.track, 3);
    EXPECT_EQ(got.record.bitRate, 8u);
}

// The frames are never read: a long stream costs the first window and the tail.
TEST(TakFile, TheAudioIsNotRead)
{
    const MemoryRead got =
        readTak(concat({takFile({.samples = 44100 * 60}, 1 << 21), apeTag({apeItem("Title", "Café Noir")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_LE(got.platformReads, 2);
}

class TakFixture : public ::testing::Test {
protected:
    static constexpr const char* kFile = "tak-44100-stereo-apev2.tak";
    static Bytes bytes()
    {
        Bytes file = readWholeFile(fixturePath(kFile));
        EXPECT_FALSE(file.empty()) << kFile;
        return file;
    }
};

// 22050 samples; the last frame ends 3000 bytes into the stream, which is 3000 bytes long.
TEST_F(TakFixture, Read)
{
    audioRecord record;
    ASSERT_TRUE(takGetFileInfo(pathRef(fixturePath(kFile)), &record));
    EXPECT_EQ(record.sampleRate, 44100u);
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.bitsPerSample, 16);
    EXPECT_EQ(record.durationMs, 500u);
    EXPECT_EQ(record.bitRate, 48u);
    EXPECT_EQ(record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.album), "Night Tones");
    EXPECT_EQ(record.trackCount, 12);
    amdReleaseAudioMetaData(&record);
}

TEST_F(TakFixture, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), takGetFileInfo); }
TEST_F(TakFixture, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), takGetFileInfo); }
TEST_F(TakFixture, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), takGetFileInfo); }
TEST_F(TakFixture, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), takGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

}  // namespace

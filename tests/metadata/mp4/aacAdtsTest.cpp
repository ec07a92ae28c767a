#include "metadata/mp4/aacTags.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Raw ADTS streams

struct AdtsFields {
    uint32_t frequencyIndex = kIndex44100;
    uint32_t channels = 2;
    uint32_t length = 186;  // header included
    uint32_t rawBlocks = 1;
    uint32_t layer = 0;
};

// One frame: the 7-byte header without CRC, then the rest of its length as payload.
Bytes adtsFrame(const AdtsFields& f)
{
    return ByteWriter()
        .bytes(BitWriter()
                   .bits(0xFFF, 12)  // sync
                   .bits(0, 1)       // MPEG-4
                   .bits(f.layer, 2)
                   .bits(1, 1)  // no CRC
                   .bits(1, 2)  // AAC LC, less one
                   .bits(f.frequencyIndex, 4)
                   .bits(0, 1)
                   .bits(f.channels, 3)
                   .bits(0, 4)
                   .bits(f.length, 13)
                   .bits(0x7FF, 11)  // buffer fullness: variable
                   .bits(f.rawBlocks - 1, 2)
                   .get())
        .fill(f.length > 7 ? f.length - 7 : 0, 0x21);
}

Bytes adtsStream(size_t frames, const AdtsFields& f = {})
{
    const Bytes frame = adtsFrame(f);
    Bytes stream;
    stream.reserve(frame.size() * frames);
    for (size_t i = 0; i < frames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

MemoryRead readAac(const Bytes& file) { return readFromMemory("clip.aac", file, aacGetFileInfo); }

struct AdtsCase {
    std::string name;
    Bytes file;
    bool read;
    uint32_t seconds = 0;
    uint32_t kbps = 0;
    uint32_t samplingRate = 0;
    uint8_t channelMode = 0;
    uint16_t channels = 0;
    uint64_t milliseconds = 0;  // when every frame was counted
    const char* title = nullptr;
};

void PrintTo(const AdtsCase& row, std::ostream* os) { *os << row.name; }

std::vector<AdtsCase> adtsCases()
{
    // 87 frames of 1024 samples at 44100 Hz are 2.02 s; 186 bytes each are 64.1 kbit/s.
    const Bytes twoSeconds = adtsStream(87);
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Raw"))}, 100);
    const Bytes id3v1 = ByteWriter().text("TAG").fill(125);
    // 2 MiB of frames: the first MiB is counted, the rest scaled by its size; 352.8 kbit/s.
    const AdtsFields big{.length = 1024};
    const Bytes frame = adtsFrame({});
    const Bytes cutFrame(frame.begin(), frame.begin() + 50);
    return {
        {"TwoSecondsStereo", twoSeconds, true, 2, 64, 44100, kStereo, 2, 2020},
        {"BehindAnId3v2Tag", concat({tag, twoSeconds}), true, 2, 64, 44100, kStereo, 2, 2020, "Raw"},
        {"BeforeAnId3v1Tag", concat({twoSeconds, id3v1}), true, 2, 64, 44100, kStereo, 2, 2020},
        {"Mono22050", adtsStream(44, {.frequencyIndex = kIndex22050, .channels = 1, .length = 93}), true, 2, 16, 22050,
            kMono, 1, 2043},
        {"SevenPointOneCountsEightChannels", adtsStream(87, {.channels = 7}), true, 2, 64, 44100, kChannelModeUnknown,
            8, 2020},
        {"TwoRawBlocksAFrame", adtsStream(44, {.length = 372, .rawBlocks = 2}), true, 2, 64, 44100, kStereo, 2, 2043},
        {"OneFrameToTheEnd", adtsFrame({}), true, 0, 64, 44100, kStereo, 2, 23},
        {"LongStreamsAreScaledBeyondTheCountedPart", adtsStream(2048, big), true, 47, 353, 44100, kStereo, 2, 0},
        {"ACutLastFrameCountsWhatCameBefore", concat({twoSeconds, cutFrame}), true, 2, 64, 44100, kStereo, 2, 2020},
        {"AnUnconfirmedFirstFrame", concat({adtsFrame({}), ByteWriter().fill(500)}), false},
        {"ASecondFrameOfAnotherRate", concat({adtsFrame({}), adtsFrame({.frequencyIndex = kIndex22050})}), false},
        {"AReservedFrequencyIndex", adtsStream(4, {.frequencyIndex = 13}), false},
        {"TheEscapeFrequencyIndex", adtsStream(4, {.frequencyIndex = 15}), false},
        {"ALayerOtherThanZero", adtsStream(4, {.layer = 1}), false},
        {"AFrameShorterThanItsHeader", adtsStream(4, {.length = 6}), false},
        {"NotAtTheStart", concat({Bytes(1, 0), twoSeconds}), false},
        {"AnId3TagAndNothingBehind", tag, false, 0, 0, 0, 0, 0, 0, "Raw"},
    };
}

class AdtsStream : public ::testing::TestWithParam<AdtsCase> { };

TEST_P(AdtsStream, IsRead)
{
    const AdtsCase& c = GetParam();
    const MemoryRead file = readAac(c.file);
    EXPECT_EQ(file.read, c.read);
    EXPECT_EQ(textOf(file.record.title), c.title ? std::optional<std::string>(c.title) : std::nullopt);
    if (!c.read) return;
    EXPECT_EQ(file.record.durationSeconds, c.seconds);
    EXPECT_EQ(file.record.bitRate, c.kbps);
    EXPECT_EQ(file.record.sampleRate, c.samplingRate);
    EXPECT_EQ(file.record.channelMode, c.channelMode);
    EXPECT_EQ(file.record.channels, c.channels);
    EXPECT_EQ(file.record.durationMs, c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdtsStream, ::testing::ValuesIn(adtsCases()), caseName<AdtsCase>);

TEST(AdtsStreamReads, ALongStreamIsCountedOverItsFirstMebibyteOnly)
{
    const Bytes file = adtsStream(8192, {.length = 1024});  // 8 MiB
    const MemoryRead read = readAac(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.durationSeconds, 190u);  // 8192 × 1024 / 44100
    // The first window, 64 KiB windows over the rest of the first MiB and its last frame, and one
    // for an ID3v1 tag at the end.
    EXPECT_LE(read.platformReads, 19);
}

}  // namespace

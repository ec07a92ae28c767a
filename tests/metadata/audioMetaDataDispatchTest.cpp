#include "metadata/audioMetaData.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/faultInjection.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr uint8_t kStereo = 0;
constexpr uint8_t kJointStereo = 1;
constexpr uint8_t kMono = 3;

// One second of 16-bit sound at 8000 Hz: a plain AIFF file with its COMM chunk and no samples.
Bytes aiffFile(int16_t channels)
{
    const Bytes comm = iffChunk("COMM",
        ByteWriter()
            .be16(static_cast<uint16_t>(channels))
            .be32(8000)                                                             // sample frames
            .be16(16)                                                               // sample size
            .bytes({0x40, 0x0B, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));  // 8000 Hz
    return ByteWriter().text("FORM").be32(static_cast<uint32_t>(4 + comm.size())).text("AIFF").bytes(comm);
}

struct ChannelCase {
    std::string name;
    int16_t channels;
    uint8_t mode;
};

// A failing row shows its name rather than its bytes.
void PrintTo(const ChannelCase& row, std::ostream* os) { *os << row.name; }

class AiffStep : public ::testing::TestWithParam<ChannelCase> { };

TEST_P(AiffStep, CopiesTheSummaryIntoTheRecord)
{
    TempDir dir;
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(dir.writeRef("take.aif", aiffFile(GetParam().channels)), &record), 0);
    EXPECT_EQ(record.channelMode, GetParam().mode);
    EXPECT_EQ(record.durationSeconds, 1u);
    EXPECT_EQ(record.sampleRate, 8000u);
    EXPECT_EQ(record.bitRate, 0u);
    EXPECT_EQ(record.tagKind, 0u);
}

INSTANTIATE_TEST_SUITE_P(Channels, AiffStep,
    ::testing::Values(ChannelCase{"Mono", 1, kMono}, ChannelCase{"Stereo", 2, kStereo},
        ChannelCase{"SixChannelsAreUnknownNotStereo", 6, kChannelModeUnknown},
        ChannelCase{"NoChannelsAreUnknown", 0, kChannelModeUnknown}),
    caseName<ChannelCase>);

TEST(AiffStepFailure, AFileThatIsNoAiffGivesMinusOne)
{
    TempDir dir;
    audioRecord record;
    const Bytes wave = ByteWriter().text("RIFF").le32(4).text("WAVE");
    EXPECT_EQ(amdGetAudioMetaDataForFile(dir.writeRef("take.aif", wave), &record), -1);
}

TEST(DispatchWithoutAReader, AFileOfNoKnownTypeIsNotOpened)
{
    TempDir dir;
    const NMBStringRef path = dir.writeRef("notes.txt", aiffFile(2));
    const FaultyPlatform platform;
    audioRecord record;
    EXPECT_EQ(amdGetAudioMetaDataForFile(path, &record), -1);
    EXPECT_EQ(platform.opens(), 0);
    EXPECT_EQ(platform.reads(), 0);
    EXPECT_EQ(record.channelMode, 0u);
    EXPECT_EQ(record.sampleRate, 0u);
}

TEST(DispatchWithoutAReader, ANullRecordGivesMinusOne)
{
    TempDir dir;
    EXPECT_EQ(amdGetAudioMetaDataForFile(dir.writeRef("take.aif", aiffFile(2)), nullptr), -1);
}

TEST(DispatchOfMpegAudio, ANameWithoutFramesGivesMinusOneAndKeepsTheTagTexts)
{
    TempDir dir;
    const Bytes file = ByteWriter().bytes(id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Take One"))})).fill(2000, 0);
    audioRecord record;
    EXPECT_EQ(amdGetAudioMetaDataForFile(dir.writeRef("take.mp3", file), &record), -1);
    EXPECT_EQ(NMBStringCopyUTF8Text(record.title), "Take One");
    amdReleaseAudioMetaData(&record);
}

struct FixtureCase {
    std::string name;
    const char* file;
    uint32_t duration;
    uint32_t bitRate;
    std::optional<uint32_t> samplingRate;  // none where the format's reader leaves it
    std::optional<uint8_t> channelMode;
    const char* title;  // or null for an untagged file
};

// A failing row shows its name rather than its bytes.
void PrintTo(const FixtureCase& row, std::ostream* os) { *os << row.name; }

const FixtureCase kFixtures[] = {
    {"Mpeg", "cbr-128k-44100-stereo.mp3", 2, 128, 44100, kJointStereo, nullptr},
    {"Mpeg4", "moov-first.m4a", 2, 64, std::nullopt, std::nullopt, "Caf\u00E9 Noir"},
    {"Wave", "pcm-16bit-stereo.wav", 1, 0, 44100, kStereo, nullptr},
    {"Aiff", "aiff-with-id3-chunk.aiff", 1, 0, 22050, kStereo, "Caf\u00E9 Noir"},
    // Classed by their names alone, with no type codes.
    {"AiffCNamedAifc", "aifc-sowt.aifc", 1, 0, 22050, kStereo, nullptr},
    {"MpegLayer2NamedMp2", "layer2-48000.mp2", 2, 192, 48000, kStereo, nullptr},
    {"AdtsNamedAac", "adts-id3v2-22050-mono.aac", 1, 34, 22050, kMono, "Caf\u00E9 Noir"},
    {"WaveWithInfo", "pcm-16bit-list-info.wav", 1, 0, 22050, kStereo, "Caf\u00E9 Noir"},
};

class DispatchOfAFixture : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(DispatchOfAFixture, FillsTheRecord)
{
    const FixtureCase& c = GetParam();
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath(c.file)), &record), 0);
    EXPECT_EQ(record.durationSeconds, c.duration);
    EXPECT_EQ(record.bitRate, c.bitRate);
    if (c.samplingRate) {
        EXPECT_EQ(record.sampleRate, *c.samplingRate);
    }
    if (c.channelMode) {
        EXPECT_EQ(record.channelMode, *c.channelMode);
    }
    if (c.title == nullptr) {
        EXPECT_TRUE(record.title.isNull());
    } else {
        EXPECT_EQ(NMBStringCopyUTF8Text(record.title), c.title);
    }
    amdReleaseAudioMetaData(&record);
}

INSTANTIATE_TEST_SUITE_P(Formats, DispatchOfAFixture, ::testing::ValuesIn(kFixtures), caseName<FixtureCase>);

// A file under a name that stands for another type: the dispatch gives the type the reader
// found, so that every front end names it alike; a failed read keeps the type of the name.
struct RefinedTypeCase {
    std::string name;
    const char* fixture;  // or null for bytes no reader takes
    const char* fileName;
    int16_t classed;
    int16_t read;
};

void PrintTo(const RefinedTypeCase& row, std::ostream* os) { *os << row.name; }

const RefinedTypeCase kRefinedTypes[] = {
    {"OpusNamedOgg", "opus-8000-mono.opus", "song.ogg", amdFileTypeOggVorbis, amdFileTypeOpus},
    {"VorbisNamedOpus", "vorbis-8000-mono.ogg", "song.opus", amdFileTypeOpus, amdFileTypeOggVorbis},
    {"OggFlacNamedOgg", "ogg-flac-8000-mono.oga", "song.ogg", amdFileTypeOggVorbis, amdFileTypeOggFLAC},
    {"VorbisAsNamed", "vorbis-8000-mono.ogg", "song.ogg", amdFileTypeOggVorbis, amdFileTypeOggVorbis},
    {"MpegKeepsItsType", "cbr-128k-44100-stereo.mp3", "song.mp3", amdFileTypeMP3, amdFileTypeMP3},
    {"FailedReadKeepsTheName", nullptr, "song.opus", amdFileTypeOpus, amdFileTypeOpus},
};

class RefinedType : public ::testing::TestWithParam<RefinedTypeCase> { };

TEST_P(RefinedType, IsTheReadersType)
{
    const RefinedTypeCase& c = GetParam();
    TempDir dir;
    const Bytes bytes = c.fixture != nullptr ? readWholeFile(fixturePath(c.fixture)) : Bytes(64, 0x55);
    const NMBStringRef path = dir.writeRef(c.fileName, bytes);
    int16_t type = amdAudioFileType(path);
    ASSERT_EQ(type, c.classed);
    audioRecord record;
    EXPECT_EQ(amdGetAudioMetaDataForFileOfType(path, &type, &record), c.fixture != nullptr ? 0 : -1);
    EXPECT_EQ(type, c.read);
    amdReleaseAudioMetaData(&record);
}

INSTANTIATE_TEST_SUITE_P(Names, RefinedType, ::testing::ValuesIn(kRefinedTypes), caseName<RefinedTypeCase>);

}  // namespace

// The codec every reader of a container with codec codes names, on files that real writers
// made, and the code tables themselves.

#include "metadata/codecCodes.h"
#include "foundation/byteOrder.h"
#include "metadata/audioMetaData.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

std::string nameOf(uint8_t codec)
{
    const char* name = amdCodecName(codec);
    return name == nullptr ? "<none>" : name;
}

struct CodecCase {
    std::string file;
    std::string codec;
};

std::vector<CodecCase> fixtureCodecs()
{
    return {
        {"moov-after-mdat.m4a", "AAC LC"},
        {"moov-first.m4a", "AAC LC"},
        {"audiobook.m4b", "AAC LC"},  // the text track of its chapters is no sound track
        {"alac-96000-mono.m4a", "ALAC"},
        {"flac-8000-mono.m4a", "FLAC"},
        {"opus-48000-stereo.m4a", "Opus"},
        {"ac3-44100-mono.m4a", "AC-3"},
        {"eac3-48000-stereo.m4a", "E-AC-3"},
        // One object type indication for both layers: the first frame tells them apart.
        {"mp3-44100-mono.m4a", "MP3"},
        {"mp2-44100-mono.m4a", "MP2"},
        {"adts-22050-mono.aac", "AAC LC"},
        {"adts-id3v2-22050-mono.aac", "AAC LC"},
        {"pcm-16bit-stereo.wav", "PCM"},
        {"pcm-24bit-extensible.wav", "PCM"},
        {"float32-extensible-mono.wav", "PCM"},  // IEEE float behind the extensible tag
        {"float64-1000-mono.wav", "PCM"},
        {"adpcm-ms-mono.wav", "MS ADPCM"},
        {"ima-adpcm-11025-mono.wav", "IMA ADPCM"},
        {"alaw-8000-mono.wav", "A-law"},
        {"gsm-8000-mono.wav", "GSM 6.10"},
        {"mpeg-in-wave-8000-mono.wav", "MP3"},
        {"stereo-16bit.aiff", "PCM"},
        {"aifc-none-8000-mono.aifc", "PCM"},
        {"aifc-sowt.aifc", "PCM"},
        {"aifc-alaw-8000-mono.aifc", "A-law"},
        {"aifc-ulaw-8000-mono.aifc", "u-law"},
        {"aifc-ima4-8000-mono.aifc", "IMA ADPCM"},
        {"caf-alac-8000-mono.caf", "ALAC"},
        {"caf-pcm-8000-mono-info.caf", "PCM"},
        {"dsd64-stereo-id3.dsf", "DSD"},
        {"dsd64-stereo-diin.dff", "DSD"},
        {"dst-stereo.dff", "DST"},
    };
}

class FixtureCodec : public ::testing::TestWithParam<CodecCase> { };

TEST_P(FixtureCodec, IsNamed)
{
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath(GetParam().file)), &record), 0);
    EXPECT_EQ(nameOf(record.extras.codec), GetParam().codec);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureCodec, ::testing::ValuesIn(fixtureCodecs()), [](const ::testing::TestParamInfo<CodecCase>& row) {
        std::string name;
        for (const char c : row.param.file)
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
        return name;
    });

TEST(FormatCodes, NameOnlyWhatTheyStandFor)
{
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode("fl32"))), "PCM");
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode("aach"))), "HE-AAC");
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode("aacp"))), "HE-AAC v2");
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode(".mp3"))), "MP3");
    // 'mp4a' holds any MPEG-4 audio: only its descriptor names the codec.
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode("mp4a"))), "<none>");
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(fourCharCode("MAC3"))), "<none>");
    EXPECT_EQ(nameOf(amdCodecOfFormatCode(0)), "<none>");
}

TEST(WaveFormatTags, NameOnlyWhatTheyStandFor)
{
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0x0050)), "MP2");
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0x0161)), "WMA");
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0x2000)), "AC-3");
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0xF1AC)), "FLAC");
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0x0000)), "<none>");
    EXPECT_EQ(nameOf(amdCodecOfWaveFormatTag(0xFFFE)), "<none>");  // extensible names its own
}

TEST(CodecNames, EveryCodeUpToTheLastHasOneAndNoneBeyond)
{
    for (uint8_t code = amdCodecMP3; code <= amdCodecGsm; ++code) EXPECT_NE(amdCodecName(code), nullptr) << int{code};
    EXPECT_EQ(amdCodecName(amdCodecUnknown), nullptr);
    EXPECT_EQ(amdCodecName(amdCodecGsm + 1), nullptr);
}

}  // namespace

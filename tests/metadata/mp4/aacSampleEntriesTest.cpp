#include "metadata/mp4/aacTags.h"
#include "support/caseNames.h"
#include "support/mp4Builders.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"

#include <gtest/gtest.h>

#include <cstring>

#include <optional>
#include <string>
#include <vector>

namespace {

// --- Sample description of the first audio track

struct SoundCase {
    std::string name;
    std::string codec;
    Bytes file;
    uint32_t samplingRate;
    uint8_t channelMode;
    uint16_t channels;
    uint16_t bitsPerSample = 0;  // lossless and PCM entries only
};

// 'dac3': rate code, stream id and service mode, then the coding mode and the LFE flag.
Bytes dac3Box(uint32_t codingMode, uint32_t lfe)
{
    return atom("dac3",
        BitWriter()
            .bits(1, 2)  // 44100 Hz
            .bits(8, 5)  // stream id
            .bits(0, 3)  // service mode
            .bits(codingMode, 3)
            .bits(lfe, 1)
            .bits(8, 5)  // 64 kbit/s
            .bits(0, 5)
            .get());
}

// 'dec3' with one independent substream, and dependent ones behind it when asked, adding the
// channel locations of chan_loc (first bit the Lc/Rc pair, last LFE2).
Bytes dec3Box(uint32_t codingMode, uint32_t lfe, uint32_t dependent = 0, uint32_t locations = 0x100,
    uint32_t furtherIndependent = 0)
{
    BitWriter bits;
    bits.bits(96, 13)                 // kbit/s
        .bits(furtherIndependent, 3)  // independent substreams, less one
        .bits(0, 2)                   // 48000 Hz
        .bits(16, 5)                  // stream id
        .bits(0, 1)
        .bits(0, 1)  // main service
        .bits(0, 3)  // service mode
        .bits(codingMode, 3)
        .bits(lfe, 1)
        .bits(0, 3)
        .bits(dependent, 4);
    if (dependent == 0) return atom("dec3", bits.bits(0, 1).get());
    return atom("dec3", bits.bits(locations, 9).get());  // where the dependent channels lie
}

std::vector<SoundCase> soundCases()
{
    const auto mp4a = [](EntryFields fields, const Bytes& config) {
        return fileWithTracks({track("soun", sampleEntry("mp4a", fields, esds(config)))});
    };
    const Bytes stereo44100 = audioSpecificConfig(kAACLowComplexity, kIndex44100, 2);
    // A mono core with SBR signalled behind it, then the signal of parametric stereo with its flag.
    const auto parametricStereoConfig = [](uint32_t present) {
        return BitWriter()
            .bits(kAACLowComplexity, 5)
            .bits(kIndex22050, 4)
            .bits(1, 4)
            .bits(0, 3)  // frame length, core coder, extension flags
            .bits(0x2B7, 11)
            .bits(5, 5)
            .bits(1, 1)
            .bits(kIndex44100, 4)
            .bits(0x548, 11)
            .bits(present, 1)
            .get();
    };
    const Bytes mono22050 = audioSpecificConfig(kAACLowComplexity, kIndex22050, 1);
    const EntryFields entry22050{.channels = 2, .sampleRate = 22050u << 16};
    const Bytes overlongStream = atom("esds",
        ByteWriter()
            .be32(0)   // version, flags
            .u8(0x03)  // ES_Descriptor
            .u8(0x7F)  // its length, more than the atom holds
            .be16(1)   // ES_ID
            .u8(0)     // flags
            .bytes(descriptor(0x04, ByteWriter().fill(13).bytes(descriptor(0x05, mono22050)))));
    return {
        {"Stereo", "AAC LC", mp4a({}, stereo44100), 44100, kStereo, 2},
        {"MonoByTheConfigurationThoughTheEntrySaysTwo", "AAC LC", mp4a(entry22050, mono22050), 22050, kMono, 1},
        {"FivePointOneIsNeitherMonoNorStereo", "AAC LC", mp4a({.channels = 6}, audioSpecificConfig(2, kIndex44100, 6)),
            44100, kChannelModeUnknown, 6},
        {"ConfigurationZeroLeavesItToTheEntry", "AAC LC", mp4a({.channels = 1}, audioSpecificConfig(2, kIndex44100, 0)),
            44100, kMono, 1},
        {"NoDescriptorLeavesItToTheEntry", "<none>",
            fileWithTracks({track("soun", sampleEntry("mp4a", {.channels = 1}))}), 44100, kMono, 1},
        {"DescriptorLengthsInFourBytes", "AAC LC",
            fileWithTracks({track("soun", sampleEntry("mp4a", entry22050, esds(mono22050, 4)))}), 22050, kMono, 1},
        {"StreamFlagsWithTheirFields", "AAC LC",
            fileWithTracks({track("soun",
                sampleEntry("mp4a", entry22050,
                    esds(mono22050, 1, 0x80 | 0x40 | 0x20,
                        ByteWriter()
                            .be16(7)  // depends on ES_ID
                            .u8(3)    // URL length
                            .text("a:b")
                            .be16(9))))}),  // OCR ES_ID
            22050, kMono, 1},
        {"ObjectTypeEscape", "<none>", mp4a({}, audioSpecificConfig(42, kIndex44100, 1)), 44100, kMono, 1},
        {"FrequencyEscapeFillsAnEmptyRate", "AAC LC",
            mp4a({.sampleRate = 0}, audioSpecificConfig(2, kExplicitFrequency, 1, 37800)), 37800, kMono, 1},
        {"FrequencyIndexFillsAnEmptyRate", "AAC LC", mp4a({.sampleRate = 0}, mono22050), 22050, kMono, 1},
        {"TheEntrysRateWinsOverTheConfiguration", "AAC LC", mp4a({.sampleRate = 48000u << 16}, mono22050), 48000, kMono,
            1},
        {"ADescriptorClaimingMoreThanTheAtomIsNotRead", "<none>",
            fileWithTracks({track("soun", sampleEntry("mp4a", {.channels = 2}, overlongStream))}), 44100, kStereo, 2},
        {"QuickTimeVersion1Entry", "AAC LC", mp4a({.version = 1}, mono22050), 44100, kMono, 1},
        // As ffmpeg's mov muxer writes it: the descriptor inside 'wave', behind 'frma' and an empty 'mp4a'.
        {"QuickTimeVersion1EntryWithItsDescriptorInWave", "HE-AAC",
            fileWithTracks({track("soun",
                sampleEntry("mp4a", {.channels = 2, .sampleRate = 22050u << 16, .version = 1},
                    atom("wave",
                        {atom("frma", ByteWriter().text("mp4a")), atom("mp4a", Bytes(4)),
                            esds(sbrConfig(5, kIndex22050, 1, kIndex44100))})))}),
            44100, kMono, 1},
        {"AVersion2EntryTooShortForItsFieldsIsNotRead", "<none>", mp4a({.version = 2}, mono22050), 0,
            kChannelModeUnknown, 0},
        {"AnEntryLayoutOfItsOwnIsNotRead", "<none>", mp4a({.version = 3}, mono22050), 0, kChannelModeUnknown, 0},
        // HE-AAC: the output rate is twice the core's, however the configuration says so.
        {"HeAacByObjectType5", "HE-AAC", mp4a(entry22050, sbrConfig(5, kIndex22050, 2, kIndex44100)), 44100, kStereo,
            2},
        // HE-AAC v2: parametric stereo plays the mono core as two channels.
        {"HeAacV2ByObjectType29", "HE-AAC v2", mp4a(entry22050, sbrConfig(29, kIndex22050, 1, kIndex44100)), 44100,
            kStereo, 2},
        {"HeAacV2SignalledBehindTheSbrSignal", "HE-AAC v2", mp4a(entry22050, parametricStereoConfig(1)), 44100, kStereo,
            2},
        {"AnUnsetParametricStereoFlagStaysMono", "HE-AAC", mp4a(entry22050, parametricStereoConfig(0)), 44100, kMono,
            1},
        {"HeAacMonoWithoutParametricStereo", "HE-AAC", mp4a(entry22050, explicitSbrConfig(kIndex22050, 1, kIndex44100)),
            44100, kMono, 1},
        {"HeAacSignalledBehindTheCoreConfiguration", "HE-AAC",
            mp4a(entry22050, explicitSbrConfig(kIndex22050, 2, kIndex44100)), 44100, kStereo, 2},
        {"HeAacWithoutAnOutputIndexDoublesTheCore", "HE-AAC", mp4a(entry22050, explicitSbrConfig(kIndex22050, 2, 13)),
            44100, kStereo, 2},
        {"AnUnsetSbrFlagLeavesTheCoreRate", "AAC LC",
            mp4a(entry22050,
                BitWriter()
                    .bits(2, 5)
                    .bits(kIndex22050, 4)
                    .bits(2, 4)
                    .bits(0, 3)
                    .bits(0x2B7, 11)
                    .bits(5, 5)
                    .bits(0, 1)
                    .get()),
            22050, kStereo, 2},
        {"AppleLosslessMono", "ALAC", fileWithTracks({track("soun", sampleEntry("alac", {.channels = 1}))}), 44100,
            kMono, 1},
        // Above 65535 Hz the entry's 16.16 field holds 0; the 'alac' box holds the rate.
        {"AppleLossless96k", "ALAC",
            fileWithTracks(
                {track("soun", sampleEntry("alac", {.channels = 2, .sampleRate = 0}, alacBox(96000, 1, 24)))}),
            96000, kMono, 1, 24},
        {"FlacFromItsStreamInfo", "FLAC",
            fileWithTracks(
                {track("soun", sampleEntry("fLaC", {.channels = 2, .sampleRate = 0}, dfLaBox(96000, 6, 24)))}),
            96000, kChannelModeUnknown, 6, 24},
        {"OpusFromItsHeader", "Opus",
            fileWithTracks(
                {track("soun", sampleEntry("Opus", {.channels = 2, .sampleRate = 48000u << 16}, dOpsBox(1)))}),
            48000, kMono, 1},
        {"LinearPcmVersion2", "PCM", fileWithTracks({track("soun", version2Entry("lpcm", 192000.0, 1, 24))}), 192000,
            kMono, 1, 24},
        {"SowtByItsEntry", "PCM",
            fileWithTracks(
                {track("soun", sampleEntry("sowt", {.channels = 1, .sampleRate = 22050u << 16, .sampleSize = 24}))}),
            22050, kMono, 1, 24},
        {"AppleLosslessStereo", "ALAC",
            fileWithTracks({track("soun", sampleEntry("alac", {.channels = 2, .sampleRate = 48000u << 16}))}), 48000,
            kStereo, 2},
        {"ATrackOfAnotherHandlerIsSkipped", "ALAC",
            fileWithTracks(
                {track("text", sampleEntry("mp4a", {.channels = 1})), track("soun", sampleEntry("alac", {}))}),
            44100, kStereo, 2},
        {"Ac3ByItsEntry", "AC-3", fileWithTracks({track("soun", sampleEntry("ac-3", {.sampleRate = 48000u << 16}))}),
            48000, kStereo, 2},
        {"EnhancedAc3ByItsEntry", "E-AC-3", fileWithTracks({track("soun", sampleEntry("ec-3", {.channels = 1}))}),
            44100, kMono, 1},
        {"Ac3MonoByItsConfigurationThoughTheEntrySaysTwo", "AC-3",
            fileWithTracks({track("soun", sampleEntry("ac-3", {}, dac3Box(1, 0)))}), 44100, kMono, 1},
        {"Ac3CountsItsLfeChannel", "AC-3", fileWithTracks({track("soun", sampleEntry("ac-3", {}, dac3Box(2, 1)))}),
            44100, kChannelModeUnknown, 3},
        {"Ac3DualMonoIsTwoChannels", "AC-3",
            fileWithTracks({track("soun", sampleEntry("ac-3", {.channels = 1}, dac3Box(0, 0)))}), 44100, kStereo, 2},
        {"AShortDac3LeavesItToTheEntry", "AC-3",
            fileWithTracks({track("soun", sampleEntry("ac-3", {.channels = 1}, atom("dac3", Bytes{0x50})))}), 44100,
            kMono, 1},
        {"EnhancedAc3MonoByItsSubstream", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(1, 0)))}), 44100, kMono, 1},
        // Dependent substreams add the channels of their locations.
        {"EnhancedAc3StereoAndACentrePair", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(2, 0, 1)))}), 44100, kChannelModeUnknown, 4},
        {"EnhancedAc3SevenPointOne", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(7, 1, 1, 0x080)))}), 44100,
            kChannelModeUnknown, 8},
        {"EnhancedAc3SurroundCentre", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(7, 1, 1, 0x040)))}), 44100,
            kChannelModeUnknown, 7},
        {"EnhancedAc3SecondLfe", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(7, 1, 1, 0x001)))}), 44100,
            kChannelModeUnknown, 7},
        {"EnhancedAc3WideAndHighPairs", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(7, 1, 2, 0x00C)))}), 44100,
            kChannelModeUnknown, 10},
        {"EnhancedAc3DependentWithoutLocationsReplaces", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(7, 1, 1, 0)))}), 44100, kChannelModeUnknown,
            6},
        {"EnhancedAc3OfTwoProgramsIsNotCounted", "E-AC-3",
            fileWithTracks({track("soun", sampleEntry("ec-3", {}, dec3Box(2, 0, 0, 0, 1)))}), 44100,
            kChannelModeUnknown, 0},
        {"NoTrack", "<none>", fileWithTracks({}), 0, kChannelModeUnknown, 0},
        {"NoSoundTrack", "<none>", fileWithTracks({track("vide", sampleEntry("mp4a", {}))}), 0, kChannelModeUnknown, 0},
    };
}

class SampleDescription : public ::testing::TestWithParam<SoundCase> { };

TEST_P(SampleDescription, GivesCodecRateAndChannels)
{
    const SoundCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.sampleRate, c.samplingRate);
    EXPECT_EQ(file.record.channelMode, c.channelMode);
    EXPECT_EQ(file.record.channels, c.channels);
    EXPECT_EQ(file.record.bitsPerSample, c.bitsPerSample);
    const char* codec = amdCodecName(file.record.extras.codec);
    EXPECT_EQ(codec == nullptr ? "<none>" : codec, c.codec);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleDescription, ::testing::ValuesIn(soundCases()), caseName<SoundCase>);

// Every codec box's read, cut at each length and with each platform read failing in turn.
class SampleDescriptionSweep : public ::testing::TestWithParam<SoundCase> { };

TEST_P(SampleDescriptionSweep, ReadsCleanly)
{
    expectCleanReadsOfEveryTruncation(GetParam().file, aacGetFileInfo);
    expectCleanReadsWhenTheNthReadFails(GetParam().file, aacGetFileInfo);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleDescriptionSweep, ::testing::ValuesIn(soundCases()), caseName<SoundCase>);

TEST(ChannelMode, IsUnknownEvenWhenTheReadFails)
{
    const MemoryRead file = readM4A(concat({ftyp(), atom("moov", Bytes{})}));
    EXPECT_FALSE(file.read);
    EXPECT_EQ(file.record.channelMode, kChannelModeUnknown);
}

}  // namespace

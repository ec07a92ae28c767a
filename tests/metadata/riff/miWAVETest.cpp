#include "metadata/riff/miWAVE.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kPCM = 1;
constexpr uint16_t kIEEEFloat = 3;
constexpr uint16_t kALaw = 6;
constexpr uint16_t kMSADPCM = 2;
constexpr uint16_t kIMAADPCM = 0x11;
constexpr uint16_t kMpegLayer3 = 0x55;
constexpr uint16_t kExtensible = 0xFFFE;

constexpr uint8_t kStereo = 0;
constexpr uint8_t kMono = 3;

struct FormatFields {
    uint16_t tag = kPCM;
    uint16_t channels = 2;
    uint32_t sampleRateField = 44100;
    uint32_t byteRate = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

// The 16 body bytes that every "fmt " chunk starts with.
Bytes formatBody(const FormatFields& f)
{
    return ByteWriter()
        .le16(f.tag)
        .le16(f.channels)
        .le32(f.sampleRateField)
        .le32(f.byteRate)
        .le16(f.blockAlign)
        .le16(f.bitsPerSample);
}

// WAVE_FORMAT_EXTENSIBLE: the tag 0xFFFE, then the extension whose GUID names the real format.
Bytes extensibleBody(FormatFields f, uint16_t subFormat)
{
    f.tag = kExtensible;
    return ByteWriter()
        .bytes(formatBody(f))
        .le16(22)               // extension size
        .le16(f.bitsPerSample)  // valid bits
        .le32(0x3)              // channel mask
        .le16(subFormat)        // GUID: the format tag, then 0000-0010-8000-00AA00389B71
        .le16(0x0000)
        .le16(0x0000)
        .le16(0x0010)
        .bytes({0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
}

Bytes withoutTheLast(size_t count, Bytes bytes)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

Bytes fmtChunk(const FormatFields& f) { return riffChunk("fmt ", formatBody(f)); }
Bytes factChunk(uint32_t sampleCount) { return riffChunk("fact", ByteWriter().le32(sampleCount)); }
Bytes dataChunk(size_t size) { return riffChunk("data", Bytes(size, 0)); }

// RIFF and WAVE around the chunks, with the RIFF size the file's size less 8.
Bytes waveFile(std::initializer_list<Bytes> chunks)
{
    const Bytes body = concat(chunks);
    return ByteWriter().text("RIFF").le32(static_cast<uint32_t>(4 + body.size())).text("WAVE").bytes(body);
}

Bytes withRiffSize(Bytes file, uint32_t riffSize)
{
    const Bytes size = ByteWriter().le32(riffSize);
    std::copy(size.begin(), size.end(), file.begin() + 4);
    return file;
}

MemoryRead readWave(const Bytes& file) { return readFromMemory("take.wav", file, waveGetFileInfo); }

struct WaveCase {
    std::string name;
    Bytes file;
    bool read;
    uint32_t duration = 0;
    uint32_t sampleRate = 0;
    uint8_t channelMode = 0;
};

// A failing row shows its name rather than its bytes.
void PrintTo(const WaveCase& row, std::ostream* os) { *os << row.name; }

std::vector<WaveCase> waveCases()
{
    const FormatFields stereo16;
    const FormatFields stereo24{.sampleRateField = 48000, .byteRate = 288000, .blockAlign = 6, .bitsPerSample = 24};
    const FormatFields mono8{
        .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    const FormatFields aLaw{
        .tag = kALaw, .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    const Bytes list5 = ByteWriter().text("INFO").u8('x');
    return {
        {"Pcm16BitStereo10Seconds", waveFile({fmtChunk(stereo16), dataChunk(1764000)}), true, 10, 44100, kStereo},
        {"Pcm24BitStereo", waveFile({fmtChunk(stereo24), dataChunk(288000)}), true, 1, 48000, kStereo},
        {"Pcm8BitMono", waveFile({fmtChunk(mono8), dataChunk(16000)}), true, 2, 8000, kMono},
        // The byte rate disagrees with rate × block align (22050 × 2): the field is damaged, the
        // rate field stands and the samples' own rate gives the length.
        {"RateIsTheSampleRateFieldNotTheByteRates",
            waveFile({fmtChunk({.channels = 1, .sampleRateField = 22050, .byteRate = 88200, .blockAlign = 2}),
                dataChunk(88200)}),
            true, 2, 22050, kMono},
        // 12 bits in 2-byte slots, the byte rate counted as 1.5 bytes a sample: 132300 bytes are
        // 66150 samples, 1.5 s.
        {"Pcm12BitInTwoByteSlots",
            waveFile({fmtChunk({.channels = 1, .byteRate = 66150, .blockAlign = 2, .bitsPerSample = 12}),
                dataChunk(132300)}),
            true, 1, 44100, kMono},
        {"SixChannelsAreNotStereo",
            waveFile({fmtChunk({.channels = 6, .sampleRateField = 8000, .byteRate = 96000, .blockAlign = 12}),
                dataChunk(96000)}),
            true, 1, 8000, kChannelModeUnknown},
        // The "data" chunk measures the samples; the RIFF size also counts tags and other chunks.
        {"PcmDurationFromTheDataChunk",
            waveFile({fmtChunk(mono8), dataChunk(15200), riffChunk("JUNK", Bytes(4000, 0))}), true, 1, 8000, kMono},
        {"PcmDataBehindOtherChunks",
            waveFile({fmtChunk(mono8), riffChunk("LIST", ByteWriter().text("INFO").fill(9000)), dataChunk(8000)}), true,
            1, 8000, kMono},
        {"OnlyTheFirstDataChunkBehindFmtCounts", waveFile({fmtChunk(mono8), dataChunk(16000), dataChunk(100)}), true, 2,
            8000, kMono},
        {"DataBeforeFmtLeavesTheRiffSize",
            waveFile({dataChunk(100), fmtChunk(mono8), riffChunk("JUNK", Bytes(16000, 0))}), true, 2, 8000, kMono},
        {"Float64HasARate",
            waveFile({fmtChunk({.tag = kIEEEFloat,
                          .channels = 1,
                          .sampleRateField = 8000,
                          .byteRate = 64000,
                          .blockAlign = 8,
                          .bitsPerSample = 64}),
                dataChunk(64000)}),
            true, 1, 8000, kMono},
        {"PcmWithoutDataTakesItsDurationFromTheRiffSize",
            waveFile({fmtChunk(mono8), riffChunk("JUNK", Bytes(16000, 0))}), true, 2, 8000, kMono},
        {"PcmDurationPastSixteenBits",
            waveFile(
                {fmtChunk({.channels = 1, .sampleRateField = 1, .byteRate = 1, .blockAlign = 1, .bitsPerSample = 8}),
                    dataChunk(69964)}),
            true, 69964, 1, kMono},

        // Odd bodies and the pad byte behind them.
        {"PadByteAfterAnOddBodyIsSteppedOver", waveFile({riffChunk("LIST", list5), fmtChunk(mono8), dataChunk(8000)}),
            true, 1, 8000, kMono},
        {"MissingPadByteIsToleratedWhenOnlyTheUnpaddedPositionHoldsAChunk",
            waveFile({riffChunk("LIST", list5, false), fmtChunk(mono8), dataChunk(8000)}), true, 1, 8000, kMono},
        {"PrintablePadByteStillCountsAsPad",
            waveFile({ByteWriter().bytes(riffChunk("LIST", list5, false)).text("x"), fmtChunk(mono8), dataChunk(8000)}),
            true, 1, 8000, kMono},
        {"EmptyChunkAdvancesByItsHeader",
            waveFile({riffChunk("JUNK", {}), riffChunk("JUNK", {}), fmtChunk(mono8), dataChunk(8000)}), true, 1, 8000,
            kMono},
        {"OnlyEmptyChunksEndTheWalk", waveFile({riffChunk("JUNK", {}), riffChunk("JUNK", {}), riffChunk("JUNK", {})}),
            false},

        // Formats that need a "fact" chunk.
        {"ALawTakesItsDurationFromFact", waveFile({fmtChunk(aLaw), factChunk(16000), dataChunk(16000)}), true, 2, 8000,
            kMono},
        {"AdpcmRateComesFromTheByteRate",
            waveFile({fmtChunk({.tag = kMSADPCM,
                          .channels = 1,
                          .sampleRateField = 22050,
                          .byteRate = 11025,
                          .blockAlign = 512,
                          .bitsPerSample = 4}),
                factChunk(66150), dataChunk(33075)}),
            true, 3, 22050, kMono},
        {"FactBeforeFmtIsNotEnough", waveFile({factChunk(16000), fmtChunk(aLaw), dataChunk(16000)}), false},
        {"CompressedWithoutFactIsNotEnough", waveFile({fmtChunk(aLaw), dataChunk(16000)}), false},
        {"ZeroBitsPerSampleStillHasTheRateOfItsField",
            waveFile(
                {fmtChunk({.tag = kMSADPCM, .channels = 1, .byteRate = 11025, .blockAlign = 512, .bitsPerSample = 0}),
                    factChunk(66150), dataChunk(100)}),
            true, 1, 44100, kMono},
        // A writer's byte rate for ADPCM is often a default, not the stream's: 16000 read as 4 bits
        // a sample would be 32000 Hz, and 5 s of samples would last 6 s by it.
        {"ImaAdpcmRateIsTheSampleRateFieldNotTheByteRate",
            waveFile({fmtChunk({.tag = kIMAADPCM,
                          .channels = 1,
                          .sampleRateField = 44100,
                          .byteRate = 16000,
                          .blockAlign = 1024,
                          .bitsPerSample = 4}),
                factChunk(220500), dataChunk(110592)}),
            true, 5, 44100, kMono},
        {"MpegInWaveTakesItsRateFromItsField",
            waveFile({fmtChunk({.tag = kMpegLayer3,
                          .channels = 2,
                          .sampleRateField = 22050,
                          .byteRate = 4000,
                          .blockAlign = 1,
                          .bitsPerSample = 0}),
                factChunk(66150), dataChunk(12000)}),
            true, 3, 22050, kStereo},
        {"ZeroRateFieldGivesNoDuration",
            waveFile(
                {fmtChunk({.tag = kALaw, .channels = 1, .sampleRateField = 0, .byteRate = 8000, .bitsPerSample = 8}),
                    factChunk(8000), dataChunk(8000)}),
            true, 0, 0, kMono},
        {"FactDurationPastSixteenBits",
            waveFile({fmtChunk({.tag = kALaw,
                          .channels = 1,
                          .sampleRateField = 1,
                          .byteRate = 1,
                          .blockAlign = 1,
                          .bitsPerSample = 8}),
                factChunk(100000), dataChunk(10)}),
            true, 100000, 1, kMono},
        {"FactAfterTheDataIsFound",
            waveFile({fmtChunk(aLaw), dataChunk(16000), riffChunk("JUNK", Bytes(10, 0)), factChunk(16000)}), true, 2,
            8000, kMono},

        // Extensible "fmt " chunks take the format from their GUID.
        {"ExtensiblePcm", waveFile({riffChunk("fmt ", extensibleBody(stereo24, kPCM)), dataChunk(288000)}), true, 1,
            48000, kStereo},
        {"ExtensibleFloatNeedsNoFact",
            waveFile({riffChunk("fmt ",
                          extensibleBody({.channels = 1,
                                             .sampleRateField = 8000,
                                             .byteRate = 32000,
                                             .blockAlign = 4,
                                             .bitsPerSample = 32},
                              kIEEEFloat)),
                dataChunk(32000)}),
            true, 1, 8000, kMono},
        {"ExtensibleALawTakesItsDurationFromFact",
            waveFile({riffChunk("fmt ", extensibleBody(aLaw, kALaw)), factChunk(24000), dataChunk(24000)}), true, 3,
            8000, kMono},
        {"ExtensibleALawWithoutFactIsNotEnough",
            waveFile({riffChunk("fmt ", extensibleBody(aLaw, kALaw)), dataChunk(24000)}), false},
        // Too short for its GUID: a format of its own, which needs a "fact" chunk.
        {"ExtensibleTooShortForItsGuidWithoutFact",
            waveFile({riffChunk("fmt ", ByteWriter().bytes(formatBody({.tag = kExtensible})).le16(22).le16(16).le32(3)),
                dataChunk(1000)}),
            false},
        {"ExtensibleTooShortForItsGuidIsReadByItsFact",
            waveFile({riffChunk("fmt ", ByteWriter().bytes(formatBody({.tag = kExtensible})).le16(22).le16(16).le32(3)),
                factChunk(88200), dataChunk(1000)}),
            true, 2, 44100, kStereo},
        {"ExtensibleCutShortInItsGuid",
            waveFile({riffChunk("fmt ", withoutTheLast(2, extensibleBody(stereo24, kPCM))), dataChunk(288000)}), false},
        {"PlainFloatNeedsNoFact",
            waveFile({fmtChunk({.tag = kIEEEFloat,
                          .channels = 1,
                          .sampleRateField = 8000,
                          .byteRate = 32000,
                          .blockAlign = 4,
                          .bitsPerSample = 32}),
                dataChunk(64000)}),
            true, 2, 8000, kMono},

        // Not WAV, or broken.
        {"MpegAudioNamedWav",
            ByteWriter().bytes({0xFF, 0xFB, 0x90, 0x64}).fill(413).bytes({0xFF, 0xFB, 0x90, 0x64}).fill(413), false},
        {"RiffOfAnotherForm", ByteWriter().text("RIFF").le32(4 + 24).text("AVI ").bytes(fmtChunk(stereo16)), false},
        {"TooShortForTheHeader", ByteWriter().text("RIFF").le32(4), false},
        {"NoFmtAtAll", waveFile({dataChunk(1000)}), false},
        {"ChunkSizePastTheEnd",
            waveFile({ByteWriter().text("LIST").le32(1000).fill(10), fmtChunk(stereo16), dataChunk(100)}), false},
        // A cut recording: its sizes claim more than the file holds; what it holds is read.
        {"CutFmtChunkStillDecidesPcm", waveFile({ByteWriter().text("fmt ").le32(1000).bytes(formatBody(stereo16))}),
            true, 0, 44100, kStereo},
        {"CutRecordingLastsAsLongAsWhatItHolds", withRiffSize(waveFile({fmtChunk(mono8), dataChunk(16000)}), 80036),
            true, 2, 8000, kMono},
        {"CutCompressedRecordingEndsAtItsCutDataChunk",
            waveFile({fmtChunk(aLaw), ByteWriter().text("data").le32(16000).fill(100)}), false},
        {"FmtCutShort", waveFile({ByteWriter().text("fmt ").le32(10).fill(10)}), false},
    };
}

class WaveBytes : public ::testing::TestWithParam<WaveCase> { };

TEST_P(WaveBytes, Read)
{
    const WaveCase& c = GetParam();
    const MemoryRead got = readWave(c.file);
    ASSERT_EQ(got.read, c.read);
    if (!c.read) return;
    EXPECT_EQ(got.record.durationSeconds, c.duration);
    EXPECT_EQ(got.record.sampleRate, c.sampleRate);
    EXPECT_EQ(got.record.channelMode, c.channelMode);
    EXPECT_EQ(got.record.bitRate, 0u);
    EXPECT_EQ(got.record.tagKind, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveBytes, ::testing::ValuesIn(waveCases()), caseName<WaveCase>);

// A recording still being written, or cut: its "data" chunk promises more than the file holds.
TEST(WaveBytes, ADataChunkLongerThanTheFileIsShortOfItsHeaders)
{
    const FormatFields mono8{
        .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    const struct {
        const char* name;
        Bytes file;
        bool expected;
    } cases[] = {
        {"whole", waveFile({fmtChunk(mono8), dataChunk(16000)}), false},
        {"cut in its data", withoutTheLast(6000, waveFile({fmtChunk(mono8), dataChunk(16000)})), true},
        {"a RIFF size too large alone", withRiffSize(waveFile({fmtChunk(mono8), dataChunk(16000)}), 80036), false},
    };
    for (const auto& c : cases) {
        const MemoryRead got = readWave(c.file);
        ASSERT_TRUE(got.read) << c.name;
        EXPECT_EQ(got.record.shortOfHeaders, c.expected) << c.name;
    }
}

// The exact length, the sample size and the channel count, beside the whole seconds.
struct WaveNumbersCase {
    std::string name;
    Bytes file;
    uint64_t milliseconds;
    uint16_t bitsPerSample;  // 0 for compressed formats
    uint16_t channels;
};

void PrintTo(const WaveNumbersCase& row, std::ostream* os) { *os << row.name; }

std::vector<WaveNumbersCase> waveNumbersCases()
{
    const FormatFields stereo16;
    const FormatFields stereo24{.sampleRateField = 48000, .byteRate = 288000, .blockAlign = 6, .bitsPerSample = 24};
    const FormatFields float32{.tag = kIEEEFloat, .byteRate = 352800, .blockAlign = 8, .bitsPerSample = 32};
    const FormatFields six16{.channels = 6, .byteRate = 529200, .blockAlign = 12};
    const FormatFields aLaw{
        .tag = kALaw, .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    return {
        // 10.025 s: the seconds say 10.
        {"Pcm16BitStereo", waveFile({fmtChunk(stereo16), dataChunk(1764000 + 4410)}), 10025, 16, 2},
        {"Pcm24BitExtensible", waveFile({riffChunk("fmt ", extensibleBody(stereo24, kPCM)), dataChunk(432000)}), 1500,
            24, 2},
        {"Float32", waveFile({fmtChunk(float32), dataChunk(352800 / 4)}), 250, 32, 2},
        {"SixChannels", waveFile({fmtChunk(six16), dataChunk(529200)}), 1000, 16, 6},
        // Before a "data" chunk the RIFF size counts: 36 bytes of headers at 176400 a second.
        {"NoDataChunk", waveFile({fmtChunk(stereo16)}), 0, 16, 2},
        // Compressed: the "fact" chunk's sample count at the rate field; no sample size.
        {"ALawByItsSampleCount", waveFile({fmtChunk(aLaw), factChunk(12000), dataChunk(12000)}), 1500, 0, 1},
        {"ALawFactAfterTheData", waveFile({fmtChunk(aLaw), dataChunk(100), factChunk(4000)}), 500, 0, 1},
        // 7600 bytes of data at 4000 a second: the ID3 chunk behind them is no sound.
        {"FixtureDataBeforeAnId3Chunk", readWholeFile(fixturePath("pcm-id3-chunk-cover.wav")), 1900, 8, 1},
        {"FixturePcm8BitMono", readWholeFile(fixturePath("pcm-8bit-mono.wav")), 2000, 8, 1},
    };
}

class WaveNumbers : public ::testing::TestWithParam<WaveNumbersCase> { };

TEST_P(WaveNumbers, Read)
{
    const WaveNumbersCase& c = GetParam();
    const MemoryRead got = readWave(c.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationMs, c.milliseconds);
    EXPECT_EQ(got.record.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(got.record.channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveNumbers, ::testing::ValuesIn(waveNumbersCases()), caseName<WaveNumbersCase>);

// An INFO sub-chunk holds its text and a terminating NUL, as writers store it.
Bytes info(std::string_view identifier, std::string_view text)
{
    return riffChunk(identifier, ByteWriter().text(text).u8(0));
}

Bytes infoList(std::initializer_list<Bytes> texts)
{
    return riffChunk("LIST", ByteWriter().text("INFO").bytes(concat(texts)));
}

Bytes id3TitleTag(int major, std::string_view title)
{
    return id3Tag(major, {id3Frame(major, major == 2 ? "TT2" : "TIT2", id3Text(0, title))});
}

struct WaveTagCase {
    std::string name;
    Bytes file;
    uint16_t tagVersion;
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* album = nullptr;
    uint16_t year = 0;
    uint16_t track = 0;
    uint16_t trackCount = 0;
    const char* genre = nullptr;
    const char* comment = nullptr;
    const char* encoder = nullptr;
    const char* composer = nullptr;
};

void PrintTo(const WaveTagCase& row, std::ostream* os) { *os << row.name; }

std::vector<WaveTagCase> waveTagCases()
{
    const FormatFields mono8{
        .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    const FormatFields aLaw{
        .tag = kALaw, .channels = 1, .sampleRateField = 8000, .byteRate = 8000, .blockAlign = 1, .bitsPerSample = 8};
    const Bytes everyInfoText = infoList({info("INAM", "Take One"), info("IART", "Zo\xC3\xAB"), info("IPRD", "Album"),
        info("ICRD", "2021-06-15"), info("IGNR", "Rock"), info("ICMT", "A comment"), info("ITRK", "3/12"),
        info("ISFT", "Lavf"), info("IMUS", "Composer")});
    return {
        {"EveryInfoText", waveFile({fmtChunk(mono8), everyInfoText, dataChunk(8000)}), amdTagRiffInfo, "Take One",
            "Zo\u00EB", "Album", 2021, 3, 12, "Rock", "A comment", "Lavf", "Composer"},
        {"InfoBehindTheSoundData", waveFile({fmtChunk(mono8), dataChunk(8000), infoList({info("INAM", "Take One")})}),
            amdTagRiffInfo, "Take One"},
        {"InfoOfACompressedFile",
            waveFile({fmtChunk(aLaw), factChunk(8000), dataChunk(8000), infoList({info("INAM", "Take One")})}),
            amdTagRiffInfo, "Take One"},
        {"InfoTextsLatin1WhenNotUtf8", waveFile({fmtChunk(mono8), infoList({info("INAM", "Caf\xE9")}), dataChunk(80)}),
            amdTagRiffInfo, "Caf\u00E9"},
        {"InfoPartAndWriterAreTrackAndComposer",
            waveFile({fmtChunk(mono8), infoList({info("IPRT", "7"), info("IWRI", "Writer")}), dataChunk(80)}),
            amdTagRiffInfo, nullptr, nullptr, nullptr, 0, 7, 0, nullptr, nullptr, nullptr, "Writer"},
        {"InfoTextWithoutNulAndOddWithoutPad",
            waveFile({fmtChunk(mono8),
                infoList({riffChunk("INAM", ByteWriter().text("Odd"), false), info("IART", "Next")}), dataChunk(80)}),
            amdTagRiffInfo, "Odd", "Next"},
        {"InfoYearNeedsFourDigits", waveFile({fmtChunk(mono8), infoList({info("ICRD", "21")}), dataChunk(80)}),
            amdTagNone},
        {"ListOfAnotherTypeIsNoTag",
            waveFile({fmtChunk(mono8), riffChunk("LIST", ByteWriter().text("adtl").bytes(info("INAM", "x"))),
                dataChunk(80)}),
            amdTagNone},
        {"InfoTextPastItsListIsNotRead",
            waveFile({fmtChunk(mono8),
                riffChunk("LIST", ByteWriter().text("INFO").text("INAM").le32(100).text("Take One")), dataChunk(80)}),
            amdTagNone},
        {"LowerCaseId3Chunk", waveFile({fmtChunk(mono8), dataChunk(80), riffChunk("id3 ", id3TitleTag(3, "From ID3"))}),
            amdTagID3v23, "From ID3"},
        {"UpperCaseId3Chunk", waveFile({fmtChunk(mono8), riffChunk("ID3 ", id3TitleTag(4, "From ID3")), dataChunk(80)}),
            amdTagID3v24, "From ID3"},
        {"Id3WinsOverInfoBeforeIt",
            waveFile({fmtChunk(mono8), infoList({info("INAM", "Take One"), info("IART", "Artist")}), dataChunk(80),
                riffChunk("id3 ", id3TitleTag(3, "From ID3"))}),
            amdTagID3v23, "From ID3"},
        {"Id3WinsOverInfoBehindIt",
            waveFile({fmtChunk(mono8), riffChunk("id3 ", id3TitleTag(2, "From ID3")), dataChunk(80),
                infoList({info("INAM", "Take One")})}),
            amdTagID3v22, "From ID3"},
        {"OnlyTheFirstId3ChunkCounts",
            waveFile({fmtChunk(mono8), riffChunk("id3 ", id3TitleTag(3, "First")), dataChunk(80),
                riffChunk("id3 ", id3TitleTag(3, "Second"))}),
            amdTagID3v23, "First"},
        {"AnId3ChunkThatHoldsNoTagLeavesInfo",
            waveFile({fmtChunk(mono8), riffChunk("id3 ", ByteWriter().text("junk").fill(20)),
                infoList({info("INAM", "Take One")}), dataChunk(80)}),
            amdTagRiffInfo, "Take One"},
    };
}

class WaveTags : public ::testing::TestWithParam<WaveTagCase> { };

TEST_P(WaveTags, FillTheRecord)
{
    const WaveTagCase& c = GetParam();
    const MemoryRead got = readWave(c.file);
    ASSERT_TRUE(got.read);
    const audioRecord& r = got.record;
    EXPECT_EQ(r.tagKind, c.tagVersion);
    EXPECT_EQ(textOf(r.title), expected(c.title));
    EXPECT_EQ(textOf(r.artist), expected(c.artist));
    EXPECT_EQ(textOf(r.album), expected(c.album));
    EXPECT_EQ(r.year, c.year);
    EXPECT_EQ(r.track, c.track);
    EXPECT_EQ(r.trackCount, c.trackCount);
    EXPECT_EQ(textOf(r.genreText), expected(c.genre));
    EXPECT_EQ(textOf(r.comment), expected(c.comment));
    EXPECT_EQ(textOf(r.encoder), expected(c.encoder));
    EXPECT_EQ(textOf(r.composer), expected(c.composer));
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveTags, ::testing::ValuesIn(waveTagCases()), caseName<WaveTagCase>);

TEST(WaveTagsWithoutARecord, TheSummaryIsStillFilled)
{
    MemoryFiles files;
    const NMBStringRef path = files.add("take.wav",
        waveFile({fmtChunk({}), infoList({info("INAM", "Take One")}), riffChunk("id3 ", id3TitleTag(3, "x")),
            dataChunk(176400)}));
    miSoundSummary summary;
    EXPECT_TRUE(miGetWAVInfo(path, &summary));
    EXPECT_EQ(miSummaryDuration(summary), 1u);
    EXPECT_EQ(files.openDescriptors(), 0);
}

TEST(WaveSummary, HoldsItsNumbersBigEndian)
{
    miSoundSummary summary;
    miSetSoundSummary(&summary, 70000, 44100, -2);
    uint8_t rate[4];
    std::memcpy(rate, &summary.sampleRate, sizeof rate);
    EXPECT_EQ(rate[0], 0x00);
    EXPECT_EQ(rate[1], 0x00);
    EXPECT_EQ(rate[2], 0xAC);
    EXPECT_EQ(rate[3], 0x44);
    EXPECT_EQ(miSummaryDuration(summary), 70000u);
    EXPECT_EQ(miSummarySampleRate(summary), 44100u);
    EXPECT_EQ(miSummaryChannelCount(summary), -2);
}

TEST(WaveSummary, ChannelCountsOtherThanOneAndTwoAreUnknown)
{
    const struct {
        int32_t channels;
        uint8_t mode;
    } rows[] = {{1, kMono}, {2, kStereo}, {0, kChannelModeUnknown}, {6, kChannelModeUnknown}, {-1, kChannelModeUnknown},
        {258, kChannelModeUnknown}};
    for (const auto& row : rows) {
        miSoundSummary summary;
        miSetSoundSummary(&summary, 7, 8000, row.channels);
        audioRecord record;
        record.channelMode = 1;
        miCopySoundSummaryToRecord(summary, &record);
        EXPECT_EQ(record.channelMode, row.mode) << row.channels << " channels";
        EXPECT_EQ(record.durationSeconds, 7u);
        EXPECT_EQ(record.sampleRate, 8000u);
    }
}

TEST(WaveArguments, NullSummaryOrRecordStillReadsTheFile)
{
    MemoryFiles files;
    const NMBStringRef path = files.add("take.wav", waveFile({fmtChunk({}), dataChunk(176400)}));
    EXPECT_TRUE(miGetWAVInfo(path, nullptr));
    EXPECT_TRUE(waveGetFileInfo(path, nullptr));
    miSetSoundSummary(nullptr, 1, 2, 3);
    miCopySoundSummaryToRecord(miSoundSummary{}, nullptr);
    EXPECT_EQ(files.openDescriptors(), 0);
}

TEST(WaveArguments, MissingFileIsNotRead)
{
    TempDir dir;
    miSoundSummary summary;
    miSetSoundSummary(&summary, 1, 2, 3);
    EXPECT_FALSE(miGetWAVInfo(pathRef(dir.path() + "/missing.wav"), &summary));
    EXPECT_EQ(miSummaryDuration(summary), 0u);
    EXPECT_EQ(miSummarySampleRate(summary), 0u);
    EXPECT_EQ(miSummaryChannelCount(summary), 0);
}

TEST(WaveReads, APcmFileCostsOneReadOfTheFirstWindow)
{
    const Bytes file = readWholeFile(fixturePath("pcm-16bit-stereo.wav"));
    ASSERT_FALSE(file.empty());
    for (const uint32_t capacity : {65536u, 512u}) {
        const ScopedReaderCacheCapacity window(capacity);
        MemoryFiles files;
        const NMBStringRef path = files.add("take.wav", file);
        files.resetCounts();
        audioRecord record;
        EXPECT_TRUE(waveGetFileInfo(path, &record));
        EXPECT_EQ(files.reads(), 1) << capacity;
        EXPECT_EQ(files.bytesRead(), std::min(capacity, kReaderFirstWindow)) << capacity;
    }
}

TEST(WaveReads, TagsBehindTheSoundDataCostOneMoreRead)
{
    // The chunk headers at the tail and the texts in them come in the one window that the step
    // over the sound data loads.
    const Bytes file = waveFile({fmtChunk({}), dataChunk(2u << 20), infoList({info("INAM", "Take One")}),
        riffChunk("id3 ", id3TitleTag(3, "From ID3"))});
    const MemoryRead got = readWave(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(NMBStringCopyUTF8Text(got.record.title), "From ID3");
    EXPECT_EQ(got.platformReads, 2);
}

// The "fmt " chunk straddles the end of a 512-byte window, "fact" lies in a later one.
Bytes factBehindTheFirstWindow()
{
    return waveFile({riffChunk("LIST", Bytes(488, 'i')),
        fmtChunk({.tag = kALaw,
            .channels = 1,
            .sampleRateField = 8000,
            .byteRate = 8000,
            .blockAlign = 1,
            .bitsPerSample = 8}),
        riffChunk("JUNK", Bytes(1000, 0)), factChunk(24000), dataChunk(24000)});
}

TEST(WaveReads, AFactChunkBehindTheFirstWindowIsFound)
{
    const ScopedReaderCacheCapacity window(512);
    const MemoryRead got = readWave(factBehindTheFirstWindow());
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationSeconds, 3u);
    EXPECT_EQ(got.record.sampleRate, 8000u);
}

struct WaveFixture {
    std::string name;
    const char* file;
    uint32_t duration;
    uint32_t sampleRate;
    uint8_t channelMode;
};

// A failing row shows its name rather than its bytes.
void PrintTo(const WaveFixture& row, std::ostream* os) { *os << row.name; }

const WaveFixture kUncompressedWaveFixtures[] = {
    {"Pcm16BitStereo", "pcm-16bit-stereo.wav", 1, 44100, kStereo},
    {"Pcm8BitMono", "pcm-8bit-mono.wav", 2, 8000, kMono},
    {"Pcm24BitExtensible", "pcm-24bit-extensible.wav", 1, 48000, kStereo},
    {"SixChannelExtensible", "pcm-6ch-5.1-extensible.wav", 1, 8000, kChannelModeUnknown},
    {"Float32ExtensibleMono", "float32-extensible-mono.wav", 1, 8000, kMono},
    {"ListInfoBeforeData", "pcm-16bit-list-info.wav", 1, 22050, kStereo},
    // 64-bit float in an extensible chunk, with a "fact" chunk it does not need.
    {"Float64", "float64-1000-mono.wav", 1, 1000, kMono},
    // 7600 bytes of data at 4000 a second; the RIFF size, which counts the ID3 chunk, says 2.3 s.
    {"DataBeforeAnId3ChunkWithACover", "pcm-id3-chunk-cover.wav", 1, 4000, kMono},
    {"InfoAndId3", "pcm-info-and-id3.wav", 1, 4000, kMono},
};

// The ADPCM file's header claims 16000 bytes a second, which would make 4-bit samples 32000 Hz:
// its rate field says 22050, and its 44792 samples last 2 s.
const WaveFixture kCompressedWaveFixtures[] = {
    {"AdpcmWithAWrongByteRate", "adpcm-ms-mono.wav", 2, 22050, kMono},
    {"ALawMono", "alaw-8000-mono.wav", 1, 8000, kMono},
    // The byte rate 16000 is a writer's default: as 4 bits a sample it would be 32000 Hz.
    {"ImaAdpcm", "ima-adpcm-11025-mono.wav", 1, 11025, kMono},
    {"MpegLayer3InWave", "mpeg-in-wave-8000-mono.wav", 1, 8000, kMono},
    {"Gsm610", "gsm-8000-mono.wav", 1, 8000, kMono},
};

class WaveFixtures : public ::testing::TestWithParam<WaveFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
    static bool read(const NMBStringRef& path, audioRecord* record) { return waveGetFileInfo(path, record); }
};

TEST_P(WaveFixtures, Read)
{
    const WaveFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(waveGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.durationSeconds, f.duration);
    EXPECT_EQ(record.sampleRate, f.sampleRate);
    EXPECT_EQ(record.channelMode, f.channelMode);
    EXPECT_EQ(record.bitRate, 0u);
}

TEST_P(WaveFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), read); }
TEST_P(WaveFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), read); }
TEST_P(WaveFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), read); }

INSTANTIATE_TEST_SUITE_P(
    Uncompressed, WaveFixtures, ::testing::ValuesIn(kUncompressedWaveFixtures), caseName<WaveFixture>);
INSTANTIATE_TEST_SUITE_P(Compressed, WaveFixtures, ::testing::ValuesIn(kCompressedWaveFixtures), caseName<WaveFixture>);

struct WaveFixtureTags {
    std::string name;
    const char* file;
    uint16_t tagVersion;
    const char* title;
    const char* artist;
    const char* album;
    uint16_t year;
    uint16_t track;
    uint16_t trackCount;
    const char* genre;
    const char* comment;
    size_t coverBytes;
};

void PrintTo(const WaveFixtureTags& row, std::ostream* os) { *os << row.name; }

const WaveFixtureTags kWaveFixtureTags[] = {
    {"InfoFromFfmpeg", "pcm-16bit-list-info.wav", amdTagRiffInfo, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
        "\u00C9t\u00E9 \u00E0 Paris", 2021, 3, 0, "Rock", "Enregistr\u00E9 \u00E0 Montr\u00E9al", 0},
    {"Id3ChunkFromMutagen", "pcm-id3-chunk-cover.wav", amdTagID3v23, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
        "\u00C9t\u00E9 \u00E0 Paris", 2021, 3, 12, nullptr, nullptr, 392},
    // The ID3 tag wins as a whole: the INFO artist is not taken beside it.
    {"Id3WinsOverInfo", "pcm-info-and-id3.wav", amdTagID3v24, "ID3 Title", nullptr, nullptr, 0, 0, 0, nullptr, nullptr,
        0},
};

class WaveFixtureTagsRead : public ::testing::TestWithParam<WaveFixtureTags> { };

TEST_P(WaveFixtureTagsRead, AsWritten)
{
    const WaveFixtureTags& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(waveGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.tagKind, f.tagVersion);
    EXPECT_EQ(textOf(record.title), expected(f.title));
    EXPECT_EQ(textOf(record.artist), expected(f.artist));
    EXPECT_EQ(textOf(record.album), expected(f.album));
    EXPECT_EQ(record.year, f.year);
    EXPECT_EQ(record.track, f.track);
    EXPECT_EQ(record.trackCount, f.trackCount);
    EXPECT_EQ(textOf(record.genreText), expected(f.genre));
    EXPECT_EQ(textOf(record.comment), expected(f.comment));
    EXPECT_EQ(GetHandleSize(record.cover.bytes), f.coverBytes);
}

INSTANTIATE_TEST_SUITE_P(Files, WaveFixtureTagsRead, ::testing::ValuesIn(kWaveFixtureTags), caseName<WaveFixtureTags>);

TEST(WaveSweeps, EveryTruncationThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(factBehindTheFirstWindow(), waveGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

}  // namespace

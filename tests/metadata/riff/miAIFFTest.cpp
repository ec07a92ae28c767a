#include "metadata/riff/miAIFF.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Extended = std::array<uint8_t, 10>;

// ConvertFromIeeeExtended, row by row: sign and exponent (2 bytes), mantissa (8 bytes, its top bit
// the whole part).
struct ExtendedCase {
    std::string name;
    Extended bytes;
    double value;
};

// A failing row shows its name rather than its bytes.
void PrintTo(const ExtendedCase& row, std::ostream* os) { *os << row.name; }

const ExtendedCase kExtendedCases[] = {
    {"Rate44100", {0x40, 0x0E, 0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 44100},
    {"Rate22050", {0x40, 0x0D, 0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 22050},
    {"Rate8000", {0x40, 0x0B, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 8000},
    {"Rate48000", {0x40, 0x0E, 0xBB, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 48000},
    {"Fraction", {0x40, 0x0B, 0xFA, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 8000.5},
    {"LowMantissaWord", {0x3F, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}, 1 + std::ldexp(1.0, -40)},
    {"Zero", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0},
    {"Negative", {0xC0, 0x0E, 0xAC, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, -44100},
    {"TwoToTheThirtyTwo", {0x40, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 4294967296.0},
    {"LargestExponentIsInfinite", {0x7F, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        std::numeric_limits<double>::infinity()},
    {"LargestExponentWithoutMantissaIsInfinite", {0x7F, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        std::numeric_limits<double>::infinity()},
};

class ExtendedPrecision : public ::testing::TestWithParam<ExtendedCase> { };

TEST_P(ExtendedPrecision, Value) { EXPECT_EQ(ConvertFromIeeeExtended(GetParam().bytes.data()), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedPrecision, ::testing::ValuesIn(kExtendedCases), caseName<ExtendedCase>);

TEST(ExtendedPrecisionSign, OnlyTheSignBitIsNegativeZero)
{
    const Extended signOnly = {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const double value = ConvertFromIeeeExtended(signOnly.data());
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(std::signbit(value));
}

// A whole number as an 80-bit extended number, the way writers store sample rates.
Bytes extended(uint64_t value)
{
    if (value == 0) return Bytes(10, 0);
    int top = 63;
    while ((value >> top) == 0) --top;
    return ByteWriter().be16(static_cast<uint32_t>(16383 + top)).be64(value << (63 - top));
}

struct Common {
    int16_t channels = 2;
    uint32_t sampleFrames = 0;
    int16_t sampleSize = 16;
    uint64_t sampleRate = 44100;
};

Bytes commonBody(const Common& c)
{
    return ByteWriter()
        .be16(static_cast<uint16_t>(c.channels))
        .be32(c.sampleFrames)
        .be16(static_cast<uint16_t>(c.sampleSize))
        .bytes(extended(c.sampleRate));
}

Bytes commChunk(const Common& c) { return iffChunk("COMM", commonBody(c)); }

// AIFF-C adds the compression type and its name, a counted string (here empty, so with its pad).
Bytes compressedCommChunk(const Common& c, std::string_view compression)
{
    return iffChunk("COMM", ByteWriter().bytes(commonBody(c)).text(compression).u8(0).u8(0));
}

Bytes ssndChunk(size_t sampleBytes) { return iffChunk("SSND", ByteWriter().be32(0).be32(0).fill(sampleBytes)); }

Bytes id3Chunk(std::string_view identifier, const Bytes& tag) { return iffChunk(identifier, tag); }

Bytes titleTag(std::string_view title) { return id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, title))}); }

// FORM, its size (the file's size less 8) and the form type around the chunks.
Bytes formFile(std::string_view formType, std::initializer_list<Bytes> chunks)
{
    const Bytes body = concat(chunks);
    return ByteWriter().text("FORM").be32(static_cast<uint32_t>(4 + body.size())).text(formType).bytes(body);
}

// Sound data that makes the FORM size of an AIFF-C file with one COMM chunk come out at formSize.
Bytes compressedFile(const Common& c, std::string_view compression, uint32_t formSize)
{
    const Bytes comm = compressedCommChunk(c, compression);
    const size_t headers = 4 + comm.size() + 16;
    return formFile("AIFC", {comm, ssndChunk(formSize - headers)});
}

struct AiffCase {
    std::string name;
    Bytes file;
    bool read;
    uint32_t duration = 0;
    uint32_t sampleRate = 0;
    int32_t channels = 0;
    const char* title = nullptr;
    uint16_t tagVersion = amdTagID3v23;  // where the title came from
};

// A failing row shows its name rather than its bytes.
void PrintTo(const AiffCase& row, std::ostream* os) { *os << row.name; }

std::vector<AiffCase> aiffCases()
{
    const Common stereo10s{.channels = 2, .sampleFrames = 441000, .sampleSize = 16, .sampleRate = 44100};
    const Common mono{.channels = 1, .sampleFrames = 8000, .sampleSize = 16, .sampleRate = 8000};
    return {
        {"Plain10Seconds", formFile("AIFF", {commChunk(stereo10s), ssndChunk(100)}), true, 10, 44100, 2},
        {"PlainDurationPastSixteenBits",
            formFile("AIFF", {commChunk({.channels = 1, .sampleFrames = 100000, .sampleRate = 1}), ssndChunk(10)}),
            true, 100000, 1, 1},
        // AIFF-C: the frame count gives the length where it counts samples; the FORM size, which
        // counts every chunk, is twice the sound here.
        {"Ima4FramesArePacketsOf64Samples",
            compressedFile({.channels = 1, .sampleFrames = 3446, .sampleRate = 22050}, "ima4", 220600), true, 10, 22050,
            1},
        {"None16BitStereo", compressedFile(stereo10s, "NONE", 3528200), true, 10, 44100, 2},
        {"None32Bit",
            compressedFile(
                {.channels = 1, .sampleFrames = 80000, .sampleSize = 32, .sampleRate = 8000}, "NONE", 640052),
            true, 10, 8000, 1},
        {"Sowt24Bit",
            compressedFile(
                {.channels = 1, .sampleFrames = 80000, .sampleSize = 24, .sampleRate = 8000}, "sowt", 480052),
            true, 10, 8000, 1},
        {"Ulaw8Bit",
            compressedFile(
                {.channels = 1, .sampleFrames = 80000, .sampleSize = 16, .sampleRate = 8000}, "ulaw", 160000),
            true, 10, 8000, 1},
        {"Alaw8Bit",
            compressedFile(
                {.channels = 1, .sampleFrames = 80000, .sampleSize = 16, .sampleRate = 8000}, "alaw", 160000),
            true, 10, 8000, 1},
        {"Fl64",
            compressedFile(
                {.channels = 2, .sampleFrames = 16000, .sampleSize = 64, .sampleRate = 8000}, "fl64", 500000),
            true, 2, 8000, 2},
        {"Id3ChunkDoesNotLengthenACompressedFile",
            formFile("AIFC",
                {compressedCommChunk(mono, "NONE"), ssndChunk(16000),
                    id3Chunk("ID3 ", id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Take One"))}, 16000))}),
            true, 1, 8000, 1, "Take One"},
        {"OtherCompressionEstimatesFromTheFormSize", compressedFile(stereo10s, "MAC3", 352800), true, 6, 44100, 2},
        {"CompressedDivisorPastThirtyTwoBits",
            compressedFile({.channels = 2, .sampleFrames = 1, .sampleRate = 2147483649u}, "NONE", 100), true, 0,
            2147483649u, 2},
        {"SixChannels", formFile("AIFF", {commChunk({.channels = 6, .sampleFrames = 8000, .sampleRate = 8000})}), true,
            1, 8000, 6},
        {"NegativeChannelCount", compressedFile({.channels = -1, .sampleFrames = 1, .sampleRate = 8000}, "NONE", 16052),
            true, 0, 8000, -1},

        // The sample rate as a whole number of hertz.
        {"RateZero", formFile("AIFF", {commChunk({.sampleFrames = 441000, .sampleRate = 0})}), true, 0, 0, 2},
        {"RateFractionDropped",
            formFile("AIFF",
                {iffChunk("COMM",
                    ByteWriter().be16(1).be32(16001).be16(16).bytes(
                        {0x40, 0x0B, 0xFA, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}))}),
            true, 2, 8000, 1},
        {"RateNegative",
            formFile("AIFF",
                {iffChunk("COMM",
                    ByteWriter().be16(1).be32(8000).be16(16).bytes(
                        {0xC0, 0x0B, 0xFA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}))}),
            true, 0, 0, 1},
        {"RateFromTheLargestExponent",
            formFile("AIFF",
                {iffChunk("COMM",
                    ByteWriter().be16(1).be32(8000).be16(16).bytes(
                        {0x7F, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}))}),
            true, 0, 4294967295u, 1},
        {"RateOfTwoToTheThirtyTwo",
            formFile("AIFF", {commChunk({.channels = 1, .sampleFrames = 8000, .sampleRate = uint64_t{1} << 32})}), true,
            0, 4294967295u, 1},

        // The chunk walk.
        {"Id3BeforeComm", formFile("AIFF", {id3Chunk("ID3 ", titleTag("Take One")), commChunk(mono), ssndChunk(16000)}),
            true, 1, 8000, 1, "Take One"},
        {"Id3AfterSsnd", formFile("AIFF", {commChunk(mono), ssndChunk(16000), id3Chunk("ID3 ", titleTag("Take One"))}),
            true, 1, 8000, 1, "Take One"},
        {"LowerCaseId3IsSteppedOver",
            formFile("AIFF", {id3Chunk("id3 ", titleTag("Take One")), commChunk(mono), ssndChunk(16000)}), true, 1,
            8000, 1},
        {"TwoCommChunksTheSecondCounts", formFile("AIFF", {commChunk(stereo10s), ssndChunk(100), commChunk(mono)}),
            true, 1, 8000, 1},
        {"CommLastInAPlainFile", formFile("AIFF", {ssndChunk(100), commChunk(mono)}), true, 1, 8000, 1},
        {"PadByteAfterAnOddBodyIsSteppedOver",
            formFile("AIFF", {iffChunk("NAME", ByteWriter().text("Take One!")), commChunk(mono)}), true, 1, 8000, 1,
            "Take One!", amdTagAiffText},
        {"MissingPadByteIsTolerated",
            formFile("AIFF", {iffChunk("NAME", ByteWriter().text("Take One!"), false), commChunk(mono)}), true, 1, 8000,
            1, "Take One!", amdTagAiffText},
        {"EmptyChunkAdvancesByItsHeader",
            formFile("AIFF", {iffChunk("APPL", {}), iffChunk("APPL", {}), commChunk(mono)}), true, 1, 8000, 1},

        // Not AIFF, or broken.
        {"OnlyEmptyChunks", formFile("AIFF", {iffChunk("APPL", {}), iffChunk("APPL", {}), iffChunk("APPL", {})}),
            false},
        {"NoComm", formFile("AIFF", {ssndChunk(100)}), false},
        {"TagsWithoutCommStayInTheRecord", formFile("AIFF", {id3Chunk("ID3 ", titleTag("Take One")), ssndChunk(100)}),
            false, 0, 0, 0, "Take One"},
        {"AnotherFormType", formFile("WAVE", {commChunk(mono)}), false},
        {"NotAForm", ByteWriter().text("RIFF").be32(4 + 26).text("AIFF").bytes(commChunk(mono)), false},
        {"TooShortForTheHeader", ByteWriter().text("FORM").be32(4), false},
        // A cut recording: its sizes claim more than the file holds; what it holds is read.
        {"CutFormStillReadsItsComm",
            ByteWriter().text("FORM").be32(100000).text("AIFF").bytes(commChunk(mono)).bytes(ssndChunk(100)), true, 1,
            8000, 1},
        {"CutSoundDataEndsTheWalk",
            formFile("AIFF", {commChunk(mono), ByteWriter().text("SSND").be32(100000).fill(100)}), true, 1, 8000, 1},
        {"CutCompressedFileEstimatesFromWhatItHolds",
            [] {
                Bytes file = compressedFile(
                    {.channels = 1, .sampleFrames = 1, .sampleSize = 8, .sampleRate = 8000}, "MAC3", 16054);
                const Bytes claimed = ByteWriter().be32(80054);  // five times what it holds
                std::copy(claimed.begin(), claimed.end(), file.begin() + 4);
                return file;
            }(),
            true, 6, 8000, 1},
        {"CompressedCommCutShort", formFile("AIFC", {commChunk(mono)}), false},
    };
}

struct Read {
    bool read = false;
    miSoundSummary summary;
    audioRecord record;
};

Read readAiff(const Bytes& file)
{
    Read result;
    MemoryRead read = readFromMemory("x.aif", file, [&result](const NMBStringRef& path, audioRecord* record) {
        return miGetAIFFInfo(path, &result.summary, record);
    });
    result.read = read.read;
    result.record = std::move(read.record);
    return result;
}

class AiffBytes : public ::testing::TestWithParam<AiffCase> { };

TEST_P(AiffBytes, Read)
{
    const AiffCase& c = GetParam();
    Read got = readAiff(c.file);
    EXPECT_EQ(got.read, c.read);
    if (c.title == nullptr) {
        EXPECT_TRUE(got.record.title.isNull());
        EXPECT_EQ(got.record.tagKind, 0u);
    } else {
        EXPECT_EQ(NMBStringCopyUTF8Text(got.record.title), c.title);
        EXPECT_EQ(got.record.tagKind, c.tagVersion);
    }
    amdReleaseAudioMetaData(&got.record);
    if (!c.read) return;
    EXPECT_EQ(miSummaryDuration(got.summary), c.duration);
    EXPECT_EQ(miSummarySampleRate(got.summary), c.sampleRate);
    EXPECT_EQ(miSummaryChannelCount(got.summary), c.channels);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiffBytes, ::testing::ValuesIn(aiffCases()), caseName<AiffCase>);

// The exact length and the sample size beside the whole seconds.
struct AiffNumbersCase {
    std::string name;
    Bytes file;
    uint64_t milliseconds;   // 0 where the length is an estimate
    uint16_t bitsPerSample;  // 0 for compressed types
};

void PrintTo(const AiffNumbersCase& row, std::ostream* os) { *os << row.name; }

std::vector<AiffNumbersCase> aiffNumbersCases()
{
    const Common stereo{.channels = 2, .sampleFrames = 441000 + 22050, .sampleSize = 16, .sampleRate = 44100};
    const Common mono8k{.channels = 1, .sampleFrames = 8000, .sampleSize = 16, .sampleRate = 8000};
    return {
        // 10.5 s: the seconds say 10.
        {"Aiff", formFile("AIFF", {commChunk(stereo), ssndChunk(16)}), 10500, 16},
        {"AifcNone", formFile("AIFC", {compressedCommChunk(stereo, "NONE"), ssndChunk(16)}), 10500, 16},
        {"AifcLittleEndian24",
            formFile("AIFC",
                {compressedCommChunk({.sampleFrames = 24000, .sampleSize = 24, .sampleRate = 48000}, "sowt"),
                    ssndChunk(16)}),
            500, 24},
        {"AifcFloat", formFile("AIFC", {compressedCommChunk({.sampleFrames = 4410, .sampleSize = 32}, "fl32")}), 100,
            32},
        // Some writers spell the float types in capitals.
        {"AifcFloatInCapitals",
            formFile("AIFC", {compressedCommChunk({.sampleFrames = 4410, .sampleSize = 32}, "FL32")}), 100, 32},
        {"AifcULaw", formFile("AIFC", {compressedCommChunk(mono8k, "ulaw"), ssndChunk(16)}), 1000, 0},
        // 125 packets of 64 samples at 8000 Hz.
        {"AifcIma4",
            formFile("AIFC", {compressedCommChunk({.channels = 1, .sampleFrames = 125, .sampleRate = 8000}, "ima4")}),
            1000, 0},
        {"EstimateIsNoExactLength", compressedFile(stereo, "MAC3", 352800), 0, 0},
        {"FixtureSowt", readWholeFile(fixturePath("aifc-sowt.aifc")), 1000, 16},
        {"FixtureTextChunks", readWholeFile(fixturePath("aiff-text-chunks.aiff")), 1000, 8},
    };
}

class AiffNumbers : public ::testing::TestWithParam<AiffNumbersCase> { };

TEST_P(AiffNumbers, Read)
{
    const AiffNumbersCase& c = GetParam();
    const Read got = readAiff(c.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationMs, c.milliseconds);
    EXPECT_EQ(got.record.bitsPerSample, c.bitsPerSample);
}

INSTANTIATE_TEST_SUITE_P(Cases, AiffNumbers, ::testing::ValuesIn(aiffNumbersCases()), caseName<AiffNumbersCase>);

// The count comes through as the file declares it; a negative one declares none.
TEST(SoundSummary, GivesTheRecordItsChannelCount)
{
    const std::pair<int32_t, uint16_t> counts[] = {{1, 1}, {2, 2}, {6, 6}, {0, 0}, {-2, 0}, {70000, 65535}};
    for (const auto& [declared, stored] : counts) {
        miSoundSummary summary;
        miSetSoundSummary(&summary, 1, 8000, declared);
        audioRecord record;
        miCopySoundSummaryToRecord(summary, &record);
        EXPECT_EQ(record.channels, stored) << declared;
    }
}

struct AiffTextCase {
    std::string name;
    Bytes file;
    uint16_t tagVersion;
    const char* title;
    const char* artist;
    const char* comment;
    const char* copyright;
};

void PrintTo(const AiffTextCase& row, std::ostream* os) { *os << row.name; }

Bytes textChunk(std::string_view identifier, std::string_view text)
{
    return iffChunk(identifier, ByteWriter().text(text));
}

std::vector<AiffTextCase> aiffTextCases()
{
    const Common mono{.channels = 1, .sampleFrames = 8000, .sampleSize = 16, .sampleRate = 8000};
    const Bytes texts = concat({textChunk("NAME", "Take One"), textChunk("AUTH", "Zo\xC3\xAB"),
        textChunk("ANNO", "first"), textChunk("(c) ", "2021 Label"), textChunk("ANNO", "second")});
    return {
        {"EveryTextChunk", formFile("AIFF", {commChunk(mono), texts, ssndChunk(100)}), amdTagAiffText, "Take One",
            "Zo\u00EB", "first second", "2021 Label"},
        {"Latin1WhenNotUtf8", formFile("AIFF", {textChunk("NAME", "Caf\xE9"), commChunk(mono)}), amdTagAiffText,
            "Caf\u00E9", nullptr, nullptr, nullptr},
        {"TextEndsAtItsFirstNul",
            formFile("AIFF", {iffChunk("NAME", ByteWriter().text("Take").u8(0).text("junk")), commChunk(mono)}),
            amdTagAiffText, "Take", nullptr, nullptr, nullptr},
        {"AnId3ChunkWinsWhereverItStands",
            formFile("AIFF", {texts, commChunk(mono), ssndChunk(100), id3Chunk("ID3 ", titleTag("From ID3"))}),
            amdTagID3v23, "From ID3", nullptr, nullptr, nullptr},
        {"EmptyTextChunksAreATag", formFile("AIFF", {textChunk("NAME", ""), commChunk(mono)}), amdTagAiffText, "",
            nullptr, nullptr, nullptr},
        {"ATextPastTheEndIsNotRead",
            formFile("AIFF", {commChunk(mono), ByteWriter().text("NAME").be32(1000).text("Take One")}), amdTagNone,
            nullptr, nullptr, nullptr, nullptr},
    };
}

class AiffTexts : public ::testing::TestWithParam<AiffTextCase> { };

TEST_P(AiffTexts, FillTheRecordWhenNoId3ChunkDoes)
{
    const AiffTextCase& c = GetParam();
    Read got = readAiff(c.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, c.tagVersion);
    EXPECT_EQ(textOf(got.record.title), expected(c.title));
    EXPECT_EQ(textOf(got.record.artist), expected(c.artist));
    EXPECT_EQ(textOf(got.record.comment), expected(c.comment));
    EXPECT_EQ(textOf(got.record.copyright), expected(c.copyright));
}

INSTANTIATE_TEST_SUITE_P(Cases, AiffTexts, ::testing::ValuesIn(aiffTextCases()), caseName<AiffTextCase>);

TEST(AiffArguments, NullSummaryStillReadsTheTag)
{
    MemoryFiles files;
    const NMBStringRef path = files.add(
        "x.aif", formFile("AIFF", {id3Chunk("ID3 ", titleTag("Take One")), commChunk({.sampleFrames = 44100})}));
    audioRecord record;
    EXPECT_TRUE(miGetAIFFInfo(path, nullptr, &record));
    EXPECT_EQ(NMBStringCopyUTF8Text(record.title), "Take One");
    amdReleaseAudioMetaData(&record);
}

TEST(AiffArguments, NullRecordStepsOverTheTag)
{
    MemoryFiles files;
    const NMBStringRef path = files.add(
        "x.aif", formFile("AIFF", {id3Chunk("ID3 ", titleTag("Take One")), commChunk({.sampleFrames = 44100})}));
    miSoundSummary summary;
    EXPECT_TRUE(miGetAIFFInfo(path, &summary, nullptr));
    EXPECT_EQ(miSummaryDuration(summary), 1u);
    EXPECT_TRUE(miGetAIFFInfo(path, nullptr, nullptr));
    EXPECT_EQ(files.openDescriptors(), 0);
}

TEST(AiffArguments, MissingFileIsNotRead)
{
    TempDir dir;
    miSoundSummary summary;
    audioRecord record;
    EXPECT_FALSE(miGetAIFFInfo(pathRef(dir.path() + "/missing.aif"), &summary, &record));
}

TEST(AiffReads, ThroughTheReadersWindow)
{
    const Bytes file = readWholeFile(fixturePath("stereo-16bit.aiff"));
    ASSERT_FALSE(file.empty());
    const ScopedReaderCacheCapacity window(512);
    MemoryFiles files;
    const NMBStringRef path = files.add("take.aiff", file);
    files.resetCounts();
    miSoundSummary summary;
    EXPECT_TRUE(miGetAIFFInfo(path, &summary, nullptr));
    // The walk looks at the headers of COMT, COMM and SSND only, all in the first window; the
    // sound data is stepped over.
    EXPECT_EQ(files.reads(), 1);
    EXPECT_EQ(files.bytesRead(), 512u);
}

struct AiffFixture {
    std::string name;
    const char* file;
    uint32_t duration;
    uint32_t sampleRate;
    int32_t channels;
    uint16_t tagVersion;
};

// A failing row shows its name rather than its bytes.
void PrintTo(const AiffFixture& row, std::ostream* os) { *os << row.name; }

const AiffFixture kAiffFixtures[] = {
    {"PlainStereoWithAComment", "stereo-16bit.aiff", 1, 22050, 2, 0},
    {"CompressedSowt", "aifc-sowt.aifc", 1, 22050, 2, 0},
    {"CompressedNoneMono", "aifc-none-8000-mono.aifc", 1, 8000, 1, 0},
    {"Id3ChunkAfterTheSoundData", "aiff-with-id3-chunk.aiff", 1, 22050, 2, 3},
    // ffmpeg's AIFF-C: 8000 frames of 8000 Hz, or 125 ima4 packets of 64 samples.
    {"CompressedUlaw", "aifc-ulaw-8000-mono.aifc", 1, 8000, 1, 0},
    {"CompressedAlaw", "aifc-alaw-8000-mono.aifc", 1, 8000, 1, 0},
    {"CompressedIma4", "aifc-ima4-8000-mono.aifc", 1, 8000, 1, 0},
    // Its FORM size counts 3 KB of annotation and 3 KB of ID3 tag as well as the samples.
    {"CompressedWithAnId3Chunk", "aifc-ulaw-id3-chunk.aifc", 1, 8000, 1, 3},
    {"TextChunks", "aiff-text-chunks.aiff", 1, 4000, 1, amdTagAiffText},
};

bool readWithSummaryAndRecord(const NMBStringRef& path, audioRecord* record)
{
    miSoundSummary summary;
    return miGetAIFFInfo(path, &summary, record);
}

class AiffFixtures : public ::testing::TestWithParam<AiffFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(AiffFixtures, Read)
{
    const AiffFixture& f = GetParam();
    miSoundSummary summary;
    audioRecord record;
    ASSERT_TRUE(miGetAIFFInfo(pathRef(fixturePath(f.file)), &summary, &record));
    EXPECT_EQ(miSummaryDuration(summary), f.duration);
    EXPECT_EQ(miSummarySampleRate(summary), f.sampleRate);
    EXPECT_EQ(miSummaryChannelCount(summary), f.channels);
    EXPECT_EQ(record.tagKind, f.tagVersion);
    amdReleaseAudioMetaData(&record);
}

TEST_P(AiffFixtures, EveryTruncationReadsCleanly)
{
    expectCleanReadsOfEveryTruncation(bytes(), readWithSummaryAndRecord);
}
TEST_P(AiffFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), readWithSummaryAndRecord); }
TEST_P(AiffFixtures, AFailingReadReadsCleanly)
{
    expectCleanReadsWhenTheNthReadFails(bytes(), readWithSummaryAndRecord);
}

INSTANTIATE_TEST_SUITE_P(Files, AiffFixtures, ::testing::ValuesIn(kAiffFixtures), caseName<AiffFixture>);

TEST(AiffFixtureTags, TheId3ChunkFillsTheRecord)
{
    miSoundSummary summary;
    audioRecord record;
    ASSERT_TRUE(miGetAIFFInfo(pathRef(fixturePath("aiff-with-id3-chunk.aiff")), &summary, &record));
    EXPECT_EQ(NMBStringCopyUTF8Text(record.title), "Caf\u00E9 Noir");
    EXPECT_EQ(NMBStringCopyUTF8Text(record.artist), "Zo\u00EB M\u00FCller");
    EXPECT_EQ(NMBStringCopyUTF8Text(record.album), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(record.year, 2021u);
    EXPECT_EQ(record.track, 3u);
    EXPECT_EQ(record.trackCount, 12u);
    amdReleaseAudioMetaData(&record);
}

TEST(AiffFixtureTags, TheTextChunksFillTheRecord)
{
    miSoundSummary summary;
    audioRecord record;
    ASSERT_TRUE(miGetAIFFInfo(pathRef(fixturePath("aiff-text-chunks.aiff")), &summary, &record));
    EXPECT_EQ(textOf(record.title), "Caf\u00E9 Noir");
    EXPECT_EQ(textOf(record.artist), "Zo\u00EB M\u00FCller");
    EXPECT_EQ(textOf(record.comment), "Enregistr\u00E9 \u00E0 Montr\u00E9al");
    EXPECT_EQ(textOf(record.copyright), "2021 Fixture Label");
}

TEST(AiffSweeps, EveryTruncationThroughASmallWindow)
{
    // The tag lies some 88 KB into the file, many windows behind the COMM chunk.
    expectCleanReadsOfEveryTruncation(readWholeFile(fixturePath("aiff-with-id3-chunk.aiff")), readWithSummaryAndRecord,
        SweepOptions{.cacheCapacity = 512});
}

}  // namespace

// MPEG audio stream analysis: frame headers, the frame
// search, "Xing" headers, ID3v1, durations; the real fixtures; and the bad-input sweeps.

#include "metadata/mpeg/mp3tags.h"
#include "support/allocationWatch.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kJPEG = fourCharCode("JPEG");
constexpr uint32_t kPNG = fourCharCode("PNGf");

// The bytes as a file read by mpegGetFileInfo, with the platform reads it made.
MemoryRead readFile(const Bytes& bytes) { return readFromMemory("song.mp3", bytes, mpegGetFileInfo); }

std::string textOf(const NMBStringRef& string) { return string.isNull() ? "<null>" : NMBStringCopyUTF8Text(string); }
std::string genreName(int code) { return textOf(NMBStringGetFromTable(513, static_cast<int16_t>(code + 1))); }

// Bytes of a frame with this header, by the standard's tables: 144 × kbit/s × 1000 ÷ Hz (72 for
// Layer III of MPEG-2 and 2.5), plus the padding byte.
size_t frameLengthOf(std::initializer_list<uint8_t> header)
{
    static constexpr std::array<std::array<uint32_t, 4>, 4> kRates{
        {{11025, 12000, 8000, 0}, {0, 0, 0, 0}, {22050, 24000, 16000, 0}, {44100, 48000, 32000, 0}}};
    static constexpr std::array<uint32_t, 16> kV1L2{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static constexpr std::array<uint32_t, 16> kV1L3{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<uint32_t, 16> kV2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const uint8_t* h = header.begin();
    const uint32_t version = h[1] >> 3 & 3;
    const uint32_t layer = h[1] >> 1 & 3;
    const uint32_t index = h[2] >> 4;
    const uint32_t kbits = version == 3 ? (layer == 2 ? kV1L2[index] : kV1L3[index]) : kV2[index];
    const uint32_t rate = kRates[version][h[2] >> 2 & 3];
    if (kbits == 0 || rate == 0) return 4;  // no frame: the header alone
    const uint32_t perKbit = version != 3 && layer == 1 ? 72 : 144;
    return perKbit * kbits * 1000 / rate + (h[2] >> 1 & 1);
}

// A stream of `size` bytes: frames with this header one after another, zeros inside, the last
// one cut where the size ends.
Bytes streamOf(std::initializer_list<uint8_t> header, size_t size)
{
    Bytes bytes(size, 0);
    const size_t length = frameLengthOf(header);
    for (size_t at = 0; at < size && size - at >= header.size(); at += length)
        std::copy(header.begin(), header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no CRC, stereo: 417-byte frames.
constexpr std::initializer_list<uint8_t> kPlainHeader{0xFF, 0xFB, 0x90, 0x00};
constexpr size_t kPlainFrameLength = 417;

// ---------------------------------------------------------------------------------------------
// Frame headers: the fields that are accepted and refused.

struct HeaderCase {
    std::string name;
    std::array<uint8_t, 4> header;
    bool accepted;
    uint8_t version = 0;
    uint8_t layer = 0;
    uint8_t crc = 0;
    uint32_t bitRate = 0;
    uint32_t samplingRate = 0;
    uint8_t channelMode = 0;
};

// Failures name the row rather than dumping its bytes.
void PrintTo(const HeaderCase& row, std::ostream* out) { *out << row.name; }

class FrameHeaderField : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(FrameHeaderField, IsAcceptedOrRefused)
{
    const HeaderCase& c = GetParam();
    const MemoryRead read = readFile(streamOf({c.header[0], c.header[1], c.header[2], c.header[3]}, 100000));
    ASSERT_EQ(read.read, c.accepted);
    if (!c.accepted) return;
    EXPECT_EQ(read.record.mpeg.version, c.version);
    EXPECT_EQ(read.record.mpeg.layer, c.layer);
    EXPECT_EQ(read.record.mpeg.protectionBit, c.crc);
    EXPECT_EQ(read.record.bitRate, c.bitRate);
    EXPECT_EQ(read.record.sampleRate, c.samplingRate);
    EXPECT_EQ(read.record.channelMode, c.channelMode);
    EXPECT_EQ(read.record.durationSeconds, 100000 * 8 / 1000 / c.bitRate);
    EXPECT_EQ(read.record.isVbr, 0);
    EXPECT_EQ(read.record.tagKind, 0);
}

INSTANTIATE_TEST_SUITE_P(Accepted, FrameHeaderField,
    ::testing::Values(HeaderCase{"Mpeg1Layer3", {0xFF, 0xFB, 0x90, 0x00}, true, 3, 1, 1, 128, 44100, 0},
        HeaderCase{"WithCrc", {0xFF, 0xFA, 0x90, 0x00}, true, 3, 1, 0, 128, 44100, 0},
        HeaderCase{"JointStereo", {0xFF, 0xFB, 0x90, 0x40}, true, 3, 1, 1, 128, 44100, 1},
        HeaderCase{"DualChannel", {0xFF, 0xFB, 0x90, 0x80}, true, 3, 1, 1, 128, 44100, 2},
        HeaderCase{"Mono", {0xFF, 0xFB, 0x90, 0xC0}, true, 3, 1, 1, 128, 44100, 3},
        HeaderCase{"OtherBitsIgnored", {0xFF, 0xFB, 0x93, 0x3F}, true, 3, 1, 1, 128, 44100, 0},
        HeaderCase{"Mpeg1Sampling48000", {0xFF, 0xFB, 0x94, 0x00}, true, 3, 1, 1, 128, 48000, 0},
        HeaderCase{"Mpeg1Sampling32000", {0xFF, 0xFB, 0x98, 0x00}, true, 3, 1, 1, 128, 32000, 0},
        HeaderCase{"Mpeg1Layer2", {0xFF, 0xFD, 0xA4, 0x04}, true, 3, 2, 1, 192, 48000, 0},
        HeaderCase{"Mpeg2Layer3", {0xFF, 0xF3, 0x40, 0xC4}, true, 2, 1, 1, 32, 22050, 3},
        HeaderCase{"Mpeg2Layer2", {0xFF, 0xF5, 0x84, 0x00}, true, 2, 2, 1, 64, 24000, 0},
        HeaderCase{"Mpeg2Sampling16000", {0xFF, 0xF3, 0x18, 0x00}, true, 2, 1, 1, 8, 16000, 0},
        HeaderCase{"Mpeg25Layer3", {0xFF, 0xE3, 0x20, 0xC4}, true, 0, 1, 1, 16, 11025, 3},
        HeaderCase{"Mpeg25Layer2", {0xFF, 0xE5, 0xE8, 0x00}, true, 0, 2, 1, 160, 8000, 0},
        HeaderCase{"Mpeg25Sampling12000", {0xFF, 0xE2, 0x14, 0x00}, true, 0, 1, 0, 8, 12000, 0}),
    caseName<HeaderCase>);

INSTANTIATE_TEST_SUITE_P(Refused, FrameHeaderField,
    ::testing::Values(HeaderCase{"SyncIncomplete", {0xFF, 0xDB, 0x90, 0x00}, false},
        HeaderCase{"NoSync", {0x7F, 0xFB, 0x90, 0x00}, false},
        HeaderCase{"ReservedVersion", {0xFF, 0xEB, 0x90, 0x00}, false},
        HeaderCase{"ReservedLayer", {0xFF, 0xF9, 0x90, 0x00}, false},
        HeaderCase{"Layer1", {0xFF, 0xFF, 0x90, 0x00}, false},
        HeaderCase{"FreeFormat", {0xFF, 0xFB, 0x00, 0x00}, false},
        HeaderCase{"BitRateIndex15", {0xFF, 0xFB, 0xF0, 0x00}, false},
        HeaderCase{"SamplingIndex3", {0xFF, 0xFB, 0x9C, 0x00}, false}),
    caseName<HeaderCase>);

// ---------------------------------------------------------------------------------------------
// The rate tables, entry by entry.

struct RateTableCase {
    std::string name;
    uint8_t versionAndLayerByte;     // the second header byte
    std::array<uint32_t, 14> kbits;  // bit-rate indexes 1 to 14
};

void PrintTo(const RateTableCase& row, std::ostream* out) { *out << row.name; }

class RateTable : public ::testing::TestWithParam<RateTableCase> { };

TEST_P(RateTable, GivesEveryBitRate)
{
    const RateTableCase& c = GetParam();
    for (uint32_t index = 1; index <= 14; ++index) {
        const MemoryRead read =
            readFile(streamOf({0xFF, c.versionAndLayerByte, static_cast<uint8_t>(index << 4), 0x00}, 2000));
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.record.bitRate, c.kbits[index - 1]) << "index " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, RateTable,
    ::testing::Values(
        RateTableCase{"Mpeg1Layer2", 0xFD, {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
        RateTableCase{"Mpeg1Layer3", 0xFB, {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        RateTableCase{"Mpeg2Layer2", 0xF5, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        RateTableCase{"Mpeg2Layer3", 0xF3, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
        RateTableCase{"Mpeg25Layer3", 0xE3, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}),
    caseName<RateTableCase>);

// ---------------------------------------------------------------------------------------------
// Streams with known answers.

TEST(StreamAnalysis, AMillionBytesOfPlainStream)
{
    const MemoryRead read = readFile(streamOf(kPlainHeader, 1000000));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.mpeg.version, 3);
    EXPECT_EQ(read.record.mpeg.layer, 1);
    EXPECT_EQ(read.record.mpeg.protectionBit, 1);
    EXPECT_EQ(read.record.bitRate, 128u);
    EXPECT_EQ(read.record.sampleRate, 44100u);
    EXPECT_EQ(read.record.channelMode, 0);
    EXPECT_EQ(read.record.durationSeconds, 62u);
    EXPECT_EQ(read.record.isVbr, 0);
}

TEST(StreamAnalysis, AHeaderAtPosition1000AfterZeros)
{
    const MemoryRead read = readFile(concat({Bytes(1000, 0), streamOf(kPlainHeader, 999000)}));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.durationSeconds, 62u);  // (999,000 × 8 ÷ 1000) ÷ 128
}

TEST(StreamAnalysis, AHeaderAfterJunk)
{
    // Refused headers first: each is skipped and the search goes on at the next byte.
    const Bytes junk = ByteWriter()
                           .bytes({0xFF, 0xFB, 0xF0, 0x00})  // bit-rate index 15
                           .bytes({0xFF, 0xFB, 0x9C, 0x00})  // sampling index 3
                           .bytes({0xFF, 0xFF, 0x90, 0x00})  // Layer I
                           .bytes({0xFF, 0xFF, 0xFF})
                           .text("junk");
    const Bytes file = concat({junk, streamOf({0xFF, 0xF3, 0x40, 0xC4}, 10004)});
    const MemoryRead read = readFile(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.mpeg.version, 2);
    EXPECT_EQ(read.record.durationSeconds, (file.size() - junk.size()) * 8 / 1000 / 32);
}

TEST(StreamAnalysis, NoHeaderIsAFailedRead)
{
    EXPECT_FALSE(readFile(Bytes(10000, 0)).read);
    EXPECT_FALSE(readFile(Bytes(10000, 0xFF)).read);
    EXPECT_FALSE(readFile(streamOf({0xFF, 0xFF, 0x90, 0x00}, 5000)).read) << "Layer I";
    EXPECT_FALSE(readFile(Bytes{0xFF, 0xFB, 0x90}).read) << "shorter than a header";
    EXPECT_FALSE(readFile(Bytes{}).read);
    EXPECT_FALSE(readFile(Bytes{0xFF, 0xFB, 0x90, 0x00}).read) << "a header and nothing else";
    EXPECT_TRUE(readFile(streamOf(kPlainHeader, kPlainFrameLength)).read) << "one whole frame";
    audioRecord record;
    EXPECT_FALSE(mpegGetFileInfo(pathRef("/nonexistent/song.mp3"), &record));
}

TEST(StreamAnalysis, AFrameEndingAtTheEndOfTheFileIsFound)
{
    const MemoryRead read = readFile(concat({Bytes(3000, 0), streamOf(kPlainHeader, kPlainFrameLength)}));
    EXPECT_TRUE(read.read);
    EXPECT_EQ(read.record.durationSeconds, 0u);
}

TEST(StreamAnalysis, TheSearchStartsBehindTheID3v2Tag)
{
    // A header-like pattern inside the tag is not taken.
    const Bytes tag =
        id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A")), id3Frame(3, "PRIV", Bytes{0xFF, 0xE3, 0x20, 0xC4})});
    const Bytes file = concat({tag, Bytes(100, 0), streamOf(kPlainHeader, 20000)});
    const MemoryRead read = readFile(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.mpeg.version, 3);
    EXPECT_EQ(read.record.durationSeconds, (20000u) * 8 / 1000 / 128);
}

TEST(StreamAnalysis, ASecondTagBehindTheFirstIsSteppedOver)
{
    // The old tag a tagger left behind its new one holds what looks like two 8 kHz frames of
    // MPEG-2.5 (144 bytes each).
    const Bytes fake = streamOf({0xFF, 0xE3, 0x28, 0xC4}, 288);
    const Bytes newTag = id3Tag(4, {id3Frame(4, "TIT2", id3Text(3, "New"))}, 20);
    const Bytes oldTag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Old")), id3Frame(3, "PRIV", fake)});
    const MemoryRead read = readFile(concat({newTag, oldTag, streamOf(kPlainHeader, 20000)}));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.sampleRate, 44100u);
    EXPECT_EQ(read.record.mpeg.version, 3);
    EXPECT_EQ(textOf(read.record.title), "New") << "the old tag is not read";
    EXPECT_EQ(read.record.tagKind, 4);
}

TEST(StreamAnalysis, ATagClaimingMoreThanTheFileLeavesNoStream)
{
    Bytes file = concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A"))}), streamOf(kPlainHeader, 2000)});
    file[6] = 0x7F;  // synchsafe size far beyond the file
    const MemoryRead read = readFile(file);
    EXPECT_FALSE(read.read);
    EXPECT_EQ(textOf(read.record.title), "A") << "the tag read stays in the record";
}

// ---------------------------------------------------------------------------------------------
// A candidate header counts only when the next frame of the same stream follows it, or when its
// frame ends at the end of the file or at the ID3v1 tag.

struct ConfirmationCase {
    std::string name;
    std::array<uint8_t, 4> header;
    size_t frameLength;
    Bytes behind;  // what stands at the computed end of the first frame
    bool found;
};

void PrintTo(const ConfirmationCase& row, std::ostream* out) { *out << row.name; }

class FirstFrame : public ::testing::TestWithParam<ConfirmationCase> { };

TEST_P(FirstFrame, IsConfirmedByWhatFollowsIt)
{
    const ConfirmationCase& c = GetParam();
    Bytes frame(c.frameLength, 0);
    std::copy(c.header.begin(), c.header.end(), frame.begin());
    const MemoryRead read = readFile(concat({Bytes(100, 0), frame, c.behind}));
    EXPECT_EQ(read.read, c.found);
}

const Bytes kTagAtTheEnd = concat({ByteWriter().text("TAG"), Bytes(125, 0)});

INSTANTIATE_TEST_SUITE_P(Cases, FirstFrame,
    ::testing::Values(
        ConfirmationCase{"SameStreamFollows", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFB, 0x90, 0x00}, true},
        ConfirmationCase{
            "OtherBitRateAndModeFollow", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFA, 0xE0, 0xC4}, true},
        ConfirmationCase{"PaddedFrame", {0xFF, 0xFB, 0x92, 0x00}, 418, Bytes{0xFF, 0xFB, 0x90, 0x00}, true},
        ConfirmationCase{
            "PaddedFrameOneByteShort", {0xFF, 0xFB, 0x92, 0x00}, 417, Bytes{0xFF, 0xFB, 0x90, 0x00}, false},
        ConfirmationCase{"Mpeg1At48000", {0xFF, 0xFB, 0x94, 0x00}, 384, Bytes{0xFF, 0xFB, 0x94, 0x00}, true},
        ConfirmationCase{"Mpeg2Layer3HalfFrames", {0xFF, 0xF3, 0x40, 0xC4}, 104, Bytes{0xFF, 0xF3, 0x40, 0xC4}, true},
        ConfirmationCase{"Mpeg2Layer2FullFrames", {0xFF, 0xF5, 0x84, 0x00}, 384, Bytes{0xFF, 0xF5, 0x84, 0x00}, true},
        ConfirmationCase{"Mpeg25Layer3", {0xFF, 0xE3, 0x20, 0xC4}, 104, Bytes{0xFF, 0xE3, 0x20, 0xC4}, true},
        ConfirmationCase{"Mpeg1Layer2", {0xFF, 0xFD, 0xA4, 0x04}, 576, Bytes{0xFF, 0xFD, 0xA4, 0x04}, true},
        ConfirmationCase{
            "OtherSamplingRateFollows", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFB, 0x94, 0x00}, false},
        ConfirmationCase{"OtherLayerFollows", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFD, 0x90, 0x00}, false},
        ConfirmationCase{"OtherVersionFollows", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xF3, 0x90, 0x00}, false},
        ConfirmationCase{"RefusedHeaderFollows", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFB, 0xF0, 0x00}, false},
        ConfirmationCase{"ZerosFollow", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes(1000, 0), false},
        ConfirmationCase{"EndsAtTheEndOfTheFile", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{}, true},
        ConfirmationCase{"EndsAtTheID3v1Tag", {0xFF, 0xFB, 0x90, 0x00}, 417, kTagAtTheEnd, true},
        ConfirmationCase{"EndsBeforeSomethingElseThanTheTag", {0xFF, 0xFB, 0x90, 0x00}, 417,
            concat({ByteWriter().text("TAX"), Bytes(125, 0)}), false},
        ConfirmationCase{"CutBeforeTheNextHeaderEnds", {0xFF, 0xFB, 0x90, 0x00}, 417, Bytes{0xFF, 0xFB}, false},
        ConfirmationCase{"RunsPastTheEndOfTheFile", {0xFF, 0xFB, 0x90, 0x00}, 300, Bytes{}, false}),
    caseName<ConfirmationCase>);

TEST(FirstFrame, AnUnconfirmedCandidateIsPassedAndTheSearchGoesOn)
{
    // A lone header in the junk, then the stream.
    const Bytes file =
        concat({Bytes(50, 0), Bytes{0xFF, 0xE3, 0x20, 0xC4}, Bytes(300, 0), streamOf(kPlainHeader, 5000)});
    const MemoryRead read = readFile(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.mpeg.version, 3);
    EXPECT_EQ(read.record.durationSeconds, 5000u * 8 / 1000 / 128);
}

TEST(FirstFrame, RandomBytesAreNoStream)
{
    std::mt19937 random(9);
    Bytes junk(300000);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
    EXPECT_FALSE(readFile(junk).read);
}

TEST(FirstFrame, TheSearchEndsAMebibyteBehindTheTag)
{
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A"))}, 100);
    const Bytes near = concat({tag, Bytes((1 << 20) - 4, 0), streamOf(kPlainHeader, 2000)});
    EXPECT_TRUE(readFile(near).read);
    MemoryFiles files;
    const Bytes far = concat({tag, Bytes(3 << 20, 0), streamOf(kPlainHeader, 2000)});
    const NMBStringRef path = files.add("far.mp3", far);
    audioRecord record;
    EXPECT_FALSE(mpegGetFileInfo(path, &record));
    EXPECT_EQ(textOf(record.title), "A");
    EXPECT_LT(files.bytesRead(), (1u << 20) + 2 * 65536u) << "nothing read beyond the span";
}

// ---------------------------------------------------------------------------------------------
// The frame search skips to the next 0xFF inside the window; it must find what a byte-by-byte
// search finds.

bool referenceAccepts(const uint8_t* b)
{
    const uint32_t version = (b[1] >> 3) & 3;
    const uint32_t layer = (b[1] >> 1) & 3;
    const uint32_t bitRate = b[2] >> 4;
    const uint32_t sampling = (b[2] >> 2) & 3;
    return b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && version != 1 && (layer == 1 || layer == 2) && bitRate != 0 &&
        bitRate != 15 && sampling != 3;
}

bool referenceConfirms(const Bytes& bytes, uint64_t p)
{
    const size_t length = frameLengthOf({bytes[p], bytes[p + 1], bytes[p + 2], bytes[p + 3]});
    if (p + length == bytes.size()) return true;
    if (p + length + 4 > bytes.size()) return false;
    const uint8_t* next = bytes.data() + p + length;
    if (bytes.size() - (p + length) == 128 && next[0] == 'T' && next[1] == 'A' && next[2] == 'G') return true;
    return referenceAccepts(next) && next[1] == bytes[p + 1] && (next[2] & 0x0C) == (bytes[p + 2] & 0x0C);
}

std::optional<uint64_t> referenceSearch(const Bytes& bytes, uint64_t start)
{
    for (uint64_t p = start; p + 4 <= bytes.size(); ++p) {
        if (referenceAccepts(bytes.data() + p) && referenceConfirms(bytes, p)) return p;
    }
    return std::nullopt;
}

std::optional<uint64_t> searchThroughTheCache(
    const Bytes& bytes, uint64_t start, uint32_t capacity, int* reads = nullptr)
{
    MemoryFiles files;
    const NMBStringRef path = files.add("junk", bytes);
    readCache cache;
    std::optional<uint64_t> found;
    if (rcOpenCache(&cache, feOpenExistingDataFile(path, 0), capacity) == noErr) {
        uint64_t position = 0;
        uint32_t header = 0;
        if (mpegFindFirstFrame(&cache, start, &position, &header)) {
            found = position;
            EXPECT_EQ(header >> 24, 0xFFu);
        }
    }
    rcCloseCacheAndFile(&cache);
    if (reads != nullptr) *reads = files.reads();
    return found;
}

// Junk that is dense in 0xFF bytes and in headers that are refused by one field.
Bytes hostileJunk(size_t size, std::mt19937& random)
{
    static constexpr std::array<std::array<uint8_t, 4>, 6> kNearHeaders{{
        {0xFF, 0xFB, 0xF0, 0x00},
        {0xFF, 0xFB, 0x9C, 0x00},
        {0xFF, 0xFF, 0x90, 0x00},
        {0xFF, 0xEB, 0x90, 0x00},
        {0xFF, 0xF9, 0x90, 0x00},
        {0xFF, 0xFB, 0x0F, 0x00},
    }};
    Bytes junk;
    while (junk.size() < size) {
        const uint32_t pick = random() % 4;
        if (pick == 0) {
            const auto& near = kNearHeaders[random() % kNearHeaders.size()];
            junk.insert(junk.end(), near.begin(), near.end());
        } else if (pick == 1) {
            junk.push_back(0xFF);
        } else {
            junk.push_back(static_cast<uint8_t>(random() % 0xC0));  // never 0xFF, never a second sync byte
        }
    }
    junk.resize(size);
    // What follows often begins right behind an 0xFF, where a search that skips too far misses it.
    if (size > 0 && random() % 2 == 0) junk.back() = 0xFF;
    return junk;
}

TEST(FrameSearch, SkippingToTheNext0xFFFindsWhatTheByteByByteSearchFinds)
{
    std::mt19937 random(20210615);
    for (const uint32_t capacity : {4u, 5u, 7u, 64u, 512u, 4096u, 65536u}) {
        for (int round = 0; round < 40; ++round) {
            const size_t junkSize = random() % 3000;
            Bytes file = hostileJunk(junkSize, random);
            if (round % 4 != 3) {
                static constexpr std::array<std::array<uint8_t, 4>, 2> kHeaders{
                    {{0xFF, 0xFB, 0x90, 0x00}, {0xFF, 0xE3, 0x20, 0xC4}}};
                const auto& h = kHeaders[static_cast<size_t>(round % 2)];
                const Bytes frames = streamOf({h[0], h[1], h[2], h[3]}, 2 * frameLengthOf({h[0], h[1], h[2], h[3]}));
                file.insert(file.end(), frames.begin(), frames.end());
            }
            file.resize(file.size() + random() % 20, 0x00);
            const uint64_t start = round % 5 == 0 ? random() % (junkSize + 1) : 0;
            EXPECT_EQ(searchThroughTheCache(file, start, capacity), referenceSearch(file, start))
                << "capacity " << capacity << ", round " << round;
        }
    }
}

TEST(FrameSearch, JunkFullOf0xFFBytesThatAreNoHeaders)
{
    for (const uint32_t capacity : {512u, 4096u, 65536u}) {
        // FF FF ... is a Layer I sync pattern, refused at every position.
        Bytes file(100000, 0xFF);
        EXPECT_EQ(searchThroughTheCache(file, 0, capacity), std::nullopt);
        // A header right behind the run: FF FF FB 90 is refused, FF FB 90 00 taken.
        const Bytes frames = streamOf(kPlainHeader, 2 * kPlainFrameLength);
        file.insert(file.end(), frames.begin(), frames.end());
        EXPECT_EQ(searchThroughTheCache(file, 0, capacity), referenceSearch(file, 0));
        EXPECT_EQ(searchThroughTheCache(file, 0, capacity), uint64_t{100000});
        Bytes file2(100000, 0xFF);
        file2.push_back(0x00);
        file2.insert(file2.end(), frames.begin(), frames.end());
        EXPECT_EQ(searchThroughTheCache(file2, 0, capacity), uint64_t{100001});
    }
}

TEST(FrameSearch, AHeaderStraddlingAWindowBoundary)
{
    for (size_t at = 505; at <= 515; ++at) {
        Bytes file(2000, 0x00);
        const Bytes frames = streamOf(kPlainHeader, 2 * kPlainFrameLength);
        std::copy(frames.begin(), frames.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
        file[at - 3] = 0xFF;  // an 0xFF that starts no header just before
        EXPECT_EQ(searchThroughTheCache(file, 0, 512), uint64_t{at});
        EXPECT_EQ(searchThroughTheCache(file, 100, 512), uint64_t{at});
    }
}

TEST(FrameSearch, OneReadPerWindowOverJunk)
{
    Bytes file(1 << 20, 0);
    const Bytes frames = streamOf(kPlainHeader, 2 * kPlainFrameLength);
    file.insert(file.end(), frames.begin(), frames.end());
    int reads = 0;
    EXPECT_EQ(searchThroughTheCache(file, 0, 65536, &reads), uint64_t{1 << 20});
    EXPECT_LE(reads, 18);
}

TEST(FrameSearch, StartBeyondTheEndFindsNothing)
{
    const Bytes file = streamOf(kPlainHeader, kPlainFrameLength);
    EXPECT_EQ(searchThroughTheCache(file, 97, 65536), std::nullopt);
    EXPECT_EQ(searchThroughTheCache(file, 5000, 65536), std::nullopt);
    EXPECT_EQ(searchThroughTheCache(file, 0, 65536), uint64_t{0});
}

// ---------------------------------------------------------------------------------------------
// "Xing", "Info" and "VBRI" headers: the duration is frames × samples per frame ÷ rate (MPEG-2
// and 2.5 Layer III frames hold 576 samples); the average bit rate's steps are in single precision.

// A stream whose first frame has the header, and "Xing", flags and frame count (and the byte
// count, when given) at `distance`; `bytesFromXing` bytes from the "Xing" header to the end.
Bytes xingStream(std::initializer_list<uint8_t> header, size_t distance, uint32_t flags, uint32_t frames,
    size_t bytesFromXing, std::string_view identifier = "Xing", std::optional<uint32_t> byteCount = {})
{
    Bytes file = streamOf(header, distance + bytesFromXing);
    ByteWriter xing;
    xing.text(identifier).be32(flags).be32(frames);
    if (byteCount) xing.be32(*byteCount);
    std::copy(xing.get().begin(), xing.get().end(), file.begin() + static_cast<std::ptrdiff_t>(distance));
    return file;
}

// Fraunhofer's header, 36 bytes into the frame whatever the version and mode.
Bytes vbriStream(std::initializer_list<uint8_t> header, uint32_t bytes, uint32_t frames, size_t fileSize)
{
    Bytes file = streamOf(header, fileSize);
    const Bytes vbri = ByteWriter().text("VBRI").be16(1).be16(1105).be16(75).be32(bytes).be32(frames).be16(100);
    std::copy(vbri.begin(), vbri.end(), file.begin() + 36);
    return file;
}

struct XingCase {
    std::string name;
    std::array<uint8_t, 4> header;
    size_t distance;
    uint32_t flags;
    uint32_t frames;
    size_t bytesFromXing;
    uint32_t bitRate;
    uint32_t seconds;
    uint8_t vbr;
};

void PrintTo(const XingCase& row, std::ostream* out) { *out << row.name; }

class XingHeader : public ::testing::TestWithParam<XingCase> { };

TEST_P(XingHeader, GivesTheAverages)
{
    const XingCase& c = GetParam();
    const MemoryRead read = readFile(xingStream(
        {c.header[0], c.header[1], c.header[2], c.header[3]}, c.distance, c.flags, c.frames, c.bytesFromXing));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.bitRate, c.bitRate);
    EXPECT_EQ(read.record.durationSeconds, c.seconds);
    EXPECT_EQ(read.record.isVbr, c.vbr);
}

INSTANTIATE_TEST_SUITE_P(Cases, XingHeader,
    ::testing::Values(
        // 500 bytes per frame, product 22,050,000, 153 kbit/s; 10000 × 1152 ÷ 44100 = 261.2 s.
        XingCase{"Mpeg1Stereo", {0xFF, 0xFB, 0x90, 0x00}, 36, 15, 10000, 5000000, 153, 261, 1},
        XingCase{"Mpeg1Mono", {0xFF, 0xFB, 0x90, 0xC0}, 21, 1, 10000, 5000000, 153, 261, 1},
        XingCase{"Mpeg1Layer2", {0xFF, 0xFD, 0x90, 0x00}, 36, 1, 10000, 5000000, 153, 261, 1},
        // 576 samples per frame: 24000 × 500 ÷ 72000; 10000 × 576 ÷ 24000 = 240 s.
        XingCase{"Mpeg2Layer3Stereo", {0xFF, 0xF3, 0x84, 0x00}, 21, 1, 10000, 5000000, 166, 240, 1},
        XingCase{"Mpeg2Layer3Mono", {0xFF, 0xF3, 0x84, 0xC0}, 13, 1, 10000, 5000000, 166, 240, 1},
        XingCase{"Mpeg25Layer3", {0xFF, 0xE3, 0x80, 0x00}, 21, 1, 10000, 5000000, 76, 522, 1},
        // MPEG-2 Layer II frames hold 1152 samples: 144000 as written; 10000 × 1152 ÷ 24000 = 480 s.
        XingCase{"Mpeg2Layer2", {0xFF, 0xF5, 0x84, 0x00}, 21, 1, 10000, 5000000, 83, 480, 1},
        // Single precision: 10400 ÷ 7 × 44100 is 65,519,996 in floats (454), 65,520,000 exactly (455).
        XingCase{"SinglePrecisionSteps", {0xFF, 0xFB, 0x90, 0x00}, 36, 1, 7, 10400, 454, 0, 1},
        // 78 frames of 1152 samples at 44100 Hz are 2.04 s: whole seconds, nothing taken off.
        XingCase{"TwoPointZeroFourSeconds", {0xFF, 0xFB, 0x90, 0x00}, 36, 1, 78, 30000, 117, 2, 1},
        XingCase{"OneFrame", {0xFF, 0xFB, 0x90, 0x00}, 36, 1, 1, kPlainFrameLength - 36, 116, 0, 1},
        // Not an averages header: the frame estimate stands.
        XingCase{"FlagsWithoutFrameCount", {0xFF, 0xFB, 0x90, 0x00}, 36, 14, 10000, 5000000, 128, 312, 0},
        XingCase{"FrameCountZero", {0xFF, 0xFB, 0x90, 0x00}, 36, 15, 0, 5000000, 128, 312, 0},
        XingCase{"AtTheMonoDistanceOfAStereoFrame", {0xFF, 0xFB, 0x90, 0x00}, 21, 15, 10000, 5000000, 128, 312, 0},
        XingCase{"AtTheStereoDistanceOfAMonoFrame", {0xFF, 0xFB, 0x90, 0xC0}, 36, 15, 10000, 5000000, 128, 312, 0}),
    caseName<XingCase>);

TEST(XingHeaders, TheByteCountGivesTheAverageWhenItsFlagIsSet)
{
    // 4,000,000 bytes in 10000 frames: 400 a frame, 44100 × 400 ÷ 144000 = 122.5.
    const MemoryRead counted = readFile(xingStream(kPlainHeader, 36, 3, 10000, 5000000, "Xing", 4000000));
    EXPECT_EQ(counted.record.bitRate, 122u);
    EXPECT_EQ(counted.record.durationSeconds, 261u);
    // Without the flag the same word is not a byte count: the bytes to the end count.
    const MemoryRead uncounted = readFile(xingStream(kPlainHeader, 36, 1, 10000, 5000000, "Xing", 4000000));
    EXPECT_EQ(uncounted.record.bitRate, 153u);
}

TEST(XingHeaders, InfoGivesTheDurationAndNoVbrMark)
{
    // A cut file: the frame count still tells the stream's length; the header's rate stands.
    const MemoryRead read = readFile(xingStream(kPlainHeader, 36, 15, 10000, 50000, "Info"));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.isVbr, 0);
    EXPECT_EQ(read.record.bitRate, 128u);
    EXPECT_EQ(read.record.durationSeconds, 261u);
}

TEST(XingHeaders, InfoWithoutAFrameCountKeepsTheEstimate)
{
    const MemoryRead read = readFile(xingStream(kPlainHeader, 36, 14, 10000, 50000, "Info"));
    EXPECT_EQ(read.record.durationSeconds, 50036u * 8 / 1000 / 128);
}

struct VbriCase {
    std::string name;
    std::array<uint8_t, 4> header;
    uint32_t bytes;
    uint32_t frames;
    uint32_t bitRate;
    uint32_t seconds;
};

void PrintTo(const VbriCase& row, std::ostream* out) { *out << row.name; }

class VbriHeader : public ::testing::TestWithParam<VbriCase> { };

TEST_P(VbriHeader, GivesTheAverages)
{
    const VbriCase& c = GetParam();
    const MemoryRead read =
        readFile(vbriStream({c.header[0], c.header[1], c.header[2], c.header[3]}, c.bytes, c.frames, 60000));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.bitRate, c.bitRate);
    EXPECT_EQ(read.record.durationSeconds, c.seconds);
    EXPECT_EQ(read.record.isVbr, c.frames != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VbriHeader,
    ::testing::Values(
        // 500 bytes a frame; 8,500 frames of 1152 samples at 44100 Hz: 222 s.
        VbriCase{"Mpeg1Stereo", {0xFF, 0xFB, 0x90, 0x00}, 4250000, 8500, 153, 222},
        VbriCase{"Mpeg1Mono", {0xFF, 0xFB, 0x90, 0xC0}, 4250000, 8500, 153, 222},
        // 576 samples a frame at 24000 Hz: 10000 frames are 240 s; 24000 × 500 ÷ 72000.
        VbriCase{"Mpeg2Layer3Mono", {0xFF, 0xF3, 0x84, 0xC0}, 5000000, 10000, 166, 240},
        // No frames: no header; the frame estimate stands.
        VbriCase{"NoFrames", {0xFF, 0xFB, 0x90, 0x00}, 4250000, 0, 128, 60000 * 8 / 1000 / 128}),
    caseName<VbriCase>);

TEST(XingHeaders, AnUnreadableHeaderKeepsTheEstimate)
{
    // One 24-byte frame of MPEG-2 Layer III at 8 kbit/s and 24000 Hz, the whole file: the header
    // 21 bytes in is cut by the end of the frame.
    Bytes file = streamOf({0xFF, 0xF3, 0x14, 0x00}, 24);
    std::copy_n("Xin", 3, file.begin() + 21);
    const MemoryRead read = readFile(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.isVbr, 0);
    EXPECT_EQ(read.record.bitRate, 8u);
}

TEST(XingHeaders, AfterAnID3v2Tag)
{
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A"))}, 100);
    const MemoryRead read = readFile(concat({tag, xingStream(kPlainHeader, 36, 15, 10000, 5000000)}));
    EXPECT_EQ(read.record.bitRate, 153u);
    EXPECT_EQ(read.record.durationSeconds, 261u);
}

// ---------------------------------------------------------------------------------------------
// Durations above 65535 s. Sparse files, so that nothing of their size is written.

NMBStringRef sparseFile(const TempDir& dir, const Bytes& head, uintmax_t size)
{
    const std::string path = dir.write("long.mp3", head);
    std::filesystem::resize_file(path, size);
    return pathRef(path);
}

TEST(Durations, AboveSixteenBitsFromTheFrameEstimate)
{
    const TempDir dir;
    audioRecord record;
    // MPEG-2 Layer III, 8 kbit/s: 100,000,000 bytes last 100,000 s.
    ASSERT_TRUE(mpegGetFileInfo(sparseFile(dir, streamOf({0xFF, 0xF3, 0x10, 0xC4}, 52), 100000000), &record));
    EXPECT_EQ(record.bitRate, 8u);
    EXPECT_EQ(record.durationSeconds, 100000u);
}

TEST(Durations, AboveSixteenBitsFromTheXingHeader)
{
    const TempDir dir;
    audioRecord record;
    const Bytes head = xingStream(kPlainHeader, 36, 1, 10000000, 2 * kPlainFrameLength);
    ASSERT_TRUE(mpegGetFileInfo(sparseFile(dir, head, 100000000), &record));
    EXPECT_EQ(record.bitRate, 3u);
    EXPECT_EQ(record.durationSeconds, 261224u);  // 10,000,000 × 1152 ÷ 44100
}

// ---------------------------------------------------------------------------------------------
// ID3v1 and ID3v1.1 (texts in ISO-8859-1).

Bytes field(const Bytes& text, size_t length)
{
    Bytes bytes = text;
    bytes.resize(length, 0);
    return bytes;
}

Bytes text(std::string_view characters) { return ByteWriter().text(characters); }

Bytes withID3v1(const ID3v1Fields& fields, const Bytes& head = {})
{
    return concat({head, streamOf(kPlainHeader, 10000), id3v1Tag(fields)});
}

// ---------------------------------------------------------------------------------------------
// The exact length in milliseconds and the channel count.

struct ExactLengthCase {
    std::string name;
    Bytes file;
    uint64_t milliseconds;
};

void PrintTo(const ExactLengthCase& row, std::ostream* out) { *out << row.name; }

class ExactLength : public ::testing::TestWithParam<ExactLengthCase> { };

TEST_P(ExactLength, FromTheFrameCountElseTheBytesAtTheRate)
{
    const MemoryRead read = readFile(GetParam().file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.durationMs, GetParam().milliseconds);
}

Bytes taggedStream(const Bytes& stream) { return concat({id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "A"))}), stream}); }

INSTANTIATE_TEST_SUITE_P(Cases, ExactLength,
    ::testing::Values(
        // 10000 × 1152 × 1000 ÷ 44100 = 261224.5: the seconds say 261 and hide the rest.
        ExactLengthCase{"XingFrames", xingStream(kPlainHeader, 36, 15, 10000, 5000000), 261224},
        ExactLengthCase{"InfoFrames", xingStream(kPlainHeader, 36, 15, 10000, 50000, "Info"), 261224},
        // 576 samples a frame at 24000 Hz: 24 ms each.
        ExactLengthCase{"XingFramesOfHalfLength", xingStream({0xFF, 0xF3, 0x84, 0x00}, 21, 1, 10000, 5000000), 240000},
        ExactLengthCase{"VbriFrames", vbriStream(kPlainHeader, 4250000, 8500, 60000), 222040},
        // 128 kbit/s are 16 bytes a millisecond.
        ExactLengthCase{"ConstantRate", streamOf(kPlainHeader, 100000), 6250},
        ExactLengthCase{"ConstantRateBehindJunk", concat({Bytes(1000, 0), streamOf(kPlainHeader, 100000)}), 6250},
        ExactLengthCase{"ConstantRateWithoutTheID3v1Tag", withID3v1(ID3v1Fields{}), 625},
        // With texts in the ID3v2 tag, the end of the file is not read: its tag counts as stream.
        ExactLengthCase{
            "ID3v1TagNotLookedFor", taggedStream(concat({streamOf(kPlainHeader, 9872), Bytes(128, 0)})), 625}),
    caseName<ExactLengthCase>);

TEST(ChannelCount, OneForMonoTwoForTheOtherModes)
{
    const std::pair<uint8_t, uint16_t> modes[] = {{0x00, 2}, {0x40, 2}, {0x80, 2}, {0xC0, 1}};
    for (const auto& [modeBits, channels] : modes) {
        const MemoryRead read = readFile(streamOf({0xFF, 0xFB, 0x90, modeBits}, 10000));
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.record.channels, channels) << int{modeBits};
    }
}

TEST(ID3v1, TextsAreLatin1AndTrimmed)
{
    ID3v1Fields fields;
    fields.title = text("Caf\xE9 Noir");
    fields.artist = text("Zo\xEB  ");
    fields.album = Bytes{'A', 0, 'B', ' ', 0, ' '};
    fields.year = text("2021");
    fields.comment = text("Enregistr\xE9");
    fields.genre = 17;
    const MemoryRead read = readFile(withID3v1(fields));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.tagKind, 1);
    EXPECT_EQ(textOf(read.record.title), "Café Noir");
    EXPECT_EQ(textOf(read.record.artist), "Zoë");
    EXPECT_EQ(textOf(read.record.album), "A") << "the text ends at its first zero";
    EXPECT_EQ(read.record.year, 2021);
    EXPECT_EQ(textOf(read.record.comment), "Enregistré");
    EXPECT_EQ(read.record.genreNumber, 17);
    EXPECT_EQ(textOf(read.record.genreText), "Rock");
    EXPECT_EQ(read.record.track, 0);
}

TEST(ID3v1, FieldsOfSpacesStoreNothing)
{
    ID3v1Fields fields;
    fields.title = Bytes(30, ' ');
    fields.artist = Bytes(30, 0);
    fields.year = text("    ");
    const MemoryRead read = readFile(withID3v1(fields));
    EXPECT_EQ(read.record.tagKind, 1);
    EXPECT_TRUE(read.record.title.isNull());
    EXPECT_TRUE(read.record.artist.isNull());
    EXPECT_TRUE(read.record.album.isNull());
    EXPECT_TRUE(read.record.comment.isNull());
    EXPECT_EQ(read.record.year, 0);
}

TEST(ID3v1, Version11Track)
{
    ID3v1Fields fields;
    fields.comment = field(text("Twenty-eight bytes of comment"), 30);
    fields.comment[28] = 0;
    fields.comment[29] = 200;
    const MemoryRead read = readFile(withID3v1(fields));
    EXPECT_EQ(read.record.track, 200);
    EXPECT_EQ(textOf(read.record.comment), "Twenty-eight bytes of commen");
}

TEST(ID3v1, ThirtyByteCommentWhenByte125IsNotZero)
{
    ID3v1Fields fields;
    fields.comment = text("Thirty bytes of comment, all 30");
    fields.comment.resize(30);
    const MemoryRead read = readFile(withID3v1(fields));
    EXPECT_EQ(read.record.track, 0);
    EXPECT_EQ(textOf(read.record.comment), "Thirty bytes of comment, all 3");
}

TEST(ID3v1, ZeroTrackByteIsNoTrack)
{
    ID3v1Fields fields;
    fields.comment = text("Short");
    const MemoryRead read = readFile(withID3v1(fields));
    EXPECT_EQ(read.record.track, 0);
    EXPECT_EQ(textOf(read.record.comment), "Short");
}

struct GenreByteCase {
    std::string name;
    uint8_t byte;
    int16_t genre;
    int nameCode;  // -1: no name
};

void PrintTo(const GenreByteCase& row, std::ostream* out) { *out << row.name; }

class ID3v1Genre : public ::testing::TestWithParam<GenreByteCase> { };

TEST_P(ID3v1Genre, IsASignedByteWithItsName)
{
    const GenreByteCase& c = GetParam();
    ID3v1Fields fields;
    fields.genre = c.byte;
    const MemoryRead read = readFile(withID3v1(fields));
    EXPECT_EQ(read.record.genreNumber, c.genre);
    EXPECT_EQ(textOf(read.record.genreText), c.nameCode >= 0 ? genreName(c.nameCode) : "<null>");
}

INSTANTIATE_TEST_SUITE_P(GenreBytes, ID3v1Genre,
    ::testing::Values(GenreByteCase{"Blues", 0, 0, 0}, GenreByteCase{"Other", 12, 12, 12},
        GenreByteCase{"LastOfTheFirstList", 125, 125, 125}, GenreByteCase{"FirstOfTheExtension", 126, 126, 126},
        GenreByteCase{"LastOfTheExtension", 191, 191, 191}, GenreByteCase{"BeyondTheList", 192, -64, -1},
        GenreByteCase{"Byte200", 200, -56, -1}, GenreByteCase{"None", 255, -1, -1}),
    caseName<GenreByteCase>);

TEST(ID3v1, ReadWhenTheID3v2TagHasOnlyAComposer)
{
    ID3v1Fields fields;
    fields.title = text("V1 title");
    fields.genre = 255;
    const Bytes v2 = id3Tag(3, {id3Frame(3, "TCOM", id3Text(0, "Composer")), id3Frame(3, "TCON", id3Text(0, "(17)"))});
    const MemoryRead read = readFile(withID3v1(fields, v2));
    EXPECT_EQ(read.record.tagKind, 1);
    EXPECT_EQ(textOf(read.record.title), "V1 title");
    EXPECT_EQ(textOf(read.record.composer), "Composer");
    EXPECT_EQ(textOf(read.record.genreText), "Rock") << "genre 255 is none and leaves the ID3v2 genre";
}

TEST(ID3v1, ReadWhenTheID3v2TextsAreEmpty)
{
    ID3v1Fields fields;
    fields.artist = text("V1 artist");
    const Bytes v2 = id3Tag(4, {id3Frame(4, "TIT2", Bytes{0}), id3Frame(4, "TALB", Bytes{3, 0})});
    const MemoryRead read = readFile(withID3v1(fields, v2));
    EXPECT_EQ(read.record.tagKind, 1);
    EXPECT_EQ(textOf(read.record.title), "") << "an empty v1 field stores nothing";
    EXPECT_EQ(textOf(read.record.artist), "V1 artist");
}

TEST(ID3v1, NotReadWhenTheID3v2TagHasATitle)
{
    ID3v1Fields fields;
    fields.title = text("V1 title");
    fields.year = text("1999");
    fields.genre = 12;
    const Bytes v2 = id3Tag(4, {id3Frame(4, "TIT2", id3Text(3, "V2 title")), id3Frame(4, "TCON", id3Text(0, "Jazz"))});
    const MemoryRead read = readFile(withID3v1(fields, v2));
    EXPECT_EQ(read.record.tagKind, 4);
    EXPECT_EQ(textOf(read.record.title), "V2 title");
    EXPECT_EQ(textOf(read.record.genreText), "Jazz");
    EXPECT_EQ(read.record.year, 0);
    EXPECT_EQ(read.record.genreNumber, 0);
}

TEST(ID3v1, NotReadWhenTheID3v2TagHasACommentOnly)
{
    ID3v1Fields fields;
    fields.title = text("V1 title");
    const Bytes v2 = id3Tag(3, {id3Frame(3, "COMM", ByteWriter().u8(0).text("eng").u8(0).text("Note"))});
    const MemoryRead read = readFile(withID3v1(fields, v2));
    EXPECT_EQ(read.record.tagKind, 3);
    EXPECT_TRUE(read.record.title.isNull());
}

TEST(ID3v1, FilesShorterThanATagStillRead)
{
    // Two frames of MPEG-2 Layer III at 8 kbit/s, 26 bytes each.
    const MemoryRead read = readFile(streamOf({0xFF, 0xF3, 0x10, 0xC4}, 52));
    EXPECT_TRUE(read.read);
    EXPECT_EQ(read.record.tagKind, 0);
}

TEST(ID3v1, ATagRightBehindTheOnlyFrame)
{
    ID3v1Fields fields;
    fields.title = text("T");
    const MemoryRead read = readFile(concat({streamOf(kPlainHeader, kPlainFrameLength), id3v1Tag(fields)}));
    EXPECT_TRUE(read.read);
    EXPECT_EQ(textOf(read.record.title), "T");
}

// ---------------------------------------------------------------------------------------------
// The real fixtures, with the values of tests/fixtures/README.md.

struct FixtureCase {
    std::string name;
    std::string file;
    uint8_t version;
    uint8_t layer;
    uint32_t samplingRate;
    uint32_t bitRate;
    uint8_t channelMode;
    uint8_t vbr;
    uint32_t seconds;
    uint16_t tagVersion;
};

void PrintTo(const FixtureCase& row, std::ostream* out) { *out << row.name; }

class Fixture : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(Fixture, ReadsTheStream)
{
    const FixtureCase& c = GetParam();
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath(c.file)), &record));
    EXPECT_EQ(record.mpeg.version, c.version);
    EXPECT_EQ(record.mpeg.layer, c.layer);
    EXPECT_EQ(record.mpeg.protectionBit, 1);
    EXPECT_EQ(record.sampleRate, c.samplingRate);
    EXPECT_EQ(record.bitRate, c.bitRate);
    EXPECT_EQ(record.channelMode, c.channelMode);
    EXPECT_EQ(record.isVbr, c.vbr);
    EXPECT_EQ(record.durationSeconds, c.seconds);
    EXPECT_EQ(record.tagKind, c.tagVersion);
}

// Header frames give the durations: "Info" 78 × 1152 ÷ 44100 (cbr-128k), "Xing" 78 × 1152 ÷ 44100
// (vbr) and 86 × 576 ÷ 24000 (MPEG-2), each 2.04 s.
INSTANTIATE_TEST_SUITE_P(Mpeg, Fixture,
    ::testing::Values(FixtureCase{"Cbr128k", "cbr-128k-44100-stereo.mp3", 3, 1, 44100, 128, 1, 0, 2, 0},
        FixtureCase{"VbrXing", "vbr-xing-lame.mp3", 3, 1, 44100, 93, 1, 1, 2, 0},
        FixtureCase{"Mpeg2Mono", "mpeg2-layer3-22050-mono.mp3", 2, 1, 22050, 32, 3, 0, 2, 0},
        FixtureCase{"Mpeg2VbrXing", "mpeg2-layer3-24000-vbr-xing.mp3", 2, 1, 24000, 29, 1, 1, 2, 0},
        FixtureCase{"Mpeg25Mono", "mpeg25-layer3-11025-mono.mp3", 0, 1, 11025, 16, 3, 0, 2, 0},
        FixtureCase{"Cbr64kNoInfo", "cbr-64k-no-info-frame.mp3", 3, 1, 44100, 64, 3, 0, 1, 0},
        FixtureCase{"Layer2", "layer2-48000.mp2", 3, 2, 48000, 192, 0, 0, 2, 0},
        FixtureCase{"ID3v11", "id3v1.1-track.mp3", 3, 1, 44100, 64, 3, 0, 1, 1},
        FixtureCase{"ID3v23Latin1", "id3v23-latin1.mp3", 3, 1, 44100, 64, 3, 0, 1, 3},
        FixtureCase{"ID3v23Utf16", "id3v23-utf16.mp3", 3, 1, 44100, 64, 3, 0, 1, 3},
        FixtureCase{"ID3v24Latin1", "id3v24-latin1.mp3", 3, 1, 44100, 64, 3, 0, 1, 4},
        FixtureCase{"ID3v24Utf16", "id3v24-utf16.mp3", 3, 1, 44100, 64, 3, 0, 1, 4},
        FixtureCase{"ID3v24Utf16be", "id3v24-utf16be.mp3", 3, 1, 44100, 64, 3, 0, 1, 4},
        FixtureCase{"ID3v24Utf8", "id3v24-utf8.mp3", 3, 1, 44100, 64, 3, 0, 1, 4},
        FixtureCase{"ID3v23LameMixed", "id3v23-lame-mixed.mp3", 3, 1, 44100, 64, 3, 0, 1, 3},
        FixtureCase{"ApicJpeg", "apic-jpeg-front-cover.mp3", 3, 1, 44100, 64, 3, 0, 1, 3},
        FixtureCase{"ApicPng", "apic-png.mp3", 3, 1, 44100, 64, 3, 0, 1, 4},
        FixtureCase{"ID3v23Tdrc", "id3v23-tdrc.mp3", 0, 1, 8000, 8, 3, 0, 1, 3},
        FixtureCase{"InfoFrameOfACutFile", "info-frame-cut-222s.mp3", 3, 1, 44100, 64, 3, 0, 222, 0},
        FixtureCase{"TitleWithITunNorm", "title-with-itunnorm.mp3", 0, 1, 8000, 8, 3, 0, 1, 4},
        FixtureCase{"TwoID3v2Tags", "two-id3v2-tags.mp3", 0, 1, 8000, 8, 3, 0, 1, 4}),
    caseName<FixtureCase>);

struct FixtureTags {
    std::string name;
    std::string file;
    std::string album;
    std::string genre;
    std::string lyrics;
    std::string comment;
};

void PrintTo(const FixtureTags& row, std::ostream* out) { *out << row.name; }

class FixtureTagTexts : public ::testing::TestWithParam<FixtureTags> { };

const std::string kLongComment =
    "Enregistré à Montréal en une seule prise, au petit matin, avec deux micros et un vieux "
    "piano droit.";
const std::string kLyrics = "La la la\nCafé noir, sans sucre";

TEST_P(FixtureTagTexts, ReadsTheTexts)
{
    const FixtureTags& c = GetParam();
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath(c.file)), &record));
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    EXPECT_EQ(textOf(record.album), c.album);
    EXPECT_EQ(textOf(record.composer), "Jürgen Åberg");
    EXPECT_EQ(textOf(record.encoder), "Fixture Encoder");
    EXPECT_EQ(textOf(record.genreText), c.genre);
    EXPECT_EQ(textOf(record.comment), c.comment);
    EXPECT_EQ(textOf(record.lyrics), c.lyrics);
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
    EXPECT_EQ(record.genreNumber, 0);
}

const std::string kLatin1Album = "Été à Paris";
const std::string kUnicodeAlbum = "Łódź Nights 🎵";

INSTANTIATE_TEST_SUITE_P(ID3v2, FixtureTagTexts,
    ::testing::Values(FixtureTags{"ID3v23Latin1", "id3v23-latin1.mp3", kLatin1Album, "Rock", "<null>", kLongComment},
        FixtureTags{"ID3v23Utf16", "id3v23-utf16.mp3", kUnicodeAlbum, "Rock", kLyrics, kLongComment},
        FixtureTags{"ID3v24Latin1", "id3v24-latin1.mp3", kLatin1Album, "Rock", "<null>", kLongComment},
        FixtureTags{"ID3v24Utf16", "id3v24-utf16.mp3", kUnicodeAlbum, "Rock", kLyrics, kLongComment},
        FixtureTags{"ID3v24Utf16be", "id3v24-utf16be.mp3", kUnicodeAlbum, "Jazz", kLyrics, kLongComment},
        FixtureTags{"ID3v24Utf8", "id3v24-utf8.mp3", kUnicodeAlbum, "Rock Pop", kLyrics, kLongComment},
        FixtureTags{"ApicJpeg", "apic-jpeg-front-cover.mp3", kUnicodeAlbum, "Rock", "<null>", kLongComment},
        FixtureTags{"ApicPng", "apic-png.mp3", kUnicodeAlbum, "Rock", "<null>", kLongComment}),
    caseName<FixtureTags>);

TEST(FixtureTags, ID3v11Track)
{
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("id3v1.1-track.mp3")), &record));
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    EXPECT_EQ(textOf(record.album), "Été à Paris");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(textOf(record.comment), "Enregistré à Montréal");
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 0);
    EXPECT_EQ(record.genreNumber, 17);
    EXPECT_EQ(textOf(record.genreText), "Rock");
}

TEST(FixtureTags, LameMixedEncodingsWithoutTerminators)
{
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("id3v23-lame-mixed.mp3")), &record));
    EXPECT_EQ(textOf(record.title), "Café Noir");
    EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    EXPECT_TRUE(record.album.isNull());
    EXPECT_EQ(textOf(record.genreText), "Rock");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(record.trackCount, 12);
}

TEST(FixtureTags, WhatTaggersLeave)
{
    audioRecord tdrc;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("id3v23-tdrc.mp3")), &tdrc));
    EXPECT_EQ(tdrc.year, 2021);
    EXPECT_EQ(textOf(tdrc.title), "Café Noir");
    audioRecord itunnorm;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("title-with-itunnorm.mp3")), &itunnorm));
    EXPECT_EQ(textOf(itunnorm.title), "Notes on iTunNORM");
    audioRecord two;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("two-id3v2-tags.mp3")), &two));
    EXPECT_EQ(textOf(two.title), "New title");
    EXPECT_EQ(textOf(two.artist), "Zoë Müller");
    EXPECT_FALSE(two.cover.bytes.has_value()) << "the old tag's picture is not read";
    audioRecord junk;
    EXPECT_FALSE(mpegGetFileInfo(pathRef(fixturePath("random-bytes.mp3")), &junk));
}

TEST(FixtureTags, Pictures)
{
    const Bytes jpegFile = readWholeFile(fixturePath("apic-jpeg-front-cover.mp3"));
    audioRecord jpeg;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("apic-jpeg-front-cover.mp3")), &jpeg));
    EXPECT_EQ(jpeg.cover.format, kJPEG);
    ASSERT_EQ(GetHandleSize(jpeg.cover.bytes), 392u);
    EXPECT_EQ(*jpeg.cover.bytes, Bytes(jpegFile.begin() + 747, jpegFile.begin() + 747 + 392));

    const Bytes pngFile = readWholeFile(fixturePath("apic-png.mp3"));
    audioRecord png;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("apic-png.mp3")), &png));
    EXPECT_EQ(png.cover.format, kPNG);
    ASSERT_EQ(GetHandleSize(png.cover.bytes), 240u);
    EXPECT_EQ(*png.cover.bytes, Bytes(pngFile.begin() + 449, pngFile.begin() + 449 + 240));

    // mutagen writes the frames shortest first: artist, leaflet, front cover, then the back cover.
    const Bytes fourFile = readWholeFile(fixturePath("apic-four-pictures.mp3"));
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead}) {
        audioRecord four;
        ASSERT_TRUE(
            mpegGetFileInfo(pathRef(fixturePath("apic-four-pictures.mp3")), &four, amdReadRequest{.picture = wanted}));
        EXPECT_EQ(four.cover.format, kJPEG);
        EXPECT_EQ(four.cover.size, 392u);
        ASSERT_TRUE(four.cover.bytes.has_value());
        EXPECT_EQ(*four.cover.bytes, Bytes(fourFile.begin() + 646, fourFile.begin() + 646 + 392));
    }
}

// ---------------------------------------------------------------------------------------------
// Platform reads: a tagged file costs the cache's first read and at most two more.

TEST(PlatformReads, ATaggedFileWithoutPicture)
{
    EXPECT_EQ(readFile(readWholeFile(fixturePath("id3v24-utf16.mp3"))).platformReads, 1);
    // Larger than the window: the tag, the first frame and the "Xing" header lie in the first.
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Title")), id3Frame(3, "TPE1", id3Text(0, "A"))}, 1024);
    const MemoryRead tagged = readFile(concat({tag, xingStream(kPlainHeader, 36, 15, 1000, 400000)}));
    EXPECT_TRUE(tagged.read);
    EXPECT_LE(tagged.platformReads, 3);
    EXPECT_EQ(tagged.platformReads, 1);
    // Only an ID3v1 tag: one more read at the end.
    ID3v1Fields fields;
    fields.title = text("T");
    const MemoryRead v1 = readFile(concat({streamOf(kPlainHeader, 400000), id3v1Tag(fields)}));
    EXPECT_EQ(textOf(v1.record.title), "T");
    EXPECT_EQ(v1.platformReads, 2);
}

// ---------------------------------------------------------------------------------------------
// Size fields that claim more than the file holds allocate nothing of their size.

TEST(HostileSizes, FrameSizesOfTwoGigabytesInATwoKilobyteFile)
{
    const Bytes huge = ByteWriter().be32(0x7FFFFFF0).be16(0);
    const Bytes tag = concat({ByteWriter().text("ID3").u8(3).u8(0).u8(0).synchsafe32(2000),
        ByteWriter().text("TIT2").bytes(huge).u8(0).text("Title"), Bytes(2000, 0)});
    for (const char* identifier : {"TIT2", "COMM", "APIC", "TRCK", "TYER"}) {
        Bytes file = concat({tag, streamOf(kPlainHeader, 2 * kPlainFrameLength)});
        std::copy(identifier, identifier + 4, file.begin() + 10);
        const AllocationWatch watch;
        const MemoryRead read = readFile(file);
        EXPECT_TRUE(read.read) << identifier;
        EXPECT_LT(watch.largest(), size_t{1} << 20) << identifier;
    }
}

TEST(HostileSizes, Version22AndVersion24FrameSizes)
{
    const Bytes v22 = concat({ByteWriter().text("ID3").u8(2).u8(0).u8(0).synchsafe32(2000),
        ByteWriter().text("PIC").be24(0xFFFFFF).u8(0).text("JPG"), Bytes(2000, 0)});
    const Bytes v24 = concat({ByteWriter().text("ID3").u8(4).u8(0).u8(0).synchsafe32(2000),
        ByteWriter().text("APIC").be32(0x7F7F7F7F).be16(0).u8(0), Bytes(2000, 0)});
    for (const Bytes& tag : {v22, v24}) {
        const AllocationWatch watch;
        EXPECT_TRUE(readFile(concat({tag, streamOf(kPlainHeader, 2 * kPlainFrameLength)})).read);
        EXPECT_LT(watch.largest(), size_t{1} << 20);
    }
}

TEST(HostileSizes, CompressedFramesInflateNoMoreThanTheCap)
{
    // A stated size of 2 GB over a few bytes of zlib stream, and a whole tag unsynchronised.
    const Bytes zlibStream{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    const Bytes compressed =
        id3Tag(3, {id3Frame(3, "TIT2", concat({ByteWriter().be32(0x7FFFFFFF), zlibStream}), 0x0080)});
    Bytes unsynchronised = compressed;
    unsynchronised[5] = 0x80;
    unsynchronised[6] = 0x7F;  // and a size beyond the file
    const Bytes stream = streamOf(kPlainHeader, 2 * kPlainFrameLength);
    {
        const AllocationWatch watch;
        EXPECT_TRUE(readFile(concat({compressed, stream})).read);
        EXPECT_LT(watch.largest(), size_t{1} << 20);
    }
    {
        const AllocationWatch watch;
        EXPECT_FALSE(readFile(concat({unsynchronised, stream})).read) << "the stream lies inside the claimed tag";
        EXPECT_LT(watch.largest(), size_t{1} << 20);
    }
}

TEST(HostileSizes, TagAndExtendedHeaderSizes)
{
    const Bytes tagSize = concat({ByteWriter().text("ID3").u8(3).u8(0).u8(0).bytes({0xFF, 0xFF, 0xFF, 0xFF}),
        id3Frame(3, "TIT2", id3Text(0, "A")), Bytes(2000, 0)});
    const Bytes extended = concat({ByteWriter().text("ID3").u8(3).u8(0).u8(0x40).synchsafe32(2000).be32(0xFFFFFFF0),
        Bytes(2000, 0), streamOf(kPlainHeader, 2 * kPlainFrameLength)});
    for (const Bytes& file : {tagSize, extended}) {
        const AllocationWatch watch;
        readFile(file);
        EXPECT_LT(watch.largest(), size_t{1} << 20);
    }
}

// ---------------------------------------------------------------------------------------------
// Bad-input sweeps over every MPEG fixture.

const FileReader kReader = [](const NMBStringRef& path, audioRecord* record) { return mpegGetFileInfo(path, record); };

class FixtureSweep : public ::testing::TestWithParam<std::string> { };

TEST_P(FixtureSweep, EveryTruncation)
{
    expectCleanReadsOfEveryTruncation(readWholeFile(fixturePath(GetParam())), kReader);
}

TEST_P(FixtureSweep, FlippedBytes)
{
    expectCleanReadsWithFlippedBytes(readWholeFile(fixturePath(GetParam())), kReader);
}

TEST_P(FixtureSweep, TheNthReadFails)
{
    expectCleanReadsWhenTheNthReadFails(readWholeFile(fixturePath(GetParam())), kReader);
    expectCleanReadsWhenTheNthReadFails(
        readWholeFile(fixturePath(GetParam())), kReader, SweepOptions{.cacheCapacity = 512});
}

std::string sweepName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureSweep,
    ::testing::Values("cbr-128k-44100-stereo.mp3", "vbr-xing-lame.mp3", "mpeg2-layer3-22050-mono.mp3",
        "mpeg2-layer3-24000-vbr-xing.mp3", "mpeg25-layer3-11025-mono.mp3", "cbr-64k-no-info-frame.mp3",
        "layer2-48000.mp2", "id3v1.1-track.mp3", "id3v23-latin1.mp3", "id3v23-utf16.mp3", "id3v24-latin1.mp3",
        "id3v24-utf16.mp3", "id3v24-utf16be.mp3", "id3v24-utf8.mp3", "id3v23-lame-mixed.mp3",
        "apic-jpeg-front-cover.mp3", "apic-png.mp3", "id3v23-tdrc.mp3", "info-frame-cut-222s.mp3",
        "title-with-itunnorm.mp3", "two-id3v2-tags.mp3", "vbr-no-xing-header.mp3"),
    sweepName);

// ---------------------------------------------------------------------------------------------
// Variable rates without a "Xing" or "VBRI" header: the length from frames sampled over the
// stream, not from the first frame's rate.

// Regions of frames at two rates one after another: MPEG-1 Layer III, 44100 Hz, stereo, 1152
// samples a frame.
Bytes framesOfRates(const std::vector<std::pair<uint8_t, size_t>>& regions)
{
    ByteWriter stream;
    for (const auto& [index, frames] : regions) {
        const std::initializer_list<uint8_t> header{0xFF, 0xFB, static_cast<uint8_t>(index << 4), 0x00};
        const size_t length = frameLengthOf(header);
        for (size_t i = 0; i < frames; ++i) stream.bytes(header).fill(length - 4);
    }
    return stream;
}

constexpr double kFrameMilliseconds = 1152 * 1000.0 / 44100;

struct VariableCase {
    std::string name;
    std::vector<std::pair<uint8_t, size_t>> regions;  // bit-rate index, frames
};

void PrintTo(const VariableCase& row, std::ostream* out) { *out << row.name; }

class VariableWithoutHeader : public ::testing::TestWithParam<VariableCase> { };

TEST_P(VariableWithoutHeader, GetsItsLengthFromSampledFrames)
{
    const VariableCase& c = GetParam();
    size_t frames = 0;
    for (const auto& region : c.regions) frames += region.second;
    const Bytes stream = framesOfRates(c.regions);
    const MemoryRead read = readFile(stream);
    ASSERT_TRUE(read.read);
    const double milliseconds = static_cast<double>(frames) * kFrameMilliseconds;
    EXPECT_EQ(read.record.isVbr, 1);
    EXPECT_NEAR(static_cast<double>(read.record.durationMs), milliseconds, milliseconds * 0.05);
    const double kbits = static_cast<double>(stream.size()) * 8 / milliseconds;
    EXPECT_NEAR(read.record.bitRate, kbits, kbits * 0.05);
    // The first frames, the last block with the tags behind it, and a handful inside.
    EXPECT_LE(read.platformReads, 12);
}

// Index 5 is 64 kbit/s (208 bytes), 9 128 (417), 11 192 (626), 14 320 (1044).
INSTANTIATE_TEST_SUITE_P(Streams, VariableWithoutHeader,
    ::testing::Values(VariableCase{"LowThenHigh", {{5, 1000}, {11, 1000}}},
        VariableCase{"HighThenLow", {{14, 600}, {5, 600}}},
        VariableCase{"AlternatingRegions",
            {{9, 100}, {14, 100}, {9, 100}, {14, 100}, {9, 100}, {14, 100}, {9, 100}, {14, 100}, {9, 100}, {14, 100}}},
        VariableCase{"OneOtherFrameAtTheStart", {{5, 1}, {9, 1500}}}),
    caseName<VariableCase>);

TEST(VariableWithoutHeader, OneRateStaysExact)
{
    // 1500 frames of 417 bytes at 128 kbit/s (no padding): 625,500 bytes, 5004 ms by the rate.
    const MemoryRead read = readFile(framesOfRates({{9, 1500}}));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.isVbr, 0);
    EXPECT_EQ(read.record.bitRate, 128U);
    EXPECT_EQ(read.record.durationMs, 625500U * 8 / 128);
}

// The last block is read once for the frames and the tags behind them, each block inside for its
// own frames alone: 8 KiB at the start and nine 4 KiB blocks, never a window filled around them.
TEST(VariableWithoutHeader, ReadsOnlyTheBlocksItSamples)
{
    const MemoryRead read = readFile(framesOfRates({{5, 1000}, {11, 1000}}));
    ASSERT_TRUE(read.read);
    ASSERT_EQ(read.record.isVbr, 1);
    EXPECT_EQ(read.platformReads, 10);
    EXPECT_EQ(read.platformBytes, 8192u + 9 * 4096);
}

TEST(VariableWithoutHeader, LameWithoutItsTagFrame)
{
    // lame -V 6 -t on 15 s at 16000 Hz: 419 frames of 576 samples from 8 to 80 kbit/s, 15,084 ms
    // and 36,936 bytes (19.6 kbit/s); the first frame says 80 kbit/s, 3.7 s.
    audioRecord record;
    ASSERT_TRUE(mpegGetFileInfo(pathRef(fixturePath("vbr-no-xing-header.mp3")), &record));
    EXPECT_EQ(record.isVbr, 1);
    EXPECT_NEAR(static_cast<double>(record.durationMs), 15084.0, 15084 * 0.05);
    EXPECT_NEAR(record.bitRate, 19.6, 19.6 * 0.1);
}

TEST(VariableWithoutHeader, Sweeps)
{
    const Bytes stream = framesOfRates({{5, 20}, {14, 10}, {5, 20}});
    expectCleanReadsOfEveryTruncation(stream, kReader, SweepOptions{.cacheCapacity = 512});
    expectCleanReadsWhenTheNthReadFails(stream, kReader, SweepOptions{.cacheCapacity = 512});
    expectCleanReadsWithFlippedBytes(stream, kReader);
}

TEST(SmallWindowSweep, EveryTruncationOfATaggedFileWithAPicture)
{
    expectCleanReadsOfEveryTruncation(
        readWholeFile(fixturePath("apic-jpeg-front-cover.mp3")), kReader, SweepOptions{.cacheCapacity = 512});
}

TEST(SmallWindowSweep, TheSmallWindowReadsTheSameRecord)
{
    const Bytes file = readWholeFile(fixturePath("apic-jpeg-front-cover.mp3"));
    const MemoryRead wide = readFile(file);
    const ScopedReaderCacheCapacity capacity(512);
    const MemoryRead narrow = readFile(file);
    EXPECT_GT(narrow.platformReads, wide.platformReads);
    EXPECT_EQ(textOf(narrow.record.title), textOf(wide.record.title));
    EXPECT_EQ(textOf(narrow.record.comment), textOf(wide.record.comment));
    EXPECT_EQ(narrow.record.cover.bytes, wide.record.cover.bytes);
    EXPECT_EQ(narrow.record.durationSeconds, wide.record.durationSeconds);
}

}  // namespace

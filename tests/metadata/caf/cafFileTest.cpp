#include "metadata/caf/cafFile.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <string>

namespace {

Bytes cafChunk(std::string_view type, const Bytes& body, uint64_t size)
{
    return concat({ByteWriter().text(type).be64(size), body});
}
Bytes cafChunk(std::string_view type, const Bytes& body) { return cafChunk(type, body, body.size()); }

Bytes desc(double rate, std::string_view format, uint32_t bytesPerPacket, uint32_t framesPerPacket, uint32_t channels,
    uint32_t bits)
{
    return cafChunk("desc",
        ByteWriter()
            .be64(std::bit_cast<uint64_t>(rate))
            .text(format)
            .be32(0)
            .be32(bytesPerPacket)
            .be32(framesPerPacket)
            .be32(channels)
            .be32(bits));
}

Bytes pakt(uint64_t packets, uint64_t validFrames)
{
    return cafChunk("pakt", ByteWriter().be64(packets).be64(validFrames).be32(0).be32(0).fill(packets));
}

Bytes data(size_t bytes) { return cafChunk("data", ByteWriter().be32(0).fill(bytes, 0x44)); }

Bytes caf(std::initializer_list<Bytes> chunks)
{
    ByteWriter file;
    file.text("caff").be16(1).be16(0);
    for (const Bytes& chunk : chunks) file.bytes(chunk);
    return file;
}

MemoryRead readCaf(const Bytes& file) { return readFromMemory("take.caf", file, cafGetFileInfo); }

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

const StreamCase kStreamCases[] = {
    // PCM: the length from the data bytes and the constant packet size.
    {"Pcm", caf({desc(8000, "lpcm", 2, 1, 1, 16), data(16000)}), 8000, 1, 16, 1000, 128},
    // A variable-rate codec: the valid frames of 'pakt', which may come after 'data'.
    {"AacByPakt", caf({desc(44100, "aac ", 0, 1024, 2, 0), data(8000), pakt(44, 44100)}), 44100, 2, 0, 1000, 64},
    {"AlacHasABitDepthOnlyWhenDescSaysIt", caf({desc(48000, "alac", 0, 4096, 2, 24), pakt(3, 12000), data(3000)}),
        48000, 2, 24, 250, 96},
    // A 'data' chunk of size -1 runs to the end of the file.
    {"DataToTheEnd", caf({desc(8000, "lpcm", 2, 1, 1, 16), cafChunk("data", ByteWriter().be32(0).fill(8000), ~0ull)}),
        8000, 1, 16, 500, 128},
};

class CafStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(CafStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readCaf(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.bitRate, row.kbits);
}

INSTANTIATE_TEST_SUITE_P(Chunks, CafStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

TEST(CafFile, RejectsWhatIsNoCafStream)
{
    const Bytes noCaff = concat({ByteWriter().text("caf!").be16(1).be16(0), desc(8000, "lpcm", 2, 1, 1, 16)});
    for (const Bytes& file : {Bytes{}, noCaff, caf({data(100)}), caf({desc(0, "lpcm", 2, 1, 1, 16), data(100)}),
             caf({desc(8000, "lpcm", 2, 1, 0, 16), data(100)}), caf({desc(-1, "lpcm", 2, 1, 1, 16)})})
        EXPECT_FALSE(readCaf(file).read);
}

// The tempo is the beats per minute, as the file's texts give it.
TEST(CafFile, TheTempoIsTheBpm)
{
    const auto withTempo = [&](std::string_view tempo) {
        const Bytes info = cafChunk("info", ByteWriter().be32(1).text("tempo").u8(0).text(tempo).u8(0));
        return readCaf(caf({desc(8000, "lpcm", 2, 1, 1, 16), info, data(100)})).record.extras.bpm;
    };
    EXPECT_EQ(withTempo("120"), 120.0);
    EXPECT_EQ(withTempo("93.5"), 93.5);
    EXPECT_EQ(withTempo("0"), std::nullopt);
    EXPECT_EQ(withTempo("fast"), std::nullopt);
}

TEST(CafFile, TheInfoTexts)
{
    const Bytes info = cafChunk("info",
        ByteWriter()
            .be32(4)
            .text("title")
            .u8(0)
            .text("Café Noir")
            .u8(0)
            .text("year")
            .u8(0)
            .text("2021-05-01")
            .u8(0)
            .text("track number")
            .u8(0)
            .text("3/12")
            .u8(0)
            .text("artist")
            .u8(0)
            .text("cut"));
    const MemoryRead got = readCaf(caf({desc(8000, "lpcm", 2, 1, 1, 16), info, data(100)}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagCafInfo);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(got.record.year, 2021);
    EXPECT_EQ(got.record.track, 3);
    EXPECT_EQ(got.record.trackCount, 12);
    EXPECT_FALSE(textOf(got.record.artist));  // its value has no end
}

struct CafFixture {
    std::string name;
    const char* file;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    bool tagged;
};
void PrintTo(const CafFixture& row, std::ostream* os) { *os << row.name; }

const CafFixture kCafFixtures[] = {
    {"PcmWithInfo", "caf-pcm-8000-mono-info.caf", 16, 1000, 128, true},
    // ffmpeg counts whole packets as valid frames: 2 × 4096.
    {"AlacByPakt", "caf-alac-8000-mono.caf", 0, 1024, 67, false},
};

class CafFixtures : public ::testing::TestWithParam<CafFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(CafFixtures, Read)
{
    const CafFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(cafGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, 8000u);
    EXPECT_EQ(record.channels, 1);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    if (f.tagged) {
        EXPECT_EQ(record.tagKind, amdTagCafInfo);
        EXPECT_EQ(textOf(record.title), "Café Noir");
        EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    }
    amdReleaseAudioMetaData(&record);
}

TEST_P(CafFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), cafGetFileInfo); }
TEST_P(CafFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), cafGetFileInfo); }
TEST_P(CafFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), cafGetFileInfo); }

INSTANTIATE_TEST_SUITE_P(Files, CafFixtures, ::testing::ValuesIn(kCafFixtures), caseName<CafFixture>);

}  // namespace

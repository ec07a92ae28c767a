#include "metadata/ape/musepack.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

MemoryRead readMpc(const Bytes& file) { return readFromMemory("take.mpc", file, musepackGetFileInfo); }

// SV8's size: 7 bits a byte, high bit first, counting the key and itself.
Bytes varint(uint64_t value)
{
    Bytes bytes{static_cast<uint8_t>(value & 0x7F)};
    while ((value >>= 7) != 0) bytes.insert(bytes.begin(), static_cast<uint8_t>(0x80 | (value & 0x7F)));
    return bytes;
}

Bytes packet(std::string_view key, const Bytes& body)
{
    for (uint64_t sizeBytes = 1;; ++sizeBytes) {
        const Bytes size = varint(2 + sizeBytes + body.size());
        if (size.size() == sizeBytes) return concat({ByteWriter().text(key), size, body});
    }
}

// The stream header: CRC, version 8, samples, silence at the start, rate index and bands,
// channels less one.
Bytes streamHeader(uint64_t samples, uint64_t silence, uint8_t rateIndex, uint8_t channels)
{
    return packet("SH",
        concat({ByteWriter().be32(0).u8(8), varint(samples), varint(silence),
            ByteWriter().u8(uint32_t{rateIndex} << 5 | 17).u8(uint32_t{channels - 1u} << 4 | 0x0B)}));
}

Bytes sv8(std::initializer_list<Bytes> packets, size_t audioBytes)
{
    ByteWriter file;
    file.text("MPCK");
    for (const Bytes& p : packets) file.bytes(p);
    file.bytes(packet("AP", Bytes(audioBytes, 0x33))).bytes(packet("SE", {}));
    return file;
}

// SV7: frames, the rate index in bits 16-17 of the flags, gapless last-frame length at 20.
Bytes sv7(uint32_t frames, uint8_t rateIndex, uint32_t lastFrame, size_t audioBytes)
{
    ByteWriter file;
    file.text("MP+").u8(0x17).le32(frames).le32(uint32_t{rateIndex} << 16).le32(0).le32(0);
    file.le32(lastFrame != 0 ? 0x80000000u | lastFrame << 20 : 0).le32(0).fill(audioBytes, 0x33);
    return file;
}

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint64_t ms;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    {"Sv8", sv8({streamHeader(44100, 0, 0, 2)}, 1000), 44100, 2, 1000},
    // The silence at the start is no part of the length; a replay-gain packet may come first.
    {"Sv8LessItsSilence", sv8({packet("RG", Bytes(9, 0)), streamHeader(48000 + 24000, 24000, 1, 1)}, 1000), 48000, 1,
        1000},
    {"Sv8Rate32000", sv8({streamHeader(16000, 0, 3, 2)}, 1000), 32000, 2, 500},
    // Three frames of 1152 samples at 44100 Hz.
    {"Sv7", sv7(3, 0, 0, 1000), 44100, 2, 78},
    // Gapless: two whole frames and 100 samples of the last.
    {"Sv7Gapless", sv7(3, 2, 100, 1000), 37800, 2, 64},
};

class MusepackStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(MusepackStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readMpc(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.isVbr, 1);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Headers, MusepackStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withVersion(Bytes bytes, uint8_t version)
{
    bytes.at(3) = version;
    return bytes;
}

struct RejectCase {
    std::string name;
    Bytes file;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const RejectCase kRejectCases[] = {
    {"Empty", Bytes{}},
    {"NoMagic", concat({ByteWriter().text("MPCX"), streamHeader(44100, 0, 0, 2)})},
    {"Sv8NoStreamHeader", sv8({}, 100)},
    {"Sv8RateIndexOfNoRate", sv8({streamHeader(44100, 0, 4, 2)}, 100)},
    {"Sv8VersionNot8",
        concat({ByteWriter().text("MPCK"), packet("SH", ByteWriter().be32(0).u8(7).u8(1).u8(0).u8(0).u8(0x10))})},
    // A packet that claims more than the file holds.
    {"Sv8PacketPastTheEnd", concat({ByteWriter().text("MPCK").text("RG").u8(0x85).u8(0x00), streamHeader(1, 0, 0, 2)})},
    {"Sv8KeyNotLetters", concat({ByteWriter().text("MPCK").text("r1").u8(3), streamHeader(1, 0, 0, 2)})},
    {"Sv6", withVersion(sv7(3, 0, 0, 100), 0x06)},
};

class MusepackRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(MusepackRejects, AsNoMusepackFile) { EXPECT_FALSE(readMpc(GetParam().file).read); }

INSTANTIATE_TEST_SUITE_P(Files, MusepackRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

TEST(MusepackFile, TheApeTagIsReadAndNoPartOfTheStream)
{
    // 16000 samples at 32 kHz: half a second; the 1000 bytes of the magic and the packets are
    // 16 kbit/s.
    const Bytes stream = sv8({streamHeader(16000, 0, 3, 2)}, 976);
    MemoryRead got = readMpc(concat({stream, apeTag({apeItem("Title", "Café Noir")})}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagAPEv2);
    EXPECT_EQ(textOf(got.record.title), "Café Noir");
    EXPECT_EQ(got.record.bitRate, 16u);
    amdReleaseAudioMetaData(&got.record);
}

struct MusepackFixture {
    std::string name;
    const char* file;
    uint32_t rate;
    uint16_t channels;
    uint64_t ms;
    uint32_t kbits;
    bool tagged;
};
void PrintTo(const MusepackFixture& row, std::ostream* os) { *os << row.name; }

const MusepackFixture kMusepackFixtures[] = {
    {"Sv8WithApev2", "musepack-sv8-44100-stereo.mpc", 44100, 2, 1000, 76, true},
    {"Sv8Mono", "musepack-sv8-32000-mono.mpc", 32000, 1, 1000, 36, false},
    {"Sv7Gapless", "musepack-sv7-44100.mp+", 44100, 2, 1000, 16, false},
};

class MusepackFixtures : public ::testing::TestWithParam<MusepackFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(MusepackFixtures, Read)
{
    const MusepackFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(musepackGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    if (f.tagged) {
        EXPECT_EQ(textOf(record.title), "Café Noir");
        EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    }
    amdReleaseAudioMetaData(&record);
}

TEST_P(MusepackFixtures, EveryTruncationReadsCleanly)
{
    expectCleanReadsOfEveryTruncation(bytes(), musepackGetFileInfo);
}
TEST_P(MusepackFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), musepackGetFileInfo); }
TEST_P(MusepackFixtures, AFailingReadReadsCleanly)
{
    expectCleanReadsWhenTheNthReadFails(bytes(), musepackGetFileInfo);
}

INSTANTIATE_TEST_SUITE_P(Files, MusepackFixtures, ::testing::ValuesIn(kMusepackFixtures), caseName<MusepackFixture>);

}  // namespace

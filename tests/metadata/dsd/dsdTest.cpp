#include "metadata/dsd/dsdiff.h"
#include "metadata/dsd/dsf.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

Bytes titleTag(int major, std::string_view title)
{
    return id3Tag(major, {id3Frame(major, "TIT2", id3Text(0, title)), id3Frame(major, "TPE1", id3Text(0, "Artist"))});
}

MemoryRead readDsf(const Bytes& file) { return readFromMemory("take.dsf", file, dsfGetFileInfo); }
MemoryRead readDff(const Bytes& file) { return readFromMemory("take.dff", file, dffGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    bool dff;
    uint32_t rate;
    uint16_t channels;
    uint8_t channelMode;
    uint64_t ms;
    uint32_t kbits;
    uint8_t coding;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

// 7056 bytes of stereo DSD64 are 28224 samples a channel: 10 ms at 5644.8 kbit/s.
const Bytes kStereoSound = Bytes(7056, 0x69);

const StreamCase kStreamCases[] = {
    {"DsfStereoDsd64", dsfFile({}, 4096), false, 2822400, 2, kChannelModeStereo, 1000, 5645, amdCodingDsd},
    {"DsfMonoDsd128", dsfFile({.channelType = 1, .channels = 1, .rate = 5644800, .samples = 8467200}, 4096), false,
        5644800, 1, kChannelModeMono, 1500, 5645, amdCodingDsd},
    // 5.1: six channels, no mode of MPEG's; the LSB-first bit order (8) is DSD all the same.
    {"DsfSixChannels", dsfFile({.channelType = 7, .channels = 6, .samples = 28224, .bitsPerSample = 8}, 4096), false,
        2822400, 6, kChannelModeUnknown, 10, 16934, amdCodingDsd},
    {"DsfNoSampleCount", dsfFile({.samples = 0}, 0), false, 2822400, 2, kChannelModeStereo, 0, 5645, amdCodingDsd},
    {"DffStereoDsd64",
        dffForm({dffChunk("FVER", ByteWriter().be32(0x01050000)), dffProperties(2822400, 2),
            dffChunk("DSD ", kStereoSound)}),
        true, 2822400, 2, kChannelModeStereo, 10, 5645, amdCodingDsd},
    // DST: the length from the frame count and rate, the bit rate from the chunk's 6036 bytes.
    {"DffDst",
        dffForm({dffProperties(2822400, 2, "DST "),
            dffChunk("DST ",
                concat({dffChunk("FRTE", ByteWriter().be32(75).be16(75)), dffChunk("DSTF", Bytes(3000, 0x55)),
                    dffChunk("DSTF", Bytes(2999, 0x55))}))}),
        true, 2822400, 2, kChannelModeStereo, 1000, 48, amdCodingDst},
    // A property chunk without its sound data: the stream is known, its length not.
    {"DffNoSoundChunk", dffForm({dffProperties(5644800, 1)}), true, 5644800, 1, kChannelModeMono, 0, 0, amdCodingDsd},
};

class DsdStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(DsdStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = row.dff ? readDff(row.file) : readDsf(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.bitsPerSample, 1);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, row.channelMode);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.durationSeconds, row.ms / 1000);
    EXPECT_EQ(got.record.bitRate, row.kbits);
    EXPECT_EQ(got.record.coding, row.coding);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Files, DsdStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withByte(Bytes bytes, size_t at, uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

struct RejectCase {
    std::string name;
    Bytes file;
    bool dff;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const RejectCase kRejectCases[] = {
    {"DsfEmpty", Bytes{}, false},
    {"DsfNoSignature", withByte(dsfFile({}, 16), 0, 'X'), false},
    {"DsfNoFmtChunk", withByte(dsfFile({}, 16), 28, 'X'), false},
    // The "DSD " chunk claims more than the file: the "fmt " chunk cannot lie behind it.
    {"DsfDsdChunkPastTheEnd", withByte(dsfFile({}, 16), 10, 0x10), false},
    {"DsfNoChannels", dsfFile({.channels = 0}, 16), false},
    {"DsfSevenChannels", dsfFile({.channels = 7}, 16), false},
    {"DsfRateZero", dsfFile({.rate = 0}, 16), false},
    {"DsfNotRawDsd", withByte(dsfFile({}, 16), 44, 1), false},
    {"DffEmpty", Bytes{}, true},
    {"DffNoForm", withByte(dffForm({dffProperties(2822400, 2)}), 0, 'X'), true},
    {"DffFormOfAnotherType", withByte(dffForm({dffProperties(2822400, 2)}), 12, 'X'), true},
    {"DffNoProperties", dffForm({dffChunk("DSD ", kStereoSound)}), true},
    {"DffNoChannels", dffForm({dffProperties(2822400, 0), dffChunk("DSD ", kStereoSound)}), true},
    {"DffPropertiesOfAnotherKind", withByte(dffForm({dffProperties(2822400, 2)}), 28, 'X'), true},
};

class DsdRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(DsdRejects, AsNoFileOfTheFormat)
{
    const RejectCase& row = GetParam();
    EXPECT_FALSE((row.dff ? readDff(row.file) : readDsf(row.file)).read);
}

INSTANTIATE_TEST_SUITE_P(Files, DsdRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

TEST(DsfFile, TheTagAtTheMetadataPointer)
{
    for (int major : {3, 4}) {
        const MemoryRead got = readDsf(dsfFile({}, 4096, titleTag(major, "Sonata")));
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.tagKind, major);
        EXPECT_EQ(textOf(got.record.title), "Sonata");
        EXPECT_EQ(textOf(got.record.artist), "Artist");
    }
}

TEST(DsfFile, APointerPastTheEndOrAtNoTagReadsNoTag)
{
    Bytes pastTheEnd = dsfFile({}, 16);
    pastTheEnd[20] = 0xFF;  // the pointer's low byte: behind the last byte of the file
    // The pointer of a file with a tag, the tag's signature spoilt.
    Bytes noTag = dsfFile({}, 16, titleTag(3, "Sonata"));
    noTag[noTag.size() - titleTag(3, "Sonata").size()] = 'X';
    for (const Bytes& file : {pastTheEnd, noTag}) {
        const MemoryRead got = readDsf(file);
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.tagKind, amdTagNone);
        EXPECT_FALSE(textOf(got.record.title));
    }
}

Bytes editedInfo()
{
    return dffChunk("DIIN",
        concat({dffChunk("DIAR", ByteWriter().be32(6).text("Artist")),
            dffChunk("DITI", ByteWriter().be32(5).text("Title"))}));
}

TEST(DffFile, TheEditedMasterTextsWithoutAnId3Chunk)
{
    const MemoryRead got = readDff(dffForm({dffProperties(2822400, 2), dffChunk("DSD ", kStereoSound), editedInfo()}));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagDsdiffText);
    EXPECT_EQ(textOf(got.record.artist), "Artist");
    EXPECT_EQ(textOf(got.record.title), "Title");
}

TEST(DffFile, AnId3ChunkInOrBehindTheFormComesBeforeTheTexts)
{
    const Bytes tag = titleTag(4, "Sonata");
    const Bytes inside =
        dffForm({dffProperties(2822400, 2), editedInfo(), dffChunk("DSD ", kStereoSound), dffChunk("ID3 ", tag)});
    const Bytes behind = concat(
        {dffForm({dffProperties(2822400, 2), editedInfo(), dffChunk("DSD ", kStereoSound)}), dffChunk("ID3 ", tag)});
    for (const Bytes& file : {inside, behind}) {
        const MemoryRead got = readDff(file);
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.tagKind, amdTagID3v24);
        EXPECT_EQ(textOf(got.record.title), "Sonata");
        EXPECT_EQ(got.record.durationMs, 10u);
    }
}

TEST(DffFile, ASoundChunkCutByTheEndGivesTheLengthItHolds)
{
    Bytes file = dffForm({dffProperties(2822400, 2), dffChunk("DSD ", kStereoSound)});
    file.resize(file.size() - kStereoSound.size() / 2);
    const MemoryRead got = readDff(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationMs, 5u);
}

// The sound data is stepped over by its size: the tag behind a megabyte of it takes a few reads.
TEST(DffFile, TheSoundDataIsNotRead)
{
    const Bytes file = dffForm(
        {dffProperties(2822400, 2), dffChunk("DSD ", Bytes(1 << 20, 0x69)), dffChunk("ID3 ", titleTag(3, "Sonata"))});
    const MemoryRead got = readDff(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Sonata");
    EXPECT_LE(got.platformReads, 4);
}

struct SweepCase {
    std::string name;
    Bytes file;
    bool dff;
};
void PrintTo(const SweepCase& row, std::ostream* os) { *os << row.name; }

const SweepCase kSweepCases[] = {
    {"Dsf", dsfFile({}, 600, titleTag(3, "Sonata")), false},
    {"Dff",
        dffForm({dffProperties(2822400, 2), editedInfo(), dffChunk("DSD ", Bytes(600, 0x69)),
            dffChunk("ID3 ", titleTag(4, "Sonata"))}),
        true},
    {"DffDst",
        dffForm({dffProperties(2822400, 2, "DST "),
            dffChunk("DST ",
                concat({dffChunk("FRTE", ByteWriter().be32(75).be16(75)), dffChunk("DSTF", Bytes(301, 0x55))}))}),
        true},
};

class DsdSweeps : public ::testing::TestWithParam<SweepCase> {
protected:
    FileReader reader() const { return GetParam().dff ? FileReader(dffGetFileInfo) : FileReader(dsfGetFileInfo); }
};

TEST_P(DsdSweeps, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(GetParam().file, reader()); }
TEST_P(DsdSweeps, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(GetParam().file, reader()); }
TEST_P(DsdSweeps, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(GetParam().file, reader()); }
TEST_P(DsdSweeps, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(GetParam().file, reader(), SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, DsdSweeps, ::testing::ValuesIn(kSweepCases), caseName<SweepCase>);

struct DsdFixture {
    std::string name;
    const char* file;
    uint8_t coding;
    uint64_t ms;
    uint32_t kbits;
    uint16_t tagKind;
};
void PrintTo(const DsdFixture& row, std::ostream* os) { *os << row.name; }

const DsdFixture kDsdFixtures[] = {
    {"DsfWithMutagensTag", "dsd64-stereo-id3.dsf", amdCodingDsd, 50, 5645, amdTagID3v24},
    {"DffWithTexts", "dsd64-stereo-diin.dff", amdCodingDsd, 50, 5645, amdTagDsdiffText},
    {"Dst", "dst-stereo.dff", amdCodingDst, 53, 311, amdTagNone},
};

class DsdFixtures : public ::testing::TestWithParam<DsdFixture> {
protected:
    FileReader reader() const
    {
        return std::string_view(GetParam().file).ends_with(".dff") ? FileReader(dffGetFileInfo)
                                                                   : FileReader(dsfGetFileInfo);
    }
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(DsdFixtures, Read)
{
    const DsdFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(reader()(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, 2822400u);
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.coding, f.coding);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    EXPECT_EQ(record.tagKind, f.tagKind);
    if (f.tagKind != amdTagNone) {
        EXPECT_EQ(textOf(record.title), "Café Noir");
        EXPECT_EQ(textOf(record.artist), "Zoë Müller");
    }
    amdReleaseAudioMetaData(&record);
}

TEST_P(DsdFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), reader()); }
TEST_P(DsdFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), reader()); }
TEST_P(DsdFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), reader()); }

INSTANTIATE_TEST_SUITE_P(Files, DsdFixtures, ::testing::ValuesIn(kDsdFixtures), caseName<DsdFixture>);

}  // namespace

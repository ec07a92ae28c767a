#include "metadata/xiph/flacTags.h"
#include "metadata/tags/pictures.h"
#include "metadata/xiph/flacBlocks.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"
#include "support/vorbisFixtureTags.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

Bytes flacFile(std::initializer_list<Bytes> blocks, size_t audioBytes = 0)
{
    ByteWriter file;
    file.text("fLaC");
    for (const Bytes& block : blocks) file.bytes(block);
    file.fill(audioBytes, 0xAA);
    return file;
}

Bytes streamInfo(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t samples, bool last = false)
{
    return flacBlock(kFlacBlockStreamInfo, flacStreamInfoBody(rate, channels, bits, samples), last);
}

MemoryRead readFlac(const Bytes& file) { return readFromMemory("take.flac", file, flacGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    uint32_t rate;
    uint16_t channels;
    uint8_t channelMode;
    uint16_t bits;
    uint64_t ms;
    uint32_t seconds;
    uint32_t kbits;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    // 44100 samples at 44100 Hz, 11025 audio bytes: 88.2 kbit/s.
    {"OneSecondStereo", flacFile({streamInfo(44100, 2, 16, 44100, true)}, 11025), 44100, 2, kChannelModeStereo, 16,
        1000, 1, 88},
    // 1.5 s shows whole seconds rounded down and the milliseconds kept.
    {"MonoOneAndAHalfSeconds", flacFile({streamInfo(8000, 1, 24, 12000, true)}, 3000), 8000, 1, kChannelModeMono, 24,
        1500, 1, 16},
    {"SixChannels", flacFile({streamInfo(48000, 6, 16, 48000, true)}, 6000), 48000, 6, kChannelModeUnknown, 16, 1000, 1,
        48},
    // 1 sample at 3 Hz: 333.3 ms rounds to 333.
    {"MillisecondsRound", flacFile({streamInfo(3, 1, 8, 1, true)}, 0), 3, 1, kChannelModeMono, 8, 333, 0, 0},
    // No total sample count: length and bit rate unknown, the rest known.
    {"UnknownLength", flacFile({streamInfo(44100, 2, 16, 0, true)}, 5000), 44100, 2, kChannelModeStereo, 16, 0, 0, 0},
    // The audio starts behind the last block, whatever lies between.
    {"BlocksBeforeTheAudio",
        flacFile({streamInfo(8000, 1, 16, 8000), flacBlock(1, Bytes(1000, 0)), flacBlock(3, Bytes(36, 0)),
                     flacBlock(2, ByteWriter().text("abcd").fill(20)), flacBlock(5, Bytes(400, 0), true)},
            2000),
        8000, 1, kChannelModeMono, 16, 1000, 1, 16},
};

class FlacStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(FlacStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readFlac(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, row.channelMode);
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.durationSeconds, row.seconds);
    EXPECT_EQ(got.record.bitRate, row.kbits);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Blocks, FlacStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withoutTheTail(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() - count);
    return bytes;
}

struct RejectCase {
    std::string name;
    Bytes file;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const RejectCase kRejectCases[] = {
    {"NoSignature", ByteWriter().text("fLaX").bytes(streamInfo(44100, 2, 16, 1, true))},
    {"FirstBlockNotStreamInfo", flacFile({flacBlock(1, Bytes(34, 0), true)})},
    {"StreamInfoTooShort", flacFile({flacBlock(kFlacBlockStreamInfo, Bytes(20, 0), true)}, 100)},
    {"StreamInfoCut", withoutTheTail(flacFile({streamInfo(44100, 2, 16, 1, true)}), 1)},
    {"RateZero", flacFile({streamInfo(0, 2, 16, 1, true)})},
    {"Empty", Bytes{}},
    // An ID3v2 tag that claims to reach past the end of the file.
    {"Id3v2PastTheEnd",
        concat({ByteWriter().text("ID3").u8(4).u8(0).u8(0).synchsafe32(100000),
            flacFile({streamInfo(44100, 2, 16, 1, true)})})},
};

class FlacRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(FlacRejects, AsNoFlacFile) { EXPECT_FALSE(readFlac(GetParam().file).read); }

INSTANTIATE_TEST_SUITE_P(Files, FlacRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

TEST(FlacFile, ALeadingId3v2TagIsSteppedOverWithItsFooter)
{
    const Bytes flac = flacFile({streamInfo(22050, 1, 16, 22050, true)}, 100);
    const Bytes tag = id3Tag(4, {id3Frame(4, "TIT2", id3Text(3, "ID3 Title"))}, 20);
    // A footer repeats the header, "3DI" first, and is counted by no size field.
    Bytes withFooter = tag;
    withFooter[5] = 0x10;
    const Bytes footer = ByteWriter().text("3DI").bytes(Bytes(tag.begin() + 3, tag.begin() + 10));
    for (const Bytes& file : {concat({tag, flac}), concat({withFooter, footer, flac})}) {
        const MemoryRead got = readFlac(file);
        ASSERT_TRUE(got.read);
        EXPECT_EQ(got.record.sampleRate, 22050u);
        EXPECT_EQ(got.record.durationMs, 1000u);
        // The ID3 tag is stepped over, not read, and not counted as audio.
        EXPECT_EQ(textOf(got.record.title), std::nullopt);
        EXPECT_EQ(got.record.bitRate, 1u);  // 100 bytes a second
    }
}

TEST(FlacFile, CommentsAndFrontCover)
{
    const Bytes back = pngPicture(200, 8, 8);
    const Bytes front = pngPicture(300, 32, 32);
    const Bytes file = flacFile({streamInfo(44100, 2, 16, 44100),
        flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("ref libFLAC", {"TITLE=T", "ARTIST=A", "ARTIST=B"})),
        flacBlock(kFlacBlockPicture, flacPictureBody(4, "image/png", back)),
        flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/png", front)), flacBlock(1, Bytes(64, 0), true)});
    const MemoryRead got = readFlac(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagVorbisComment);
    EXPECT_EQ(textOf(got.record.title), "T");
    EXPECT_EQ(textOf(got.record.artist), "A B");
    EXPECT_EQ(textOf(got.record.encoder), "ref libFLAC");
    EXPECT_EQ(got.record.cover.bytes, Handle(front));
    EXPECT_EQ(got.record.cover.format, kPictureTypePNG);
    EXPECT_EQ(got.record.cover.size, 300u);
}

TEST(FlacFile, APictureHeadIsReadWithoutThePicture)
{
    const Bytes picture = jpegPicture(200000, 100, 640, 480);
    const Bytes file = flacFile({streamInfo(44100, 2, 16, 44100),
        flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/jpeg", picture), true)});
    MemoryFiles files;
    const NMBStringRef path = files.add("cover.flac", file);
    files.resetCounts();
    audioRecord record;
    ASSERT_TRUE(flacGetFileInfo(path, &record, amdReadRequest{.picture = amdPictureHead}));
    ASSERT_TRUE(record.cover.bytes);
    EXPECT_LT(record.cover.bytes->size(), 20000u);
    EXPECT_EQ(record.cover.size, 200000u);
    EXPECT_LT(files.bytesRead(), 100000u);
}

TEST(FlacFile, TagsOnlyReadNoPictureBlock)
{
    const Bytes file = flacFile({streamInfo(44100, 2, 16, 44100),
        flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/png", pngPicture(300000, 8, 8)), true)});
    MemoryFiles files;
    const NMBStringRef path = files.add("cover.flac", file);
    files.resetCounts();
    audioRecord record;
    ASSERT_TRUE(flacGetFileInfo(path, &record, amdReadRequest{.picture = amdPictureNone}));
    EXPECT_FALSE(record.cover.bytes);
    EXPECT_LT(files.bytesRead(), 100000u);
}

TEST(FlacFile, ACutCommentBlockGivesTheCommentsBeforeTheCut)
{
    Bytes file = flacFile({streamInfo(44100, 2, 16, 44100),
        flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=Whole", "ARTIST=Cut off here"}), true)});
    file.resize(file.size() - 5);
    const MemoryRead got = readFlac(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Whole");
    EXPECT_EQ(textOf(got.record.artist), std::nullopt);
    EXPECT_EQ(got.record.durationMs, 1000u);
    EXPECT_EQ(got.record.bitRate, 0u);  // no audio bytes
}

TEST(FlacFile, ABlockClaimingMoreThanTheFileEndsTheWalkWithoutAllocatingIt)
{
    // 16 MiB claimed over a few bytes; the comment block behind it is never reached.
    const Bytes file = flacFile({streamInfo(8000, 1, 16, 8000), flacBlock(1, Bytes(10, 0)),
        flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=Unreached"}), true)});
    Bytes claimed = file;
    const size_t paddingHeader = 4 + 4 + 34;
    claimed[paddingHeader + 1] = 0xFF;
    claimed[paddingHeader + 2] = 0xFF;
    claimed[paddingHeader + 3] = 0xFF;
    const MemoryRead got = readFlac(claimed);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), std::nullopt);
    EXPECT_EQ(got.record.bitRate, 0u);
}

TEST(FlacFile, TheLastBlockFlagEndsTheWalk)
{
    // What follows the last block is audio, even when it looks like a comment block.
    const Bytes file = flacFile({streamInfo(8000, 1, 16, 8000, true),
        flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=Audio"}), true)});
    const MemoryRead got = readFlac(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.tagKind, amdTagNone);
    EXPECT_EQ(textOf(got.record.title), std::nullopt);
}

TEST(FlacFile, SkippedBlocksAreNotRead)
{
    // A large seek table and padding lie between STREAMINFO and the comments: stepped over.
    const Bytes file =
        flacFile({streamInfo(8000, 1, 16, 8000), flacBlock(3, Bytes(300000, 0)), flacBlock(1, Bytes(300000, 0)),
                     flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=T"}), true)},
            1000);
    MemoryFiles files;
    const NMBStringRef path = files.add("big.flac", file);
    files.resetCounts();
    audioRecord record;
    ASSERT_TRUE(flacGetFileInfo(path, &record));
    EXPECT_EQ(textOf(record.title), "T");
    EXPECT_LT(files.bytesRead(), 100000u);
}

struct FlacFixture {
    std::string name;
    const char* file;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;  // the bytes behind the last block over the length
    uint64_t coverBytes;
};
void PrintTo(const FlacFixture& row, std::ostream* os) { *os << row.name; }

const FlacFixture kFlacFixtures[] = {
    {"Tagged", "flac-8000-mono-tagged.flac", 8000, 1, 16, 1000, 43, 240},
    {"Untagged", "flac-44100-stereo-untagged.flac", 44100, 2, 16, 1000, 267, 0},
    {"BehindId3v2", "flac-behind-id3v2.flac", 44100, 2, 16, 1000, 267, 0},
};

class FlacFixtures : public ::testing::TestWithParam<FlacFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(FlacFixtures, Read)
{
    const FlacFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(flacGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.durationSeconds, f.ms / 1000);
    EXPECT_EQ(record.bitRate, f.kbits);
    EXPECT_EQ(record.cover.size, f.coverBytes);
    EXPECT_EQ(GetHandleSize(record.cover.bytes), f.coverBytes);
}

TEST_P(FlacFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), flacGetFileInfo); }
TEST_P(FlacFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), flacGetFileInfo); }
TEST_P(FlacFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), flacGetFileInfo); }
TEST_P(FlacFixtures, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), flacGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, FlacFixtures, ::testing::ValuesIn(kFlacFixtures), caseName<FlacFixture>);

TEST(FlacFixtureTags, EveryTagAsMetaflacWroteIt)
{
    audioRecord record;
    ASSERT_TRUE(flacGetFileInfo(pathRef(fixturePath("flac-8000-mono-tagged.flac")), &record));
    expectTheSharedVorbisTags(record);
    EXPECT_EQ(textOf(record.encoder), "reference libFLAC 1.4.2 20221022");
    // The back cover comes first in the file; the front cover is the 32 by 32 PNG.
    EXPECT_EQ(record.cover.format, kPictureTypePNG);
    EXPECT_EQ(GetHandleSize(record.cover.bytes), 240u);
}

}  // namespace

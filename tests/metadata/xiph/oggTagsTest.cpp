#include "metadata/xiph/oggTags.h"
#include "metadata/readCache.h"
#include "metadata/tags/pictures.h"
#include "metadata/xiph/flacBlocks.h"
#include "metadata/xiph/oggPages.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/extrasRows.h"
#include "support/memoryFiles.h"
#include "support/optionalText.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"
#include "support/vorbisFixtureTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

namespace {

constexpr uint8_t kFirst = 2;
constexpr uint8_t kLast = 4;

Bytes vorbisId(uint32_t channels, uint32_t rate, uint32_t nominal)
{
    return ByteWriter()
        .u8(1)
        .text("vorbis")
        .le32(0)  // version
        .u8(channels)
        .le32(rate)
        .le32(0)  // largest bit rate
        .le32(nominal)
        .le32(0)   // smallest bit rate
        .u8(0xB8)  // block sizes
        .u8(1);    // framing
}

Bytes vorbisCommentPacket(const std::vector<std::string>& comments)
{
    return ByteWriter().u8(3).text("vorbis").bytes(vorbisCommentBody("Xiph", comments)).u8(1);
}

Bytes opusHead(uint32_t channels, uint32_t preSkip, uint32_t inputRate)
{
    return ByteWriter().text("OpusHead").u8(1).u8(channels).le16(preSkip).le32(inputRate).le16(0).u8(0);
}

Bytes opusTags(const std::vector<std::string>& comments)
{
    return ByteWriter().text("OpusTags").bytes(vorbisCommentBody("libopus", comments));
}

Bytes flacMapping(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t samples, uint32_t headerPackets)
{
    return ByteWriter()
        .u8(0x7F)
        .text("FLAC")
        .u8(1)
        .u8(0)
        .be16(headerPackets)
        .text("fLaC")
        .bytes(flacBlock(kFlacBlockStreamInfo, flacStreamInfoBody(rate, channels, bits, samples)));
}

// A stream: each header packet starting a page of its own, then an audio page of audioBytes that
// ends at the granule.
struct StreamParts {
    std::vector<Bytes> headers;
    uint64_t granule = 0;
    size_t audioBytes = 100;
    uint32_t serial = 1;
    size_t maxSegments = 255;
    std::vector<size_t> headerPageSegments{};  // the header pages' segment counts in turn, else maxSegments
};

Bytes oggStream(const StreamParts& parts)
{
    OggPageFields fields{.headerType = kFirst, .granule = 0, .serial = parts.serial, .sequence = 0};
    Bytes file;
    for (const Bytes& packet : parts.headers) {
        const Bytes pages = parts.headerPageSegments.empty()
            ? oggPagesOfPacket(&fields, packet, parts.maxSegments)
            : oggPagesOfPacket(&fields, packet, parts.headerPageSegments);
        file.insert(file.end(), pages.begin(), pages.end());
        fields.headerType = 0;
    }
    fields.headerType = kLast;
    fields.granule = parts.granule;
    const Bytes audio = oggPagesOfPacket(&fields, Bytes(parts.audioBytes, 0x55));
    file.insert(file.end(), audio.begin(), audio.end());
    return file;
}

MemoryRead readOgg(const Bytes& file) { return readFromMemory("take.ogg", file, oggGetFileInfo); }

struct StreamCase {
    std::string name;
    Bytes file;
    int16_t contentType;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
};
void PrintTo(const StreamCase& row, std::ostream* os) { *os << row.name; }

const StreamCase kStreamCases[] = {
    // 22050 samples; 1000 audio bytes in one page of 27 + 4 lacing bytes: 1031 B over 1 s.
    {"Vorbis",
        oggStream({.headers = {vorbisId(2, 22050, 64000), vorbisCommentPacket({}), Bytes(40, 5)},
            .granule = 22050,
            .audioBytes = 1000}),
        amdFileTypeOggVorbis, 22050, 2, 0, 1000, 8},
    // Opus counts at 48 kHz whatever the input rate, and the pre-skip is no part of the length.
    {"OpusLessPreSkip",
        oggStream({.headers = {opusHead(1, 312, 8000), opusTags({})}, .granule = 24312, .audioBytes = 2000}),
        amdFileTypeOpus, 48000, 1, 0, 500, 33},
    {"OpusPreSkipBeyondTheGranule", oggStream({.headers = {opusHead(2, 3840, 44100), opusTags({})}, .granule = 100}),
        amdFileTypeOpus, 48000, 2, 0, 0, 0},
    {"OggFlac",
        oggStream({.headers = {flacMapping(8000, 1, 16, 8000, 1),
                       flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {}), true)},
            .granule = 16000,
            .audioBytes = 500}),
        amdFileTypeOggFLAC, 8000, 1, 16, 2000, 2},
    // Without a granule on any page the length is unknown, and Vorbis falls back on its nominal rate.
    {"ConstantGranuleZero",
        oggStream({.headers = {vorbisId(1, 8000, 48000), vorbisCommentPacket({}), Bytes(30, 5)}, .granule = 0}),
        amdFileTypeOggVorbis, 8000, 1, 0, 0, 48},
    {"NoGranuleAnywhere",
        oggStream({.headers = {vorbisId(1, 8000, 0), vorbisCommentPacket({}), Bytes(30, 5)}, .granule = ~uint64_t{0}}),
        amdFileTypeOggVorbis, 8000, 1, 0, 0, 0},
    // A negative position other than -1 is none either; the page before it counts.
    {"NegativeGranuleOnTheLastPage",
        [] {
            Bytes file = oggStream({.headers = {opusHead(1, 0, 48000), opusTags({})}, .granule = 96000});
            OggPageFields fields{.headerType = 4, .granule = uint64_t{1} << 63 | 5, .serial = 1, .sequence = 9};
            const Bytes last = oggPagesOfPacket(&fields, Bytes(10, 1));
            file.insert(file.end(), last.begin(), last.end());
            return file;
        }(),
        amdFileTypeOpus, 48000, 1, 0, 2000, 1},
    // The largest position a page can hold: the milliseconds do not overflow; the seconds saturate.
    {"HugeGranule", oggStream({.headers = {opusHead(1, 0, 48000), opusTags({})}, .granule = (uint64_t{1} << 63) - 1}),
        amdFileTypeOpus, 48000, 1, 0, 192153584101141163, 0},
};

class OggStreams : public ::testing::TestWithParam<StreamCase> { };

TEST_P(OggStreams, Read)
{
    const StreamCase& row = GetParam();
    const MemoryRead got = readOgg(row.file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.contentType, row.contentType);
    EXPECT_EQ(got.record.sampleRate, row.rate);
    EXPECT_EQ(got.record.channels, row.channels);
    EXPECT_EQ(got.record.channelMode, amdChannelModeOfCount(row.channels));
    EXPECT_EQ(got.record.bitsPerSample, row.bits);
    EXPECT_EQ(got.record.durationMs, row.ms);
    EXPECT_EQ(got.record.durationSeconds, std::min<uint64_t>(row.ms / 1000, UINT32_MAX));
    EXPECT_EQ(got.record.bitRate, row.kbits);
}

INSTANTIATE_TEST_SUITE_P(Codecs, OggStreams, ::testing::ValuesIn(kStreamCases), caseName<StreamCase>);

Bytes withByteChanged(Bytes bytes, size_t at)
{
    bytes[at] ^= 0x01;
    return bytes;
}

const Bytes kPlainVorbis =
    oggStream({.headers = {vorbisId(2, 44100, 0), vorbisCommentPacket({"TITLE=T"}), Bytes(40, 5)}, .granule = 44100});

struct RejectCase {
    std::string name;
    Bytes file;
};
void PrintTo(const RejectCase& row, std::ostream* os) { *os << row.name; }

const RejectCase kRejectCases[] = {
    {"Empty", Bytes{}},
    {"NoCapturePattern", withByteChanged(kPlainVorbis, 0)},
    {"VersionNotZero",
        [] {
            Bytes file = kPlainVorbis;
            file[4] = 1;
            return file;
        }()},
    // A changed byte inside the identification packet: the page's checksum no longer holds.
    {"WrongChecksumOnTheFirstPage", withByteChanged(kPlainVorbis, 27 + 1 + 12)},
    {"FirstPageNotFlaggedFirst",
        [] {
            OggPageFields fields{.headerType = 0, .granule = 0, .serial = 1, .sequence = 0};
            return oggPagesOfPacket(&fields, vorbisId(2, 44100, 0));
        }()},
    {"Speex", oggStream({.headers = {ByteWriter().text("Speex   ").fill(72)}, .granule = 100})},
    {"VorbisRateZero", oggStream({.headers = {vorbisId(2, 0, 0), vorbisCommentPacket({})}, .granule = 100})},
    {"LacingPastTheEnd", Bytes(kPlainVorbis.begin(), kPlainVorbis.begin() + 27 + 1 + 10)},
};

class OggRejects : public ::testing::TestWithParam<RejectCase> { };

TEST_P(OggRejects, AsNoOggFile) { EXPECT_FALSE(readOgg(GetParam().file).read); }

INSTANTIATE_TEST_SUITE_P(Files, OggRejects, ::testing::ValuesIn(kRejectCases), caseName<RejectCase>);

TEST(OggComments, ACommentPacketOverSeveralPagesIsJoined)
{
    // A 3000-byte title over pages of 4 segments (1020 bytes) each.
    const std::string title(3000, 't');
    const Bytes file = oggStream(
        {.headers = {vorbisId(2, 44100, 0), vorbisCommentPacket({"TITLE=" + title, "ARTIST=A"}), Bytes(40, 5)},
            .granule = 44100,
            .maxSegments = 4});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), title);
    EXPECT_EQ(textOf(got.record.artist), "A");
    EXPECT_EQ(got.record.tagKind, amdTagVorbisComment);
    EXPECT_EQ(got.record.durationMs, 1000u);
}

TEST(OggComments, AFileCutInsideTheCommentPacketKeepsTheCommentsBeforeTheCut)
{
    const Bytes file =
        oggStream({.headers = {vorbisId(2, 44100, 0),
                       vorbisCommentPacket({"TITLE=Before", "ARTIST=" + std::string(3000, 'a')}), Bytes(40, 5)},
            .granule = 44100,
            .maxSegments = 4});
    // The identification page is 58 bytes; two pages of the comment packet stay whole.
    const size_t commentPage = 27 + 4 + 4 * 255;
    const MemoryRead got = readOgg(Bytes(file.begin(), file.begin() + 58 + 2 * commentPage + 100));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Before");
    EXPECT_EQ(textOf(got.record.artist), std::nullopt);
    EXPECT_EQ(got.record.tagKind, amdTagVorbisComment);
}

TEST(OggComments, ABadChecksumInsideTheCommentPacketKeepsTheStreamData)
{
    const Bytes file = oggStream(
        {.headers = {vorbisId(2, 44100, 0), vorbisCommentPacket({"TITLE=" + std::string(3000, 't')}), Bytes(40, 5)},
            .granule = 44100,
            .maxSegments = 4});
    // The identification page is 58 bytes; the next page's body holds the title.
    const MemoryRead got = readOgg(withByteChanged(file, 58 + 27 + 4 + 100));
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.sampleRate, 44100u);
    EXPECT_EQ(textOf(got.record.title), std::nullopt);
    EXPECT_EQ(got.record.durationMs, 1000u);
}

TEST(OggComments, OpusTagsAndAPictureInIt)
{
    const Bytes cover = pngPicture(500, 16, 16);
    const std::string picture =
        "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(kFlacPictureFrontCover, "image/png", cover));
    const Bytes file = oggStream(
        {.headers = {opusHead(2, 312, 48000), opusTags({"title=Opus", "ENCODER=opusenc", picture})}, .granule = 48312});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "Opus");
    EXPECT_EQ(textOf(got.record.encoder), "opusenc");
    EXPECT_EQ(got.record.cover.bytes, Handle(cover));
    EXPECT_EQ(got.record.cover.format, kPictureTypePNG);
}

TEST(OggComments, OggFlacBlocksAfterTheCommentsGiveThePicture)
{
    const Bytes cover = pngPicture(300, 8, 8);
    const Bytes file = oggStream({.headers = {flacMapping(44100, 2, 24, 0, 2),
                                      flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=F"})),
                                      flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/png", cover), true)},
        .granule = 44100});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(textOf(got.record.title), "F");
    EXPECT_EQ(got.record.cover.bytes, Handle(cover));
    EXPECT_EQ(got.record.bitsPerSample, 24u);
    EXPECT_EQ(got.record.durationMs, 1000u);
}

struct CodecCase {
    std::string name;
    Bytes file;
    uint8_t codec;
    std::optional<uint32_t> delay;
};
void PrintTo(const CodecCase& row, std::ostream* os) { *os << row.name; }

const CodecCase kCodecCases[] = {
    {"Vorbis", oggStream({.headers = {vorbisId(2, 22050, 0), vorbisCommentPacket({}), Bytes(40, 5)}, .granule = 22050}),
        amdCodecVorbis, std::nullopt},
    // Opus's pre-skip is the encoder's delay; the length has it taken off already.
    {"OpusPreSkip", oggStream({.headers = {opusHead(1, 3840, 44100), opusTags({})}, .granule = 51840}), amdCodecOpus,
        3840},
    {"OggFlac",
        oggStream({.headers = {flacMapping(8000, 1, 16, 8000, 1),
                       flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {}), true)},
            .granule = 8000}),
        amdCodecFlac, std::nullopt},
};

class OggCodecs : public ::testing::TestWithParam<CodecCase> { };

TEST_P(OggCodecs, AreNamedWithTheirDelay)
{
    const MemoryRead got = readOgg(GetParam().file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.extras.codec, GetParam().codec);
    EXPECT_EQ(got.record.extras.encoderDelay, GetParam().delay);
    EXPECT_FALSE(got.record.extras.encoderPadding);
}

INSTANTIATE_TEST_SUITE_P(Streams, OggCodecs, ::testing::ValuesIn(kCodecCases), caseName<CodecCase>);

TEST(OggComments, OggFlacCueSheetBlockGivesChaptersAtTheStreamsRate)
{
    const Bytes cues = flacCueSheetBody({{0, 1, {{0, 1}}}, {4000, 2, {{0, 1}}}, {8000, 255, {}}});
    const Bytes file = oggStream({.headers = {flacMapping(8000, 1, 16, 8000, 2), flacBlock(kFlacBlockCueSheet, cues),
                                      flacBlock(kFlacBlockVorbisComment, vorbisCommentBody("v", {"TITLE=F"}), true)},
        .granule = 8000});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(chapterRows(got.record), (std::vector<ChapterRow>{{0, 500, std::nullopt}, {500, 1000, std::nullopt}}));
}

TEST(OggComments, ChaptersPastTheStreamGoAndTheLastEndsWithIt)
{
    const Bytes file =
        oggStream({.headers = {opusHead(2, 312, 48000),
                       opusTags({"CHAPTER000=00:00:00.000", "CHAPTER001=00:00:00.600", "CHAPTER002=00:05:00.000"})},
            .granule = 48312});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(chapterRows(got.record), (std::vector<ChapterRow>{{0, 600, std::nullopt}, {600, 1000, std::nullopt}}));
}

TEST(OggStreamsWoven, PagesOfAnotherStreamAreSteppedOver)
{
    OggPageFields first{.headerType = kFirst, .granule = 0, .serial = 7, .sequence = 0};
    OggPageFields other{.headerType = kFirst, .granule = 0, .serial = 9, .sequence = 0};
    Bytes file = oggPagesOfPacket(&first, vorbisId(1, 8000, 0));
    for (const Bytes& pages :
        {oggPagesOfPacket(&other, opusHead(2, 0, 48000)), oggPagesOfPacket(&first, vorbisCommentPacket({"TITLE=Ours"})),
            oggPagesOfPacket(&other, opusTags({"TITLE=Theirs"})), oggPagesOfPacket(&first, Bytes(30, 5))})
        file.insert(file.end(), pages.begin(), pages.end());
    first.granule = 16000;
    other.granule = 96000;
    for (const Bytes& pages : {oggPagesOfPacket(&first, Bytes(100, 1)), oggPagesOfPacket(&other, Bytes(100, 1))})
        file.insert(file.end(), pages.begin(), pages.end());
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.contentType, amdFileTypeOggVorbis);
    EXPECT_EQ(textOf(got.record.title), "Ours");
    // The last page is the other stream's; the length is from this stream's last page.
    EXPECT_EQ(got.record.durationMs, 2000u);
}

TEST(OggStreamsWoven, AStreamOfAnUnknownCodecBeforeOneWeReadIsSteppedOver)
{
    // A Skeleton index stream first, as some writers put it, then Opus.
    OggPageFields skeleton{.headerType = kFirst, .granule = 0, .serial = 3, .sequence = 0};
    OggPageFields opus{.headerType = kFirst, .granule = 0, .serial = 4, .sequence = 0};
    Bytes file = oggPagesOfPacket(&skeleton, ByteWriter().text("fishead").u8(0).fill(56));
    for (const Bytes& pages :
        {oggPagesOfPacket(&opus, opusHead(2, 0, 48000)), oggPagesOfPacket(&opus, opusTags({"TITLE=Second stream"}))})
        file.insert(file.end(), pages.begin(), pages.end());
    opus.headerType = kLast;
    opus.granule = 48000;
    const Bytes last = oggPagesOfPacket(&opus, Bytes(100, 1));
    file.insert(file.end(), last.begin(), last.end());
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.contentType, amdFileTypeOpus);
    EXPECT_EQ(textOf(got.record.title), "Second stream");
    EXPECT_EQ(got.record.durationMs, 1000u);
}

TEST(OggChained, ALinkWithASkeletonBesideItsStreamCounts)
{
    // Vorbis for 1 s to its last page, then a link of a Skeleton stream and Opus for 2 s.
    OggPageFields vorbis{.headerType = kFirst, .granule = 0, .serial = 7, .sequence = 0};
    Bytes file = oggPagesOfPacket(&vorbis, vorbisId(1, 8000, 0));
    OggPageFields skeleton{.headerType = kFirst, .granule = 0, .serial = 8, .sequence = 0};
    OggPageFields opus{.headerType = kFirst, .granule = 0, .serial = 9, .sequence = 0};
    const Bytes comments = oggPagesOfPacket(&vorbis, vorbisCommentPacket({"TITLE=First"}));
    const Bytes setup = oggPagesOfPacket(&vorbis, Bytes(30, 5));
    vorbis.headerType = kLast;
    vorbis.granule = 8000;
    const Bytes vorbisEnd = oggPagesOfPacket(&vorbis, Bytes(100, 1));
    const Bytes fishead = oggPagesOfPacket(&skeleton, ByteWriter().text("fishead").u8(0).fill(56));
    const Bytes head = oggPagesOfPacket(&opus, opusHead(2, 0, 48000));
    const Bytes tags = oggPagesOfPacket(&opus, opusTags({"TITLE=Second"}));
    opus.headerType = kLast;
    opus.granule = 96000;
    const Bytes opusEnd = oggPagesOfPacket(&opus, Bytes(100, 1));
    for (const Bytes& pages : {comments, setup, vorbisEnd, fishead, head, tags, opusEnd})
        file.insert(file.end(), pages.begin(), pages.end());
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.contentType, amdFileTypeOggVorbis);
    EXPECT_EQ(textOf(got.record.title), "First");
    EXPECT_EQ(got.record.sampleRate, 8000u);
    EXPECT_EQ(got.record.durationMs, 3000u);
    expectCleanReadsOfEveryTruncation(file, oggGetFileInfo, SweepOptions{.cacheCapacity = 512});
    expectCleanReadsWhenTheNthReadFails(file, oggGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

TEST(OggTail, OnlyAPageWithAGoodChecksumGivesTheLength)
{
    Bytes file = kPlainVorbis;
    // Audio bytes that look like a page header with a later granule, but fail the checksum.
    const Bytes fake = oggPage({.headerType = 0, .granule = 999999, .serial = 1, .sequence = 50}, {4}, Bytes(4, 0));
    Bytes broken = fake;
    broken[22] ^= 0xFF;
    file.insert(file.end(), broken.begin(), broken.end());
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationMs, 1000u);
}

// The last page, which carries the granule, of a few bytes, longer than a short tail, and as long
// as a page can nearly be.
class OggTailOfPageLength : public ::testing::TestWithParam<size_t> { };

TEST_P(OggTailOfPageLength, GivesTheLength)
{
    const Bytes file = oggStream({.headers = {vorbisId(2, 8000, 0), vorbisCommentPacket({}), Bytes(40, 5)},
        .granule = 16000,
        .audioBytes = GetParam()});
    const MemoryRead got = readOgg(file);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.durationMs, 2000u);
}

INSTANTIATE_TEST_SUITE_P(Ogg, OggTailOfPageLength, ::testing::Values(size_t{100}, size_t{20000}, size_t{65000}));

TEST(OggTail, ASearchThroughManyFalsePatternsStopsAtItsCap)
{
    // Capture patterns in the audio behind the last page, each with a claim the checksum refutes:
    // a few are passed over, hundreds end the search without a length.
    const auto withPatterns = [](size_t count) {
        Bytes file = kPlainVorbis;
        for (size_t i = 0; i < count; ++i) {
            const Bytes pattern = ByteWriter().text("OggS").u8(0).u8(0).fill(21, 0xEE).u8(0);
            file.insert(file.end(), pattern.begin(), pattern.end());
        }
        return file;
    };
    EXPECT_EQ(readOgg(withPatterns(10)).record.durationMs, 1000u);
    const MemoryRead flooded = readOgg(withPatterns(1000));
    ASSERT_TRUE(flooded.read);
    EXPECT_EQ(flooded.record.durationMs, 0u);
    EXPECT_EQ(flooded.record.sampleRate, 44100u);
}

TEST(OggReads, ALongStreamCostsTheFirstWindowAndOneTailRead)
{
    // Some 2 MB of audio pages behind the headers are never read: the length is in the last page.
    OggPageFields fields{.headerType = kFirst, .granule = 0, .serial = 1, .sequence = 0};
    Bytes file;
    for (const Bytes& packet : {vorbisId(2, 44100, 128000), vorbisCommentPacket({"TITLE=Long"}), Bytes(3000, 5)}) {
        const Bytes pages = oggPagesOfPacket(&fields, packet);
        file.insert(file.end(), pages.begin(), pages.end());
        fields.headerType = 0;
    }
    for (uint64_t page = 1; page <= 500; ++page) {
        fields.granule = page * 4410;
        const Bytes audio = oggPagesOfPacket(&fields, Bytes(4000, 0x33));
        file.insert(file.end(), audio.begin(), audio.end());
    }
    MemoryFiles files;
    const NMBStringRef path = files.add("long.ogg", file);
    files.resetCounts();
    audioRecord record;
    ASSERT_TRUE(oggGetFileInfo(path, &record));
    EXPECT_EQ(textOf(record.title), "Long");
    EXPECT_EQ(record.durationMs, 50000u);
    EXPECT_EQ(files.reads(), 2);
    EXPECT_LE(files.bytesRead(), uint64_t{kReaderFirstWindow} + kReaderCacheCapacity);
}

TEST(OggChecksum, IsTheOneOfTheFormat)
{
    // The identification page of a fixture, as oggenc wrote it.
    const Bytes file = readWholeFile(fixturePath("vorbis-8000-mono.ogg"));
    ASSERT_GE(file.size(), 58u);
    const uint32_t stored =
        uint32_t{file[22]} | uint32_t{file[23]} << 8 | uint32_t{file[24]} << 16 | uint32_t{file[25]} << 24;
    EXPECT_EQ(oggPageCrc(file.data(), 58), stored);
    EXPECT_EQ(oggCrc(Bytes(file.begin(), file.begin() + 58)), stored);
}

// The reader takes many bytes at a time: pages of every length up to a few times that, against the
// builders' checksum of a byte at a time.
TEST(OggChecksum, AgreesWithABytewiseOneAtEveryLength)
{
    Bytes page(200);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 131 + 7);
    for (size_t length = 26; length <= page.size(); ++length) {
        const Bytes bytes(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(oggPageCrc(page.data(), length), oggCrc(bytes)) << length;
    }
}

struct OggFixture {
    std::string name;
    const char* file;
    int16_t contentType;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    uint64_t ms;
    uint32_t kbits;
    const char* encoder;
    uint64_t coverBytes;
};
void PrintTo(const OggFixture& row, std::ostream* os) { *os << row.name; }

// Bit rates: the bytes behind the header packets' last page over the length.
const OggFixture kOggFixtures[] = {
    {"VorbisTagged", "vorbis-8000-mono.ogg", amdFileTypeOggVorbis, 8000, 1, 0, 1000, 5, "Fixture Encoder", 0},
    {"VorbisUntagged", "vorbis-22050-stereo-untagged.ogg", amdFileTypeOggVorbis, 22050, 2, 0, 1000, 16,
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", 0},
    {"VorbisCoverOverPages", "vorbis-cover-over-pages.ogg", amdFileTypeOggVorbis, 22050, 2, 0, 1000, 16,
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", 13886},
    {"OggFlac", "ogg-flac-8000-mono.oga", amdFileTypeOggFLAC, 8000, 1, 16, 1000, 43, "reference libFLAC 1.4.2 20221022",
        0},
    // 48312 granules less the pre-skip of 312.
    {"OpusTagged", "opus-8000-mono.opus", amdFileTypeOpus, 48000, 1, 0, 1000, 19, "opusenc from opus-tools 0.2", 240},
    {"OpusUntagged", "opus-48000-stereo-untagged.opus", amdFileTypeOpus, 48000, 2, 0, 1000, 61,
        "opusenc from opus-tools 0.2", 0},
    // Speex: 8000 and 16000 granules; 2016 and 3740 bytes of audio behind the header pages.
    {"SpeexNarrowband", "speex-8000-mono.spx", amdFileTypeSpeex, 8000, 1, 0, 1000, 16, "Encoded with Speex 1.2.1", 0},
    {"SpeexWideband", "speex-16000-stereo-vbr.spx", amdFileTypeSpeex, 16000, 2, 0, 1000, 30, "Encoded with Speex 1.2.1",
        0},
    // Chained: the links' lengths add up; the bytes from the first link's audio at 2655 on.
    // Vorbis 8000 + 16000 granules at 8000 Hz, 4468 bytes in 3 s.
    {"ChainedVorbis", "chained-vorbis.ogg", amdFileTypeOggVorbis, 8000, 1, 0, 3000, 12,
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", 0},
    // Vorbis 8000 granules at 8000 Hz, then Opus 48312 less a pre-skip of 312 at 48 kHz: 3824 bytes in 2 s.
    {"ChainedVorbisThenOpus", "chained-vorbis-opus.ogg", amdFileTypeOggVorbis, 8000, 1, 0, 2000, 15,
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", 0},
    {"SpeexNamedOgg", "speex-named-ogg.ogg", amdFileTypeSpeex, 16000, 2, 0, 1000, 30, "Encoded with Speex 1.2.1", 0},
};

class OggFixtures : public ::testing::TestWithParam<OggFixture> {
protected:
    Bytes bytes() const
    {
        Bytes file = readWholeFile(fixturePath(GetParam().file));
        EXPECT_FALSE(file.empty()) << GetParam().file;
        return file;
    }
};

TEST_P(OggFixtures, Read)
{
    const OggFixture& f = GetParam();
    audioRecord record;
    ASSERT_TRUE(oggGetFileInfo(pathRef(fixturePath(f.file)), &record));
    EXPECT_EQ(record.contentType, f.contentType);
    EXPECT_EQ(record.sampleRate, f.rate);
    EXPECT_EQ(record.channels, f.channels);
    EXPECT_EQ(record.bitsPerSample, f.bits);
    EXPECT_EQ(record.durationMs, f.ms);
    EXPECT_EQ(record.bitRate, f.kbits);
    EXPECT_EQ(textOf(record.encoder), expected(f.encoder));
    EXPECT_EQ(record.cover.size, f.coverBytes);
}

TEST_P(OggFixtures, EveryTruncationReadsCleanly) { expectCleanReadsOfEveryTruncation(bytes(), oggGetFileInfo); }
TEST_P(OggFixtures, FlippedBytesReadCleanly) { expectCleanReadsWithFlippedBytes(bytes(), oggGetFileInfo); }
TEST_P(OggFixtures, AFailingReadReadsCleanly) { expectCleanReadsWhenTheNthReadFails(bytes(), oggGetFileInfo); }
TEST_P(OggFixtures, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), oggGetFileInfo, SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, OggFixtures, ::testing::ValuesIn(kOggFixtures), caseName<OggFixture>);

class OggFixturesTaggedAlike : public ::testing::TestWithParam<const char*> { };

TEST_P(OggFixturesTaggedAlike, EveryTagAsTheEncoderWroteIt)
{
    audioRecord record;
    ASSERT_TRUE(oggGetFileInfo(pathRef(fixturePath(GetParam())), &record));
    expectTheSharedVorbisTags(record);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OggFixturesTaggedAlike, ::testing::Values("vorbis-8000-mono.ogg", "ogg-flac-8000-mono.oga"));

TEST(OggFixtureTags, SpeexencTagsAndVbrFlag)
{
    audioRecord narrow;
    ASSERT_TRUE(oggGetFileInfo(pathRef(fixturePath("speex-8000-mono.spx")), &narrow));
    EXPECT_EQ(textOf(narrow.title), "Café Noir");
    EXPECT_EQ(textOf(narrow.album), "Été à Paris");
    EXPECT_EQ(narrow.tagKind, amdTagVorbisComment);
    EXPECT_EQ(narrow.isVbr, 0);
    audioRecord wide;
    ASSERT_TRUE(oggGetFileInfo(pathRef(fixturePath("speex-16000-stereo-vbr.spx")), &wide));
    EXPECT_EQ(wide.isVbr, 1);
    EXPECT_EQ(wide.channelMode, kChannelModeStereo);
}

TEST(OggFixtureTags, SpeexByNameAndBehindOgg)
{
    EXPECT_EQ(amdAudioFileType(pathRef(fixturePath("speex-8000-mono.spx"))), amdFileTypeSpeex);
    audioRecord record;
    ASSERT_EQ(amdGetAudioMetaDataForFile(pathRef(fixturePath("speex-named-ogg.ogg")), &record), 0);
    EXPECT_EQ(record.contentType, amdFileTypeSpeex);
}

TEST(OggFixtureTags, OpusencTags)
{
    audioRecord record;
    ASSERT_TRUE(oggGetFileInfo(pathRef(fixturePath("opus-8000-mono.opus")), &record));
    EXPECT_EQ(record.tagKind, amdTagVorbisComment);
    EXPECT_EQ(textOf(record.title), "Caf\u00E9 Noir");
    EXPECT_EQ(textOf(record.artist), "Zo\u00EB M\u00FCller");
    EXPECT_EQ(textOf(record.album), "\u00C9t\u00E9 \u00E0 Paris");
    EXPECT_EQ(record.year, 2021);
    EXPECT_EQ(record.track, 3);
    EXPECT_EQ(textOf(record.genreText), "Rock");
    EXPECT_EQ(textOf(record.composer), "J. Composer");
    EXPECT_EQ(record.cover.format, kPictureTypePNG);
}

}  // namespace

namespace {

// A comment packet with a cover of some 200 KB in base64 over pages of 16 segments (4 KB), with
// comments before and after it.
struct CoverOverPagesCase {
    std::string name;
    bool opus;
    std::string key;
    Bytes picture;
    bool pictureBlock;  // METADATA_BLOCK_PICTURE's FLAC block, else the picture's bytes alone
    bool readsLess;     // false where the head needs the pages stepped over, which are then read after all
    std::vector<size_t> pageSegments = {16};  // the header pages' segment counts in turn
    // Pages alike are jumped over: a few reads, not one for each page's header.
    bool fewReads = false;
    bool lastPageLarger = false;  // the comment packet's last page holds more segments than the others
};
void PrintTo(const CoverOverPagesCase& row, std::ostream* os) { *os << row.name; }

Bytes coverOverPagesFile(const CoverOverPagesCase& row)
{
    const Bytes value =
        row.pictureBlock ? flacPictureBody(kFlacPictureFrontCover, "image/jpeg", row.picture) : row.picture;
    const std::vector<std::string> comments = {
        "TITLE=Before", row.key + "=" + base64Text(value), "ARTIST=After", "ENCODER=Ours"};
    if (row.lastPageLarger) {
        // Pages of 16 segments, and the last one of the rest: 17 to 32.
        const size_t segments = opusTags(comments).size() / 255 + 1;
        std::vector<size_t> pages((segments - 17) / 16, 16);
        pages.push_back(255);
        return oggStream(
            {.headers = {opusHead(2, 0, 48000), opusTags(comments)}, .granule = 96000, .headerPageSegments = pages});
    }
    if (row.opus)
        return oggStream({.headers = {opusHead(2, 0, 48000), opusTags(comments)},
            .granule = 96000,
            .headerPageSegments = row.pageSegments});
    return oggStream({.headers = {vorbisId(2, 44100, 0), vorbisCommentPacket(comments), Bytes(40, 5)},
        .granule = 88200,
        .headerPageSegments = row.pageSegments});
}

const CoverOverPagesCase kCoverOverPagesCases[] = {
    {"OpusPictureBlock", true, "METADATA_BLOCK_PICTURE", jpegPicture(150'000, 16, 640, 480), true, true, {16}, true},
    {"VorbisPictureBlock", false, "metadata_block_picture", jpegPicture(150'000, 16, 640, 480), true, true, {16}, true},
    {"VorbisCoverArt", false, "COVERART", pngPicture(150'000, 32, 32), false, true, {16}, true},
    // The frame header lies some 27 KB of text in, in the pages the head request would step over.
    {"FrameHeaderDeepInThePicture", true, "METADATA_BLOCK_PICTURE", jpegPicture(150'000, 20'000, 64, 48), true, false},
    // No two pages in a row alike: every jump misses, and the pages are stepped over one by one.
    {"PagesOfManySizes", true, "METADATA_BLOCK_PICTURE", jpegPicture(150'000, 16, 640, 480), true, true, {16, 9, 30}},
    // Pages alike but for an odd one now and then: the jumps that would cross one miss.
    {"AnOddPageAmongAlikeOnes", false, "COVERART", pngPicture(150'000, 32, 32), false, true,
        {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 40}},
    // As a tagger writes them: the value's last page is the larger, and a jump lands one page short.
    {"TheLastPageLarger", true, "METADATA_BLOCK_PICTURE", jpegPicture(150'000, 16, 640, 480), true, true, {}, true,
        true},
};

class OggCoverOverPages : public ::testing::TestWithParam<CoverOverPagesCase> { };

TEST_P(OggCoverOverPages, AHeadRequestGivesTheSameRecord)
{
    const Bytes file = coverOverPagesFile(GetParam());
    MemoryFiles files;
    const NMBStringRef path = files.add("cover.ogg", file);
    int reads = 0;
    const auto readWith = [&](uint8_t picture, uint64_t* bytesRead) {
        files.resetCounts();
        audioRecord record;
        EXPECT_TRUE(oggGetFileInfo(path, &record, amdReadRequest{.picture = picture}));
        *bytesRead = files.bytesRead();
        reads = files.reads();
        return record;
    };
    uint64_t wholeBytes = 0, headBytes = 0;
    const audioRecord whole = readWith(amdPictureWhole, &wholeBytes);
    const audioRecord head = readWith(amdPictureHead, &headBytes);
    if (GetParam().fewReads) {
        EXPECT_LE(reads, 10);
    }
    ASSERT_TRUE(whole.cover.bytes.has_value());
    ASSERT_TRUE(head.cover.bytes.has_value());
    EXPECT_EQ(*whole.cover.bytes, GetParam().picture);
    EXPECT_LT(head.cover.bytes->size(), whole.cover.bytes->size());
    EXPECT_TRUE(std::equal(head.cover.bytes->begin(), head.cover.bytes->end(), whole.cover.bytes->begin()));
    EXPECT_EQ(head.cover.size, whole.cover.size);
    EXPECT_EQ(head.cover.format, whole.cover.format);
    for (const auto field : {&audioRecord::title, &audioRecord::artist, &audioRecord::encoder})
        EXPECT_EQ(textOf(head.*field), textOf(whole.*field));
    EXPECT_EQ(textOf(head.artist), "After");
    EXPECT_EQ(head.durationMs, whole.durationMs);
    EXPECT_EQ(head.bitRate, whole.bitRate);
    EXPECT_EQ(head.tagKind, whole.tagKind);
    // The list of every picture does not depend on what the caller wants of the cover.
    ASSERT_EQ(whole.extras.pictures.size(), 1u);
    EXPECT_EQ(pictureRows(head), pictureRows(whole));
    EXPECT_EQ(whole.extras.pictures[0].size, GetParam().picture.size());
    EXPECT_NE(whole.extras.pictures[0].width, 0u);
    if (GetParam().readsLess) {
        EXPECT_LT(headBytes, wholeBytes / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ogg, OggCoverOverPages, ::testing::ValuesIn(kCoverOverPagesCases), caseName<CoverOverPagesCase>);

TEST(OggCoverOverPages, ABackCoverSteppedOverIsListedByItsHeadBeforeTheFrontCover)
{
    // The back cover's pages are stepped over for a head request; its listing needs only the bytes
    // before them, and the front cover behind it is the cover.
    const Bytes back = jpegPicture(150'000, 16, 640, 480);
    const Bytes front = pngPicture(400, 32, 32);
    const std::vector<std::string> comments = {"TITLE=Two",
        "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(4, "image/jpeg", "back", 0, 0, back)),
        "METADATA_BLOCK_PICTURE=" + base64Text(flacPictureBody(3, "image/png", "front", 0, 0, front))};
    const Bytes file =
        oggStream({.headers = {opusHead(2, 0, 48000), opusTags(comments)}, .granule = 96000, .maxSegments = 16});
    MemoryFiles files;
    const NMBStringRef path = files.add("two.opus", file);
    const auto readWith = [&](uint8_t picture, uint64_t* bytesRead) {
        files.resetCounts();
        audioRecord record;
        EXPECT_TRUE(oggGetFileInfo(path, &record, amdReadRequest{.picture = picture}));
        *bytesRead = files.bytesRead();
        return record;
    };
    uint64_t wholeBytes = 0, headBytes = 0;
    const audioRecord whole = readWith(amdPictureWhole, &wholeBytes);
    const audioRecord head = readWith(amdPictureHead, &headBytes);
    const std::vector<PictureRow> expected = {
        {4, "back", kPictureTypeJPEG, 150'000, 640, 480}, {3, "front", kPictureTypePNG, 400, 32, 32}};
    EXPECT_EQ(pictureRows(whole), expected);
    EXPECT_EQ(pictureRows(head), expected);
    EXPECT_EQ(head.cover.bytes, Handle(front));
    EXPECT_LT(headBytes, wholeBytes / 2);
}

}  // namespace

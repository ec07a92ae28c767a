// The fields beyond the basic ones in FLAC and Ogg files: the fixtures that real writers made,
// and FLAC blocks built byte by byte.
#include "metadata/tags/pictures.h"
#include "metadata/xiph/flacBlocks.h"
#include "metadata/xiph/flacTags.h"
#include "metadata/xiph/oggTags.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/extrasRows.h"
#include "support/memoryFiles.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Reader = bool (*)(const NMBStringRef&, audioRecord*, const amdReadRequest&) noexcept;

audioRecord readFixture(Reader reader, const std::string& file, amdReadRequest request = {})
{
    audioRecord record;
    EXPECT_TRUE(reader(pathRef(fixturePath(file)), &record, request)) << file;
    return record;
}

constexpr uint32_t kJpeg = kPictureTypeJPEG;
constexpr uint32_t kPng = kPictureTypePNG;

// What each fixture's writer put there (tests/fixtures/make-fixtures.sh).
struct FieldsFixture {
    std::string name;
    Reader reader;
    const char* file;
    uint8_t codec;
    std::optional<std::string> encoderSettings;
    std::optional<uint32_t> encoderDelay;
    std::vector<ChapterRow> chapters;
    std::vector<PictureRow> pictures;
    std::function<void(const recordExtras&)> check;
};
void PrintTo(const FieldsFixture& row, std::ostream* os) { *os << row.name; }

const std::string kMbid = "7e2a1c0e-0000-4000-8000-00000000000";

const FieldsFixture kFieldsFixtures[] = {
    // metaflac: the cue sheet's second track at INDEX 01 = 2000 + 2000 samples of 8000 Hz; the
    // lead-out at 8000 ends it. The block holds no titles.
    {"MetaflacBlocksAndGains", flacGetFileInfo, "flac-8000-mono-fields.flac", amdCodecFlac,
        "reference libFLAC 1.4.2 20221022", std::nullopt, {{0, 500, std::nullopt}, {500, 1000, std::nullopt}},
        {{4, "Back side", kPng, 83, 8, 8}, {3, "Front side", kJpeg, 392, 64, 48}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.replayGain.trackGainDb, -10.5);
            EXPECT_EQ(e.replayGain.trackPeak, 0.5);
            EXPECT_EQ(e.replayGain.albumGainDb, -10.5);
            EXPECT_EQ(e.replayGain.albumPeak, 0.5);
            EXPECT_FALSE(e.replayGain.r128TrackGainDb);
            EXPECT_EQ(textOf(e.musicBrainz.recordingId), kMbid + "1");
            EXPECT_EQ(textOf(e.musicBrainz.trackId), kMbid + "2");
            EXPECT_EQ(textOf(e.musicBrainz.albumId), kMbid + "3");
            EXPECT_EQ(textOf(e.musicBrainz.artistId), kMbid + "4");
            EXPECT_EQ(textOf(e.musicBrainz.albumArtistId), kMbid + "5");
            EXPECT_EQ(textOf(e.musicBrainz.releaseGroupId), kMbid + "6");
            EXPECT_EQ(textOf(e.isrc), "GBAYE0601498");
            EXPECT_EQ(e.bpm, 128.0);
            EXPECT_EQ(textOf(e.label), "Fixture Records");
            EXPECT_EQ(e.compilation, true);
            EXPECT_EQ(e.rating, 80);
            EXPECT_EQ(e.playCount, 12u);
        }},
    // vorbiscomment: three chapters, the last ending with the stream; RATING=4 of five stars.
    {"VorbiscommentChapters", oggGetFileInfo, "vorbis-8000-mono-chapters.ogg", amdCodecVorbis,
        "Xiph.Org libVorbis I 20200704 (Reducing Environment)", std::nullopt,
        {{0, 250, "Intro"}, {250, 750, "Caf\u00E9"}, {750, 1000, std::nullopt}}, {},
        [](const recordExtras& e) {
            EXPECT_EQ(e.rating, 80);
            EXPECT_FALSE(e.replayGain.any());
            ASSERT_EQ(e.syncedLyrics.size(), 2u);
            EXPECT_EQ(e.syncedLyrics[0].timeMs, 100u);
            EXPECT_EQ(textOf(e.syncedLyrics[0].text), "La la la");
            EXPECT_EQ(e.syncedLyrics[1].timeMs, 600u);
            EXPECT_EQ(textOf(e.syncedLyrics[1].text), "Caf\u00E9 noir");
        }},
    // opusenc: pre-skip 312 at 48 kHz; the cue sheet's second track at 30 frames of 1/75 s; the
    // back cover's pixel size from its PNG head, the front one's from its JPEG frame header.
    {"OpusencCueSheetAndPictures", oggGetFileInfo, "opus-8000-mono-fields.opus", amdCodecOpus,
        "--serial 10 --bitrate 16", 312, {{0, 400, "Opening"}, {400, 1000, "Closing"}},
        {{4, "Back side", kPng, 83, 8, 8}, {3, "front", kJpeg, 392, 64, 48}},
        [](const recordExtras& e) {
            EXPECT_EQ(e.replayGain.r128TrackGainDb, -6.0);
            EXPECT_EQ(e.replayGain.r128AlbumGainDb, 1.0);
            EXPECT_FALSE(e.replayGain.trackGainDb);
            EXPECT_EQ(textOf(e.label), "Fixture Records");
            EXPECT_FALSE(e.rating);
        }},
};

class XiphFieldsFixtures : public ::testing::TestWithParam<FieldsFixture> { };

TEST_P(XiphFieldsFixtures, AsTheWriterPutThem)
{
    const FieldsFixture& f = GetParam();
    // Whatever the caller wants of the cover, the list of every picture is the same.
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        SCOPED_TRACE(int{wanted});
        const audioRecord record = readFixture(f.reader, f.file, amdReadRequest{.picture = wanted});
        const recordExtras& e = record.extras;
        EXPECT_EQ(e.codec, f.codec);
        EXPECT_EQ(textOf(e.encoderSettings), f.encoderSettings);
        EXPECT_EQ(e.encoderDelay, f.encoderDelay);
        EXPECT_FALSE(e.encoderPadding);
        EXPECT_EQ(chapterRows(record), f.chapters);
        EXPECT_EQ(pictureRows(record), f.pictures);
        EXPECT_TRUE(e.tags.empty());
        f.check(e);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, XiphFieldsFixtures, ::testing::ValuesIn(kFieldsFixtures), caseName<FieldsFixture>);

// The new walks under the sweeps, with every comment listed and a head of the cover asked for.
class XiphFieldsSweeps : public ::testing::TestWithParam<FieldsFixture> {
protected:
    Bytes bytes() const { return readWholeFile(fixturePath(GetParam().file)); }
    FileReader reader() const
    {
        const Reader read = GetParam().reader;
        return [read](const NMBStringRef& path, audioRecord* record) {
            return read(path, record, amdReadRequest{.picture = amdPictureHead, .allTags = true});
        };
    }
};

TEST_P(XiphFieldsSweeps, EveryTruncation) { expectCleanReadsOfEveryTruncation(bytes(), reader()); }
TEST_P(XiphFieldsSweeps, FlippedBytes) { expectCleanReadsWithFlippedBytes(bytes(), reader()); }
TEST_P(XiphFieldsSweeps, AFailingRead) { expectCleanReadsWhenTheNthReadFails(bytes(), reader()); }
TEST_P(XiphFieldsSweeps, ThroughASmallWindow)
{
    expectCleanReadsOfEveryTruncation(bytes(), reader(), SweepOptions{.cacheCapacity = 512});
}

INSTANTIATE_TEST_SUITE_P(Files, XiphFieldsSweeps, ::testing::ValuesIn(kFieldsFixtures), caseName<FieldsFixture>);

TEST(XiphAllTags, EveryCommentOfTheFlacFixtureInItsOrder)
{
    const audioRecord record =
        readFixture(flacGetFileInfo, "flac-8000-mono-fields.flac", amdReadRequest{.allTags = true});
    const std::vector<TagItemRow> rows = tagItemRows(record);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows.front(), TagItemRow("MUSICBRAINZ_TRACKID", kMbid + "1"));
    EXPECT_EQ(rows[8], TagItemRow("ORGANIZATION", "Fixture Records"));
    EXPECT_EQ(rows[12], TagItemRow("REPLAYGAIN_REFERENCE_LOUDNESS", "89.0 dB"));
    EXPECT_EQ(rows.back(), TagItemRow("REPLAYGAIN_ALBUM_PEAK", "0.50000000"));
}

TEST(XiphAllTags, PictureCommentsAreListedByTheirSize)
{
    const audioRecord record = readFixture(
        oggGetFileInfo, "opus-8000-mono-fields.opus", amdReadRequest{.picture = amdPictureHead, .allTags = true});
    std::vector<std::string> pictureValues;
    for (const TagItemRow& row : tagItemRows(record)) {
        if (row.first == "METADATA_BLOCK_PICTURE") pictureValues.push_back(row.second);
    }
    // The blocks: 32 bytes of fields, the MIME type, the description and the picture.
    EXPECT_EQ(pictureValues,
        (std::vector<std::string>{
            "<" + std::to_string(32 + 9 + 9 + 83) + " bytes>", "<" + std::to_string(32 + 10 + 5 + 392) + " bytes>"}));
}

// --- FLAC CUESHEET blocks, byte by byte

Bytes flacWithBlocks(uint64_t samples, std::initializer_list<Bytes> blocks)
{
    ByteWriter file;
    file.text("fLaC").bytes(flacBlock(kFlacBlockStreamInfo, flacStreamInfoBody(8000, 1, 16, samples)));
    size_t left = blocks.size();
    for (const Bytes& block : blocks) {
        Bytes last = block;
        if (--left == 0) last[0] |= 0x80;
        file.bytes(last);
    }
    file.fill(100, 0xAA);
    return file;
}

Bytes cueBlock(const std::vector<flacCueTrack>& tracks, std::optional<uint8_t> claimed = std::nullopt)
{
    return flacBlock(kFlacBlockCueSheet, flacCueSheetBody(tracks, claimed));
}

struct CueCase {
    std::string name;
    Bytes file;
    std::vector<ChapterRow> chapters;
};
void PrintTo(const CueCase& row, std::ostream* os) { *os << row.name; }

const flacCueTrack kLeadOut16000{16000, 255, {}};

const CueCase kCueCases[] = {
    {"TracksEndAtTheNextAndTheLeadOut",
        flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, {4000, 2, {{0, 0}, {800, 1}}}, kLeadOut16000})}),
        {{0, 600, std::nullopt}, {600, 2000, std::nullopt}}},
    {"ATrackWithoutIndexOneStartsAtItsFirstIndex",
        flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, {4000, 2, {{400, 0}, {800, 2}}}, kLeadOut16000})}),
        {{0, 550, std::nullopt}, {550, 2000, std::nullopt}}},
    {"TheLeadOutOfACd", flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, {8000, 170, {}}})}),
        {{0, 1000, std::nullopt}}},
    {"WithoutALeadOutTheStreamEndsTheLast", flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, {8000, 2, {{0, 1}}}})}),
        {{0, 1000, std::nullopt}, {1000, 2000, std::nullopt}}},
    {"ATrackBeforeTheOneAheadIsLeftOut",
        flacWithBlocks(16000, {cueBlock({{8000, 1, {{0, 1}}}, {4000, 2, {{0, 1}}}, kLeadOut16000})}),
        {{1000, 2000, std::nullopt}}},
    {"TracksPastTheStreamGo",
        flacWithBlocks(8000, {cueBlock({{0, 1, {{0, 1}}}, {800000, 2, {{0, 1}}}, kLeadOut16000})}),
        {{0, 1000, std::nullopt}}},
    {"AnIndexPastEverySampleCountIsNoTrack",
        flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, {8000, 2, {{UINT64_MAX, 1}}}, kLeadOut16000})}),
        {{0, 2000, std::nullopt}}},
    {"ATrackCountPastTheBlockIsNoSheet", flacWithBlocks(16000, {cueBlock({{0, 1, {{0, 1}}}, kLeadOut16000}, 200)}), {}},
    {"AnIndexCountPastTheBlockIsNoSheet", flacWithBlocks(16000, {[] {
         Bytes block = cueBlock({{0, 1, {{0, 1}}}, kLeadOut16000});
         block[4 + 396 + 35] = 250;  // the first track's index count
         return block;
     }()}),
        {}},
    {"AHeaderCutShortIsNoSheet", flacWithBlocks(16000, {flacBlock(kFlacBlockCueSheet, Bytes(395, 0))}), {}},
    {"ChapterCommentsWinOverTheSheet",
        flacWithBlocks(16000,
            {cueBlock({{0, 1, {{0, 1}}}, {8000, 2, {{0, 1}}}, kLeadOut16000}),
                flacBlock(kFlacBlockVorbisComment,
                    vorbisCommentBody("v", {"CHAPTER001=00:00:00.100", "CHAPTER001NAME=Mine"}))}),
        {{100, 2000, "Mine"}}},
    // The comment's cue sheet gives the titles; the block the exact times.
    {"TheSheetTakesTheTitlesOfACueSheetComment",
        flacWithBlocks(16000,
            {flacBlock(kFlacBlockVorbisComment,
                 vorbisCommentBody("v",
                     {"CUESHEET=FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n  TITLE \"One\"\n  INDEX 01 "
                      "00:00:00\n TRACK 02 AUDIO\n  TITLE \"Two\"\n  INDEX 01 00:01:00\n"})),
                cueBlock({{0, 1, {{0, 1}}}, {8004, 2, {{0, 1}}}, kLeadOut16000})}),
        {{0, 1000, "One"}, {1000, 2000, "Two"}}},
    {"ACueSheetCommentOfOtherTracksGivesNoTitles",
        flacWithBlocks(16000,
            {flacBlock(kFlacBlockVorbisComment,
                 vorbisCommentBody("v",
                     {"CUESHEET=FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n  TITLE \"One\"\n  INDEX 01 "
                      "00:00:00\n"})),
                cueBlock({{0, 1, {{0, 1}}}, {8000, 2, {{0, 1}}}, kLeadOut16000})}),
        {{0, 1000, std::nullopt}, {1000, 2000, std::nullopt}}},
};

class FlacCueSheets : public ::testing::TestWithParam<CueCase> { };

TEST_P(FlacCueSheets, GiveChapters)
{
    const MemoryRead got = readFromMemory("cue.flac", GetParam().file, flacGetFileInfo);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(chapterRows(got.record), GetParam().chapters);
}

INSTANTIATE_TEST_SUITE_P(Blocks, FlacCueSheets, ::testing::ValuesIn(kCueCases), caseName<CueCase>);

TEST(FlacCueSheets, AllTracksOfAFullSheetAndNoMore)
{
    std::vector<flacCueTrack> tracks;
    for (uint32_t t = 0; t < 254; ++t) tracks.push_back({t * 10, static_cast<uint8_t>(t + 1), {{0, 1}}});
    tracks.push_back({2540, 255, {}});
    const MemoryRead got = readFromMemory("cue.flac", flacWithBlocks(8000, {cueBlock(tracks)}), flacGetFileInfo);
    ASSERT_EQ(got.record.extras.chapters.size(), 254u);
    EXPECT_EQ(got.record.extras.chapters.back().startMs, 2530u * 1000 / 8000);
    EXPECT_EQ(got.record.extras.chapters.back().endMs, 2540u * 1000 / 8000);
}

// --- FLAC picture blocks

TEST(FlacPictures, ThePixelSizeOfTheHeadWinsOverTheFieldsAndFillsInForZeros)
{
    const Bytes png = pngPicture(300, 32, 16);
    const Bytes file = flacWithBlocks(8000,
        {flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/png", "a", 1, 1, png)),
            flacBlock(kFlacBlockPicture, flacPictureBody(4, "image/png", "b", 0, 0, png)),
            flacBlock(kFlacBlockPicture, flacPictureBody(5, "image/x-none", "c", 7, 9, Bytes(50, 1)))});
    const MemoryRead got = readFromMemory("pictures.flac", file, flacGetFileInfo);
    EXPECT_EQ(pictureRows(got.record),
        (std::vector<PictureRow>{{3, "a", kPng, 300, 32, 16}, {4, "b", kPng, 300, 32, 16}, {5, "c", 0, 50, 7, 9}}));
}

TEST(FlacPictures, APictureOutOfTheWindowIsListedByItsFieldsWithoutAReadOfItsOwn)
{
    // Behind a description longer than the window, the back cover's head is not at hand: its
    // fields (which differ from its frame header here) give the pixel size, and none of its
    // 200 KB is read.
    const Bytes back = jpegPicture(200000, 100, 640, 480);
    const std::string description(70000, 'd');
    const Bytes file = flacWithBlocks(8000,
        {flacBlock(kFlacBlockPicture, flacPictureBody(3, "image/png", "front", 0, 0, pngPicture(300, 8, 8))),
            flacBlock(kFlacBlockPicture, flacPictureBody(4, "image/jpeg", description, 64, 48, back))});
    for (const uint8_t wanted : {amdPictureHead, amdPictureNone}) {
        MemoryFiles files;
        const NMBStringRef path = files.add("far.flac", file);
        files.resetCounts();
        audioRecord record;
        ASSERT_TRUE(flacGetFileInfo(path, &record, amdReadRequest{.picture = wanted}));
        EXPECT_EQ(pictureRows(record),
            (std::vector<PictureRow>{{3, "front", kPng, 300, 8, 8},
                {4, std::string(kMaxFlacPictureDescription, 'd'), kJpeg, 200000, 64, 48}}));
        EXPECT_LT(files.bytesRead(), 150000u);
    }
}

TEST(FlacPictures, ALongMimeTypeNamesNoFormatAndALongDescriptionIsCut)
{
    const std::string description(kMaxFlacPictureDescription + 10, 'd');
    const Bytes file = flacWithBlocks(8000,
        {flacBlock(kFlacBlockPicture, flacPictureBody(3, std::string(300, 'm'), description, 2, 2, Bytes(20, 0)))});
    const MemoryRead got = readFromMemory("long.flac", file, flacGetFileInfo);
    ASSERT_EQ(got.record.extras.pictures.size(), 1u);
    EXPECT_EQ(got.record.extras.pictures[0].format, 0u);
    EXPECT_EQ(textOf(got.record.extras.pictures[0].description), std::string(kMaxFlacPictureDescription, 'd'));
}

TEST(FlacPictures, TheListStopsAtItsCap)
{
    ByteWriter file;
    file.text("fLaC").bytes(flacBlock(kFlacBlockStreamInfo, flacStreamInfoBody(8000, 1, 16, 8000)));
    const Bytes block = flacBlock(kFlacBlockPicture, flacPictureBody(0, "image/png", pngPicture(40, 1, 1)));
    for (size_t i = 0; i < kMaxPictures + 20; ++i) file.bytes(block);
    file.bytes(flacBlock(1, Bytes(4, 0), true));
    const MemoryRead got = readFromMemory("many.flac", file, flacGetFileInfo);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.extras.pictures.size(), kMaxPictures);
}

}  // namespace

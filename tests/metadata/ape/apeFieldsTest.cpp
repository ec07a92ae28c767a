// The fields beyond the basic ones in APEv2 tags and in Musepack's own header: items built byte by
// byte behind a TrueAudio stream, the fixtures that wvgain, mpcgain and mutagen wrote, and the
// codec each reader of the family names.
#include "metadata/ape/monkeysAudio.h"
#include "metadata/ape/musepack.h"
#include "metadata/ape/trueAudio.h"
#include "metadata/ape/wavpack.h"
#include "metadata/tags/pictures.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/extrasRows.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBinary = 0x02;
constexpr uint32_t kLink = 0x04;

const Bytes kTta = ttaFile(1, 16, 8000, 8000, 2000);

MemoryRead readTagged(std::initializer_list<Bytes> items, amdReadRequest request = {})
{
    const Bytes file = concat({kTta, apeTag(items)});
    return readFromMemory("tagged.tta", file,
        [request](const NMBStringRef& path, audioRecord* record) { return ttaGetFileInfo(path, record, request); });
}

Bytes coverItem(std::string_view key, std::string_view name, const Bytes& picture)
{
    return apeItem(key, concat({ByteWriter().text(name).u8(0), picture}), kBinary);
}

TEST(ApeFields, NamedItemsInAnyCase)
{
    const MemoryRead got =
        readTagged({apeItem("REPLAYGAIN_TRACK_GAIN", "-6.20 dB"), apeItem("replaygain_track_peak", "0.98"),
            apeItem("Replaygain_Album_Gain", "-7.00 dB"), apeItem("MUSICBRAINZ_TRACKID", "rec"),
            apeItem("MUSICBRAINZ_RELEASETRACKID", "trk"), apeItem("Isrc", "GBAYE0601498"), apeItem("BPM", "120"),
            apeItem("Publisher", "Pub"), apeItem("Compilation", "1"), apeItem("Rating", "4")});
    ASSERT_TRUE(got.read);
    const recordExtras& e = got.record.extras;
    EXPECT_EQ(e.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(e.replayGain.trackPeak, 0.98);
    EXPECT_EQ(e.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(textOf(e.musicBrainz.recordingId), "rec");
    EXPECT_EQ(textOf(e.musicBrainz.trackId), "trk");
    EXPECT_EQ(textOf(e.isrc), "GBAYE0601498");
    EXPECT_EQ(e.bpm, 120.0);
    EXPECT_EQ(textOf(e.label), "Pub");
    EXPECT_EQ(e.compilation, true);
    EXPECT_EQ(e.rating, 80);
}

TEST(ApeFields, ANamedKeyOfABinaryItemIsNoValue)
{
    const MemoryRead got = readTagged({apeItem("BPM", ByteWriter().text("120"), kBinary), apeItem("ISRC", "X")});
    EXPECT_FALSE(got.record.extras.bpm);
    EXPECT_EQ(textOf(got.record.extras.isrc), "X");
}

TEST(ApeFields, LrcLyricsGiveSyncedLines)
{
    const MemoryRead got = readTagged({apeItem("Lyrics", "[00:01.50]One\n[00:03.00]Two")});
    ASSERT_EQ(got.record.extras.syncedLyrics.size(), 2u);
    EXPECT_EQ(got.record.extras.syncedLyrics[1].timeMs, 3000u);
    EXPECT_EQ(textOf(got.record.extras.syncedLyrics[1].text), "Two");
    EXPECT_TRUE(readTagged({apeItem("Lyrics", "Plain words")}).record.extras.syncedLyrics.empty());
}

struct PictureKeyCase {
    std::string key;
    uint8_t type;
};
void PrintTo(const PictureKeyCase& row, std::ostream* os) { *os << row.key; }

const PictureKeyCase kPictureKeys[] = {
    {"Cover Art (Front)", 3},
    {"COVER ART (BACK)", 4},
    {"Cover Art (Other)", 0},
    {"Cover Art (Leaflet)", 5},
    {"Cover Art (Media)", 6},
    {"Cover Art (Artist)", 8},
    {"Cover Art (Png Icon)", 1},
    {"Cover Art (Publisher Logotype)", 20},
    {"Cover Art (Something Else)", 0},
};

class ApePictureKeys : public ::testing::TestWithParam<PictureKeyCase> { };

TEST_P(ApePictureKeys, NameThePictureType)
{
    const MemoryRead got = readTagged({coverItem(GetParam().key, "pic.png", pngPicture(120, 6, 4))});
    EXPECT_EQ(
        pictureRows(got.record), (std::vector<PictureRow>{{GetParam().type, "pic.png", kPictureTypePNG, 120, 6, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Keys, ApePictureKeys, ::testing::ValuesIn(kPictureKeys), caseIndexName<PictureKeyCase>);

TEST(ApePictures, EveryOneIsListedAndTheFrontOneIsTheCover)
{
    const Bytes back = pngPicture(200, 8, 8);
    const Bytes front = jpegPicture(3000, 50, 64, 48);
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        SCOPED_TRACE(int{wanted});
        const MemoryRead got =
            readTagged({coverItem("Cover Art (Back)", "back.png", back), coverItem("Cover Art (Front)", "", front),
                           // No zero byte ends its name: no picture.
                           apeItem("Cover Art (Media)", ByteWriter().text("no name end"), kBinary)},
                amdReadRequest{.picture = wanted});
        EXPECT_EQ(pictureRows(got.record),
            (std::vector<PictureRow>{
                {4, "back.png", kPictureTypePNG, 200, 8, 8}, {3, "", kPictureTypeJPEG, 3000, 64, 48}}));
        EXPECT_EQ(got.record.cover.size, wanted == amdPictureNone ? 0u : 3000u);
    }
}

TEST(ApeAllTags, EveryItemAsStoredAndBinaryOnesByTheirSize)
{
    const MemoryRead got = readTagged(
        {apeItem("Title", "T"), apeItem("Artist", ByteWriter().text("A").u8(0).text("B")), apeItem("Custom Key", "x"),
            apeItem("Related", ByteWriter().text("https://example.org"), kLink),
            coverItem("Cover Art (Front)", "f.png", pngPicture(100, 1, 1)), apeItem("Blob", Bytes(7, 1), kBinary)},
        amdReadRequest{.allTags = true});
    EXPECT_EQ(tagItemRows(got.record),
        (std::vector<TagItemRow>{{"Title", "T"}, {"Artist", "A B"}, {"Custom Key", "x"},
            {"Related", "https://example.org"}, {"Cover Art (Front)", "<106 bytes>"}, {"Blob", "<7 bytes>"}}));
    EXPECT_TRUE(readTagged({apeItem("Title", "T")}).record.extras.tags.empty());
}

TEST(ApeAllTags, ItemsOfATagBehindAnId3v2TagComeBehindItsOwn)
{
    const Bytes id3 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Front"))});
    const Bytes file = concat({id3, kTta, apeTag({apeItem("Title", "Back"), apeItem("ISRC", "I")})});
    const MemoryRead got = readFromMemory("both.tta", file, [](const NMBStringRef& path, audioRecord* record) {
        return ttaGetFileInfo(path, record, amdReadRequest{.allTags = true});
    });
    ASSERT_TRUE(got.read);
    const std::vector<TagItemRow> rows = tagItemRows(got.record);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), TagItemRow("ISRC", "I"));
    EXPECT_EQ(textOf(got.record.extras.isrc), "I");
}

// --- Musepack's own ReplayGain

// SV7's header: the frame count, the flags (rate index 0), then the words of the title's and the
// album's peak and gain (the gain the high half), the gapless word, the encoder version.
Bytes sv7(uint16_t titlePeak, int16_t titleGain, uint16_t albumPeak, int16_t albumGain)
{
    return ByteWriter()
        .text("MP+")
        .u8(0x17)
        .le32(39)
        .le32(0)
        .le16(titlePeak)
        .le16(static_cast<uint16_t>(titleGain))
        .le16(albumPeak)
        .le16(static_cast<uint16_t>(albumGain))
        .le32(0x80000000u | (44100 - 38 * 1152) << 20)
        .fill(4)
        .fill(2000, 0x33);
}

TEST(MusepackGain, Sv7StoresHundredthsOfADecibelAndASampleValue)
{
    const MemoryRead got = readFromMemory("gain.mp+", sv7(16384, -870, 32767, -912), musepackGetFileInfo);
    ASSERT_TRUE(got.read);
    const recordReplayGain& gain = got.record.extras.replayGain;
    EXPECT_DOUBLE_EQ(*gain.trackGainDb, -8.70);
    EXPECT_DOUBLE_EQ(*gain.trackPeak, 0.5);
    EXPECT_DOUBLE_EQ(*gain.albumGainDb, -9.12);
    EXPECT_NEAR(*gain.albumPeak, 1.0, 1e-4);
    EXPECT_FALSE(gain.r128TrackGainDb);
}

TEST(MusepackGain, ZerosStandForNone)
{
    const MemoryRead got = readFromMemory("nogain.mp+", sv7(0, 0, 0, 0), musepackGetFileInfo);
    ASSERT_TRUE(got.read);
    EXPECT_FALSE(got.record.extras.replayGain.any());
}

TEST(MusepackGain, ATagsGainWinsOverTheStreams)
{
    const Bytes file = concat({sv7(16384, -870, 0, 0), apeTag({apeItem("REPLAYGAIN_TRACK_GAIN", "-3.00 dB")})});
    const MemoryRead got = readFromMemory("tagged.mp+", file, musepackGetFileInfo);
    ASSERT_TRUE(got.read);
    EXPECT_EQ(got.record.extras.replayGain.trackGainDb, -3.0);
    EXPECT_FALSE(got.record.extras.replayGain.trackPeak);
}

// mpcgain on the SV8 fixture: its RG packet holds loudness 18821/256 dB and peak 21583/256 dB.
TEST(MusepackGain, Sv8AsMpcgainStoredIt)
{
    audioRecord record;
    ASSERT_TRUE(musepackGetFileInfo(pathRef(fixturePath("musepack-sv8-44100-stereo-gain.mpc")), &record));
    const recordReplayGain& gain = record.extras.replayGain;
    EXPECT_DOUBLE_EQ(*gain.trackGainDb, 64.82 - 18821 / 256.0);
    EXPECT_DOUBLE_EQ(*gain.albumGainDb, 64.82 - 18821 / 256.0);
    EXPECT_DOUBLE_EQ(*gain.trackPeak, std::pow(10.0, 21583 / 256.0 / 20.0) / 32768);
    // The tone at half of full scale, as metaflac also measures it (-8.69 dB, peak 0.5).
    EXPECT_NEAR(*gain.trackGainDb, -8.69, 0.02);
    EXPECT_NEAR(*gain.trackPeak, 0.5, 0.002);
    audioRecord without;
    ASSERT_TRUE(musepackGetFileInfo(pathRef(fixturePath("musepack-sv8-44100-stereo.mpc")), &without));
    EXPECT_FALSE(without.extras.replayGain.any());
}

// --- Fixtures

TEST(ApeFieldsFixture, AsWvgainAndMutagenWroteThem)
{
    const std::string path = fixturePath("wavpack-8000-mono-apev2-fields.wv");
    audioRecord record;
    ASSERT_TRUE(wavpackGetFileInfo(pathRef(path), &record, amdReadRequest{.picture = amdPictureHead, .allTags = true}));
    const recordExtras& e = record.extras;
    EXPECT_EQ(e.codec, amdCodecWavPack);
    EXPECT_EQ(e.replayGain.trackGainDb, -10.48);
    EXPECT_EQ(e.replayGain.trackPeak, 0.5);
    EXPECT_FALSE(e.replayGain.albumGainDb);
    EXPECT_EQ(textOf(e.musicBrainz.recordingId), "7e2a1c0e-0000-4000-8000-000000000011");
    EXPECT_EQ(textOf(e.musicBrainz.albumId), "7e2a1c0e-0000-4000-8000-000000000013");
    EXPECT_EQ(textOf(e.isrc), "GBAYE0601499");
    EXPECT_EQ(e.bpm, 96.0);
    EXPECT_EQ(textOf(e.label), "Fixture Records");
    EXPECT_EQ(e.compilation, false);
    EXPECT_EQ(e.rating, 60);
    ASSERT_EQ(e.syncedLyrics.size(), 2u);
    EXPECT_EQ(e.syncedLyrics[0].timeMs, 200u);
    EXPECT_EQ(textOf(e.syncedLyrics[1].text), "Caf\u00E9 noir");
    EXPECT_EQ(pictureRows(record),
        (std::vector<PictureRow>{
            {4, "back.png", kPictureTypePNG, 83, 8, 8}, {3, "cover.jpg", kPictureTypeJPEG, 392, 64, 48}}));
    EXPECT_EQ(record.cover.format, kPictureTypeJPEG);
    const std::vector<TagItemRow> rows = tagItemRows(record);
    EXPECT_EQ(rows.size(), 14u);
    for (const TagItemRow& row :
        {TagItemRow("Related", "https://example.org/fields"), TagItemRow("Cover Art (Back)", "<92 bytes>"),
            TagItemRow("Cover Art (Front)", "<402 bytes>"), TagItemRow("replaygain_track_gain", "-10.48 dB")})
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row.first;
}

class ApeFieldsSweeps : public ::testing::TestWithParam<const char*> {
protected:
    Bytes bytes() const { return readWholeFile(fixturePath(GetParam())); }
    FileReader reader() const
    {
        const bool wavpack = std::string_view(GetParam()).ends_with(".wv");
        return [wavpack](const NMBStringRef& path, audioRecord* record) {
            const amdReadRequest request{.picture = amdPictureHead, .allTags = true};
            return wavpack ? wavpackGetFileInfo(path, record, request) : musepackGetFileInfo(path, record, request);
        };
    }
};

TEST_P(ApeFieldsSweeps, EveryTruncation) { expectCleanReadsOfEveryTruncation(bytes(), reader()); }
TEST_P(ApeFieldsSweeps, FlippedBytes) { expectCleanReadsWithFlippedBytes(bytes(), reader()); }
TEST_P(ApeFieldsSweeps, AFailingRead) { expectCleanReadsWhenTheNthReadFails(bytes(), reader()); }

INSTANTIATE_TEST_SUITE_P(Files, ApeFieldsSweeps,
    ::testing::Values("wavpack-8000-mono-apev2-fields.wv", "musepack-sv8-44100-stereo-gain.mpc"));

struct CodecCase {
    std::string name;
    FileReader::Entry reader;
    const char* file;
    uint8_t codec;
};
void PrintTo(const CodecCase& row, std::ostream* os) { *os << row.name; }

const CodecCase kCodecCases[] = {
    {"WavPack", wavpackGetFileInfo, "wavpack-22050-stereo-apev2.wv", amdCodecWavPack},
    {"WavPackHybrid", wavpackGetFileInfo, "wavpack-hybrid-8000-mono.wv", amdCodecWavPack},
    {"MonkeysAudio", monkeysAudioGetFileInfo, "ape-3990-44100-stereo-apev2.ape", amdCodecMonkeysAudio},
    {"MusepackSv8", musepackGetFileInfo, "musepack-sv8-32000-mono.mpc", amdCodecMusepack},
    {"MusepackSv7", musepackGetFileInfo, "musepack-sv7-44100.mp+", amdCodecMusepack},
    {"TrueAudio", ttaGetFileInfo, "tta-8000-mono-apev2.tta", amdCodecTta},
};

class ApeFamilyCodecs : public ::testing::TestWithParam<CodecCase> { };

TEST_P(ApeFamilyCodecs, AreNamed)
{
    audioRecord record;
    ASSERT_TRUE(GetParam().reader(pathRef(fixturePath(GetParam().file)), &record, amdReadRequest{}));
    EXPECT_EQ(record.extras.codec, GetParam().codec);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ApeFamilyCodecs, ::testing::ValuesIn(kCodecCases), caseName<CodecCase>);

}  // namespace

// What the MPEG reader gives beyond the stream's basic numbers: the codec, the LAME extension's
// settings, delay, padding and ReplayGain, the gapless length, "VBRI"'s delay; the ID3v2 fields of
// real taggers' files; and the sweeps over the fixtures that carry them.

#include "metadata/mpeg/lameTag.h"
#include "metadata/mpeg/mp3tags.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::string textOf(const NMBStringRef& string) { return string.isNull() ? "<null>" : NMBStringCopyUTF8Text(string); }

MemoryRead readFile(const Bytes& bytes) { return readFromMemory("song.mp3", bytes, mpegGetFileInfo); }

audioRecord readFixture(const std::string& name, const amdReadRequest& request = {})
{
    audioRecord record;
    EXPECT_TRUE(mpegGetFileInfo(pathRef(fixturePath(name)), &record, request)) << name;
    return record;
}

// ---------------------------------------------------------------------------------------------
// The settings text, field by field.

struct SettingsCase {
    std::string name;
    std::string version;  // the 9 bytes as stored
    uint8_t method;
    uint16_t preset;
    uint8_t bitRate;
    uint8_t lowpass;
    std::string expected;
};

void PrintTo(const SettingsCase& row, std::ostream* out) { *out << row.name; }

class LameSettings : public ::testing::TestWithParam<SettingsCase> { };

TEST_P(LameSettings, ReadLikeLamesOptions)
{
    const SettingsCase& c = GetParam();
    EXPECT_EQ(textOf(lameSettingsText(c.version, c.method, c.preset, c.bitRate, c.lowpass)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, LameSettings,
    ::testing::Values(SettingsCase{"VbrV2", "LAME3.100", 4, 480, 32, 195, "LAME3.100 -V2 (VBR), lowpass 19.5 kHz"},
        SettingsCase{"VbrV0", "LAME3.100", 4, 500, 32, 221, "LAME3.100 -V0 (VBR), lowpass 22.1 kHz"},
        SettingsCase{"VbrV9", "LAME3.100", 5, 410, 8, 110, "LAME3.100 -V9 (VBR), lowpass 11.0 kHz"},
        SettingsCase{"VbrOld", "LAME3.100", 3, 470, 32, 180, "LAME3.100 -V3 --vbr-old (VBR), lowpass 18.0 kHz"},
        // A preset that is no -V level: the method alone.
        SettingsCase{"VbrOfAnUnknownPreset", "LAME3.99r", 4, 0, 32, 0, "LAME3.99r (VBR)"},
        SettingsCase{"Cbr320ByThePreset", "LAME3.100", 1, 320, 255, 205, "LAME3.100 -b 320 (CBR), lowpass 20.5 kHz"},
        SettingsCase{"CbrByTheRateByte", "LAME3.98 ", 1, 0, 128, 170, "LAME3.98 -b 128 (CBR), lowpass 17.0 kHz"},
        SettingsCase{"CbrTwoPass", "LAME3.100", 8, 0, 255, 0, "LAME3.100 (CBR)"},
        SettingsCase{"Abr", "LAME3.100", 2, 192, 192, 186, "LAME3.100 --abr 192 (ABR), lowpass 18.6 kHz"},
        SettingsCase{"AbrTwoPass", "LAME3.100", 9, 0, 160, 0, "LAME3.100 --abr 160 (ABR)"},
        SettingsCase{"NamedPreset", "LAME3.93 ", 3, 1001, 32, 190,
            "LAME3.93 --vbr-old --preset standard (VBR), lowpass 19.0 kHz"},
        SettingsCase{"LastNamedPreset", "LAME3.93 ", 4, 1007, 0, 0, "LAME3.93 --preset medium fast (VBR)"},
        SettingsCase{"PastTheNamedPresets", "LAME3.93 ", 4, 1008, 0, 0, "LAME3.93 (VBR)"},
        // ffmpeg's libmp3lame leaves the method unknown: its version alone.
        SettingsCase{"UnknownMethod", "Lavc59.37", 0, 0, 0, 0, "Lavc59.37"},
        SettingsCase{"TrailingZeros", std::string("LAME\0\0\0\0\0", 9), 0, 0, 0, 0, "LAME"},
        SettingsCase{"NoVersion", std::string(9, '\0'), 4, 480, 0, 0, "<null>"},
        SettingsCase{"ControlCharacters",
            "LAME\x01"
            "3.10",
            4, 480, 0, 0, "<null>"},
        SettingsCase{"HighBytes", "LAME\xC3\xA9.10", 4, 480, 0, 0, "<null>"}),
    caseName<SettingsCase>);

// ---------------------------------------------------------------------------------------------
// The extension in a built frame: its CRC decides; gains, peak, delay and padding by their bits.

// CRC-16 as LAME writes it (polynomial 0x8005 reflected, from 0), for building frames.
uint16_t lameCrc(const Bytes& bytes, size_t count)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? static_cast<uint16_t>(crc >> 1 ^ 0xA001) : crc >> 1;
    }
    return crc;
}

struct LameFields {
    std::string version = "LAME3.100";
    uint8_t method = 4;
    uint8_t lowpass = 195;
    uint32_t peak = 0;
    uint16_t radio = 0;
    uint16_t audiophile = 0;
    uint8_t bitRate = 32;
    uint16_t delay = 576;
    uint16_t padding = 1404;
    uint16_t preset = 480;
};

// A frame's first bytes: the header of an MPEG-1 Layer III stereo frame, "Xing" 36 bytes in with
// every field (15), the extension behind them and its CRC.
Bytes lameFrame(const LameFields& f, bool goodCrc = true)
{
    ByteWriter frame;
    frame.bytes({0xFF, 0xFB, 0x90, 0x00}).fill(32).text("Xing").be32(15).be32(100).be32(40000).fill(100).be32(80);
    frame.text(f.version).u8(f.method).u8(f.lowpass).be32(f.peak).be16(f.radio).be16(f.audiophile).u8(0);
    frame.u8(f.bitRate).be24(uint32_t{f.delay} << 12 | f.padding).u8(0).u8(0).be16(f.preset).be32(0).be16(0);
    Bytes bytes = frame;
    const uint16_t crc = static_cast<uint16_t>(lameCrc(bytes, bytes.size()) ^ (goodCrc ? 0 : 1));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    bytes.push_back(static_cast<uint8_t>(crc));
    return bytes;
}

constexpr size_t kExtensionAt = 36 + 8 + 4 + 4 + 100 + 4;

TEST(LameExtension, FieldsByTheirBits)
{
    LameFields fields;
    fields.peak = 0x00400000;         // 0.5 of full scale, 23 bits behind the point
    fields.radio = 0x2C00 | 62;       // radio, set by the user, +6.2 dB
    fields.audiophile = 0x4E00 | 70;  // audiophile, set automatically, −7.0 dB
    fields.delay = 0xFFF;
    fields.padding = 0x001;
    const Bytes frame = lameFrame(fields);
    ASSERT_EQ(frame.size(), kLameTagFrameBytes);
    lameTag tag;
    ASSERT_TRUE(lameReadTag(frame.data(), frame.size(), kExtensionAt, &tag));
    EXPECT_EQ(textOf(tag.settings), "LAME3.100 -V2 (VBR), lowpass 19.5 kHz");
    EXPECT_EQ(tag.delay, 4095u);
    EXPECT_EQ(tag.padding, 1u);
    EXPECT_EQ(tag.replayGain.trackGainDb, 6.2);
    EXPECT_EQ(tag.replayGain.albumGainDb, -7.0);
    EXPECT_EQ(tag.replayGain.trackPeak, 0.5);
    EXPECT_FALSE(tag.replayGain.albumPeak);
}

TEST(LameExtension, GainsNotSetAndNoPeak)
{
    LameFields fields;
    fields.radio = 0x0000;       // nothing
    fields.audiophile = 0x6000;  // name 3 is no gain
    lameTag tag;
    const Bytes frame = lameFrame(fields);
    ASSERT_TRUE(lameReadTag(frame.data(), frame.size(), kExtensionAt, &tag));
    EXPECT_FALSE(tag.replayGain.any());
}

TEST(LameExtension, AWrongCrcOrTooFewBytesGiveNothing)
{
    lameTag tag;
    const Bytes bad = lameFrame({}, false);
    EXPECT_FALSE(lameReadTag(bad.data(), bad.size(), kExtensionAt, &tag));
    const Bytes good = lameFrame({});
    EXPECT_FALSE(lameReadTag(good.data(), good.size() - 1, kExtensionAt, &tag));
    EXPECT_FALSE(lameReadTag(good.data(), good.size(), good.size() + 1, &tag));
    EXPECT_TRUE(tag.settings.isNull());
}

// A stream of 417-byte frames whose first frame carries the extension; `frames` in the "Xing" count.
Bytes lameStream(const LameFields& fields, uint32_t frames, bool goodCrc = true)
{
    Bytes first = lameFrame(fields, goodCrc);
    // The frame count sits behind "Xing" and its flags.
    first[36 + 8] = static_cast<uint8_t>(frames >> 24);
    first[36 + 9] = static_cast<uint8_t>(frames >> 16);
    first[36 + 10] = static_cast<uint8_t>(frames >> 8);
    first[36 + 11] = static_cast<uint8_t>(frames);
    if (goodCrc) {
        const uint16_t crc = lameCrc(first, first.size() - 2);
        first[first.size() - 2] = static_cast<uint8_t>(crc >> 8);
        first[first.size() - 1] = static_cast<uint8_t>(crc);
    }
    ByteWriter stream;
    stream.bytes(first).fill(417 - first.size());
    for (uint32_t i = 0; i < frames; ++i) stream.bytes({0xFF, 0xFB, 0x90, 0x00}).fill(413);
    return stream;
}

struct GaplessCase {
    std::string name;
    uint32_t frames;
    uint16_t delay;
    uint16_t padding;
    bool goodCrc;
    uint64_t durationMs;
    std::optional<uint32_t> encoderDelay;
};

void PrintTo(const GaplessCase& row, std::ostream* out) { *out << row.name; }

class GaplessLength : public ::testing::TestWithParam<GaplessCase> { };

TEST_P(GaplessLength, IsTheSamplesBetweenDelayAndPadding)
{
    const GaplessCase& c = GetParam();
    LameFields fields;
    fields.delay = c.delay;
    fields.padding = c.padding;
    const MemoryRead read = readFile(lameStream(fields, c.frames, c.goodCrc));
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.durationMs, c.durationMs);
    EXPECT_EQ(read.record.extras.encoderDelay, c.encoderDelay);
    EXPECT_EQ(read.record.extras.codec, amdCodecMP3);
}

INSTANTIATE_TEST_SUITE_P(Cases, GaplessLength,
    ::testing::Values(
        // 100 frames of 1152 samples are 115200; less 576 and 1404 is 113220 samples, 2567 ms.
        GaplessCase{"DelayAndPadding", 100, 576, 1404, true, 2567, 576}, GaplessCase{"None", 100, 0, 0, true, 2612, 0},
        GaplessCase{"AsLargeAsTheFieldsHold", 100, 4095, 4095, true, 2426, 4095},
        // More than the stream's 5760 samples: the frames' length stands.
        GaplessCase{"MoreThanTheStream", 5, 4095, 4095, true, 130, 4095},
        GaplessCase{"NoExtensionWithABadCrc", 100, 576, 1404, false, 2612, std::nullopt}),
    caseName<GaplessCase>);

TEST(Vbri, GivesItsDelayAndNoGaplessLength)
{
    // Fraunhofer's header 36 bytes in: version 1, delay 1105, quality 75, then the counts.
    Bytes file(60000, 0);
    for (size_t at = 0; at + 4 <= file.size(); at += 417) {
        file[at] = 0xFF;
        file[at + 1] = 0xFB;
        file[at + 2] = 0x90;
    }
    const Bytes vbri = ByteWriter().text("VBRI").be16(1).be16(1105).be16(75).be32(60000).be32(100).be16(100);
    std::copy(vbri.begin(), vbri.end(), file.begin() + 36);
    const MemoryRead read = readFile(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.extras.encoderDelay, 1105u);
    EXPECT_FALSE(read.record.extras.encoderPadding);
    EXPECT_EQ(read.record.durationMs, 2612u);
}

TEST(Codec, ByTheLayer)
{
    EXPECT_EQ(readFixture("layer2-48000.mp2").extras.codec, amdCodecMP2);
    EXPECT_EQ(readFixture("cbr-64k-no-info-frame.mp3").extras.codec, amdCodecMP3);
    EXPECT_EQ(readFixture("mpeg25-layer3-11025-mono.mp3").extras.codec, amdCodecMP3);
}

// ---------------------------------------------------------------------------------------------
// lame's own files.

struct LameFixtureCase {
    std::string name;
    std::string file;
    std::string settings;
    uint32_t padding;
    uint64_t durationMs;
    uint64_t framesMs;  // what the length was before the delay and padding counted
};

void PrintTo(const LameFixtureCase& row, std::ostream* out) { *out << row.name; }

class LameFixture : public ::testing::TestWithParam<LameFixtureCase> { };

TEST_P(LameFixture, GivesItsSettingsAndTheGaplessLength)
{
    const LameFixtureCase& c = GetParam();
    const audioRecord record = readFixture(c.file);
    EXPECT_EQ(record.extras.codec, amdCodecMP3);
    EXPECT_EQ(textOf(record.extras.encoderSettings), c.settings);
    EXPECT_EQ(record.extras.encoderDelay, 576u);
    EXPECT_EQ(record.extras.encoderPadding, c.padding);
    EXPECT_EQ(record.durationMs, c.durationMs);
    EXPECT_LT(record.durationMs, c.framesMs);
}

// Every file holds a whole number of seconds of tone: 44100 samples a second, 576 before them,
// the padding behind, 1152 to a frame (1 s: 40 frames, 46080 samples; 0.5 s: 21 frames, 24192
// samples; 2 s: 78 frames, 89856 samples).
INSTANTIATE_TEST_SUITE_P(Lame, LameFixture,
    ::testing::Values(LameFixtureCase{"V2", "lame-v2.mp3", "LAME3.100 -V2 (VBR), lowpass 18.5 kHz", 1404, 1000, 1044},
        LameFixtureCase{
            "PresetExtreme", "lame-preset-extreme.mp3", "LAME3.100 -V0 (VBR), lowpass 22.1 kHz", 1404, 1000, 1044},
        LameFixtureCase{"Cbr320", "lame-b320.mp3", "LAME3.100 -b 320 (CBR), lowpass 20.5 kHz", 1566, 500, 548},
        LameFixtureCase{"Abr160", "lame-abr160.mp3", "LAME3.100 --abr 160 (ABR), lowpass 20.5 kHz", 1404, 1000, 1044},
        LameFixtureCase{"Cbr128TwoSeconds", "cbr-128k-44100-stereo.mp3", "LAME3.100 -b 128 (CBR), lowpass 17.0 kHz",
            1080, 2000, 2037},
        LameFixtureCase{"V4Sweep", "vbr-xing-lame.mp3", "LAME3.100 -V4 (VBR), lowpass 17.5 kHz", 1080, 2000, 2037}),
    caseName<LameFixtureCase>);

TEST(LameFixtures, ReplayGainOfTheEncoder)
{
    // lame's analysis: the radio gain always, the peak only with --replaygain-accurate.
    const recordReplayGain accurate = readFixture("lame-v4-replaygain-peak.mp3").extras.replayGain;
    EXPECT_EQ(accurate.trackGainDb, -8.8);
    ASSERT_TRUE(accurate.trackPeak);
    EXPECT_NEAR(*accurate.trackPeak, 0.5, 0.01);
    EXPECT_FALSE(accurate.albumGainDb);
    const recordReplayGain plain = readFixture("lame-v2.mp3").extras.replayGain;
    EXPECT_TRUE(plain.trackGainDb);
    EXPECT_FALSE(plain.trackPeak);
}

TEST(LameFixtures, FfmpegsHeaderGivesDelayAndPadding)
{
    const audioRecord record = readFixture("ffmpeg-info-frame-64k-stream-32k.mp3");
    EXPECT_EQ(textOf(record.extras.encoderSettings), "Lavf lame");
    EXPECT_EQ(record.extras.encoderDelay, 576u);
    EXPECT_EQ(record.extras.encoderPadding, 1404u);
}

// ---------------------------------------------------------------------------------------------
// The ID3v2 fields of mutagen's files.

TEST(TaggerFixtures, ChaptersInTheOrderOfTheirTables)
{
    const audioRecord record = readFixture("id3-chapters.mp3");
    std::vector<std::tuple<uint64_t, std::optional<uint64_t>, std::string>> chapters;
    for (const recordChapter& c : record.extras.chapters) chapters.emplace_back(c.startMs, c.endMs, textOf(c.title));
    EXPECT_EQ(
        chapters, (decltype(chapters){{0, 250, "Intro"}, {250, 600, "Strophe à deux"}, {600, 1000, "Coda — fin"}}));
}

using Lines = std::vector<std::pair<uint64_t, std::string>>;

Lines linesOf(const audioRecord& record)
{
    Lines out;
    for (const recordSyncedLine& line : record.extras.syncedLyrics) out.emplace_back(line.timeMs, textOf(line.text));
    return out;
}

TEST(TaggerFixtures, SyncedLyrics)
{
    EXPECT_EQ(linesOf(readFixture("id3-sylt-utf16.mp3")),
        (Lines{{120, "Première ligne"}, {480, "Zweite Zeile"}, {800, "Третья строка"}}));
    // Frames 10 and 30 of 1152 samples at 44100 Hz.
    const audioRecord frames = readFixture("id3-sylt-mpeg-frames.mp3");
    EXPECT_EQ(linesOf(frames), (Lines{{261, "Ten"}, {783, "Thirty"}}));
    EXPECT_TRUE(frames.extras.syncedLyricsInMpegFrames.empty());
    EXPECT_EQ(
        linesOf(readFixture("id3-lrc-lyrics.mp3")), (Lines{{200, "Erste Zeile"}, {650, "Seconde ligne"}, {900, ""}}));
}

TEST(TaggerFixtures, RatingsIdentifiersAndTexts)
{
    const recordExtras extras = readFixture("id3-ratings-identifiers.mp3").extras;
    // Windows Media Player's 196 of 255; the file's own counter before the players'.
    EXPECT_EQ(extras.rating, 77);
    EXPECT_EQ(extras.playCount, 42u);
    const std::string prefix = "0a1b2c3d-0000-4000-8000-00000000000";
    EXPECT_EQ(textOf(extras.musicBrainz.recordingId), prefix + "a");
    EXPECT_EQ(textOf(extras.musicBrainz.albumId), prefix + "b");
    EXPECT_EQ(textOf(extras.musicBrainz.trackId), prefix + "c");
    EXPECT_EQ(textOf(extras.musicBrainz.artistId), prefix + "d");
    EXPECT_EQ(textOf(extras.musicBrainz.albumArtistId), prefix + "e");
    EXPECT_EQ(textOf(extras.musicBrainz.releaseGroupId), prefix + "f");
    // The tag's ReplayGain, not lame's own analysis.
    EXPECT_EQ(extras.replayGain.trackGainDb, -6.2);
    EXPECT_EQ(extras.replayGain.trackPeak, 0.988525);
    EXPECT_EQ(extras.replayGain.albumGainDb, -7.01);
    EXPECT_EQ(extras.replayGain.albumPeak, 1.0);
    EXPECT_EQ(textOf(extras.isrc), "GBAYE0601498");
    EXPECT_EQ(extras.bpm, 128.0);
    EXPECT_EQ(textOf(extras.label), "Étiquette Records");
    EXPECT_EQ(extras.compilation, true);
}

TEST(TaggerFixtures, RelativeVolume)
{
    const recordReplayGain gains = readFixture("id3-rva2.mp3").extras.replayGain;
    EXPECT_EQ(gains.trackGainDb, -3.5);
    EXPECT_EQ(gains.trackPeak, 0.75);
    EXPECT_EQ(gains.albumGainDb, -4.25);
    EXPECT_EQ(gains.albumPeak, 0.5);
}

TEST(TaggerFixtures, EveryPictureAndTheFrontAsCover)
{
    // mutagen writes them shortest first; the front cover is the third.
    for (const uint8_t picture : {amdPictureWhole, amdPictureHead}) {
        const audioRecord record = readFixture("apic-four-pictures.mp3", amdReadRequest{.picture = picture});
        std::vector<std::pair<int, std::string>> pictures;
        for (const recordPicture& p : record.extras.pictures) pictures.emplace_back(p.type, textOf(p.description));
        EXPECT_EQ(pictures, (decltype(pictures){{8, "Artist"}, {5, "Leaflet"}, {3, "Front"}, {4, "Back"}}));
        ASSERT_EQ(record.extras.pictures.size(), 4u);
        EXPECT_EQ(record.extras.pictures[2].width, 64u);
        EXPECT_EQ(record.extras.pictures[2].height, 48u);
        EXPECT_EQ(record.cover.size, record.extras.pictures[2].size);
    }
}

TEST(TaggerFixtures, EveryFrameAsATagItem)
{
    const audioRecord record = readFixture("id3-ratings-identifiers.mp3", amdReadRequest{.allTags = true});
    std::vector<std::pair<std::string, std::string>> items;
    for (const recordTagItem& item : record.extras.tags) items.emplace_back(textOf(item.key), textOf(item.value));
    const auto has = [&](const std::string& key, const std::string& value) {
        return std::find(items.begin(), items.end(), std::make_pair(key, value)) != items.end();
    };
    EXPECT_TRUE(has("TXXX:MusicBrainz Album Id", "0a1b2c3d-0000-4000-8000-00000000000b"));
    EXPECT_TRUE(has("TSRC", "GBAYE0601498"));
    EXPECT_TRUE(has("PCNT", "<4 bytes>"));
    EXPECT_TRUE(has("UFID", "<59 bytes>"));
    EXPECT_EQ(items.size(), 17u);  // 2 POPM, PCNT, UFID, 9 TXXX, TSRC, TBPM, TPUB, TCMP
}

TEST(TagItems, AnID3v1TagIsListedWhetherOrNotItsTextsCount)
{
    ID3v1Fields fields;
    fields.title = ByteWriter().text("Old");
    fields.year = ByteWriter().text("1999");
    fields.comment = concat({ByteWriter().text("c"), Bytes(27, 0), Bytes{0, 7}});
    fields.genre = 17;
    const Bytes v1 = id3v1Tag(fields);
    const Bytes stream(417 * 4, 0);
    Bytes frames = stream;
    for (size_t at = 0; at < frames.size(); at += 417)
        std::copy_n(Bytes{0xFF, 0xFB, 0x90, 0x00}.begin(), 4, frames.begin() + static_cast<std::ptrdiff_t>(at));
    const std::vector<std::pair<std::string, std::string>> v1Items{{"ID3v1:title", "Old"}, {"ID3v1:year", "1999"},
        {"ID3v1:comment", "c"}, {"ID3v1:track", "7"}, {"ID3v1:genre", "17"}};
    const auto itemsOf = [](const audioRecord& record) {
        std::vector<std::pair<std::string, std::string>> items;
        for (const recordTagItem& item : record.extras.tags) items.emplace_back(textOf(item.key), textOf(item.value));
        return items;
    };
    const amdReadRequest everyItem{.allTags = true};
    // Alone, the tag gives the texts and its items.
    const MemoryRead alone = readFromMemory("a.mp3", concat({frames, v1}),
        [&](const NMBStringRef& path, audioRecord* record) { return mpegGetFileInfo(path, record, everyItem); });
    EXPECT_EQ(textOf(alone.record.title), "Old");
    EXPECT_EQ(itemsOf(alone.record), v1Items);
    // Behind an ID3v2 title, which gives the texts, its items still follow the frames'.
    const Bytes v2 = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "New"))});
    const MemoryRead behind = readFromMemory("b.mp3", concat({v2, frames, v1}),
        [&](const NMBStringRef& path, audioRecord* record) { return mpegGetFileInfo(path, record, everyItem); });
    EXPECT_EQ(textOf(behind.record.title), "New");
    auto expected = v1Items;
    expected.insert(expected.begin(), {"TIT2", "New"});
    EXPECT_EQ(itemsOf(behind.record), expected);
    // Without the request, no items.
    const MemoryRead unasked = readFromMemory("c.mp3", concat({v2, frames, v1}), mpegGetFileInfo);
    EXPECT_TRUE(unasked.record.extras.tags.empty());
}

// ---------------------------------------------------------------------------------------------
// Sweeps over the files whose new walks they exercise.

const FileReader kReader = mpegGetFileInfo;
// The command line's read with every tag item: the picture heads and the item walk.
const FileReader kReaderOfEveryItem = [](const NMBStringRef& path, audioRecord* record) {
    return mpegGetFileInfo(path, record, amdReadRequest{.picture = amdPictureHead, .allTags = true});
};

class FieldFixtureSweep : public ::testing::TestWithParam<std::string> { };

TEST_P(FieldFixtureSweep, EveryTruncation)
{
    expectCleanReadsOfEveryTruncation(readWholeFile(fixturePath(GetParam())), kReader);
}

TEST_P(FieldFixtureSweep, FlippedBytes)
{
    expectCleanReadsWithFlippedBytes(readWholeFile(fixturePath(GetParam())), kReader);
    expectCleanReadsWithFlippedBytes(readWholeFile(fixturePath(GetParam())), kReaderOfEveryItem);
}

TEST_P(FieldFixtureSweep, TheNthReadFails)
{
    expectCleanReadsWhenTheNthReadFails(readWholeFile(fixturePath(GetParam())), kReader);
    expectCleanReadsWhenTheNthReadFails(
        readWholeFile(fixturePath(GetParam())), kReaderOfEveryItem, SweepOptions{.cacheCapacity = 512});
}

std::string sweepName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (const char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FieldFixtureSweep,
    ::testing::Values("lame-v2.mp3", "lame-b320.mp3", "lame-abr160.mp3", "lame-v4-replaygain-peak.mp3",
        "id3-chapters.mp3", "id3-sylt-utf16.mp3", "id3-sylt-mpeg-frames.mp3", "id3-lrc-lyrics.mp3",
        "id3-ratings-identifiers.mp3", "id3-rva2.mp3", "apic-four-pictures.mp3"),
    sweepName);

}  // namespace

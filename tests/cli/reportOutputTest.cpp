// The JSON line and the text block of a report, checked by parsing the line with a JSON library:
// every key, and texts that need escaping.

#include "cli/reportOutput.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

NMBStringRef lit(std::string_view utf8) { return NMBStringFromLiteral(utf8); }

FileReport readReport()
{
    FileReport report;
    report.path = "/music/Caf\xC3\xA9 \"Live\".mp3";
    report.pathString = NMBStringFromFileSystemPath(report.path);
    report.size = 5000000;
    report.fileType = amdFileTypeMP3;
    report.read = true;
    audioRecord& r = report.record;
    r.durationSeconds = 70000;
    r.bitRate = 128;
    r.isVbr = 1;
    r.sampleRate = 44100;
    r.channelMode = 1;
    r.mpeg.version = 3;
    r.mpeg.layer = 1;
    r.mpeg.protectionBit = 1;
    r.tagKind = 4;
    r.year = 1999;
    r.track = 3;
    r.trackCount = 12;
    r.genreNumber = -1;
    r.title = lit("Say \"Hi\" \\ back");
    r.artist = NMBStringRef::fromUnits(std::u16string_view(u"Bad \xD800 half"));
    r.comment = lit("");
    r.lyrics = lit("line one\nline two\r\n\ttab\x01");
    report.cover = CoverSummary{fourCharCode("PNGf"), 240, PictureDimensions{32, 32}};
    report.texts = fileDisplayTexts(report.pathString, report.size, report.fileType, true, report.record);
    return report;
}

TEST(JsonLine, ParsesWithEveryKeyAndTheTextsAsTheyAre)
{
    const FileReport report = readReport();
    const std::string line = jsonLine(report);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);

    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    const std::vector<std::string> expected = {"path", "name", "type", "read", "size", "duration", "duration_ms",
        "bitrate", "vbr", "sample_rate", "bits_per_sample", "channel_mode", "channels", "tag_version", "tag_format",
        "title", "artist", "album", "album_artist", "composer", "encoder", "genre", "comment", "lyrics", "copyright",
        "year", "track", "track_count", "disc", "disc_count", "genre_number", "mpeg", "cover", "codec",
        "encoder_settings", "encoder_delay", "encoder_padding", "chapters", "replaygain", "rating", "play_count",
        "synced_lyrics", "musicbrainz", "isrc", "bpm", "label", "compilation", "pictures", "display"};
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(json["path"], "/music/Caf\u00E9 \"Live\".mp3");
    EXPECT_EQ(json["name"], "Caf\u00E9 \"Live\".mp3");
    EXPECT_EQ(json["type"], "mp3");
    EXPECT_EQ(json["size"], 5000000);
    EXPECT_EQ(json["duration"], 70000);
    EXPECT_EQ(json["vbr"], true);
    EXPECT_EQ(json["channel_mode"], 1);
    EXPECT_EQ(json["title"], "Say \"Hi\" \\ back");
    EXPECT_EQ(json["artist"], "Bad \uFFFD half");  // a broken surrogate never breaks the line
    EXPECT_TRUE(json["album"].is_null());
    EXPECT_EQ(json["comment"], "");  // empty is not absent
    EXPECT_EQ(json["lyrics"], "line one\nline two\r\n\ttab\x01");
    EXPECT_EQ(json["genre_number"], -1);
    EXPECT_EQ(json["mpeg"], nlohmann::ordered_json({{"version", "1"}, {"layer", 3}, {"crc", false}}));
    EXPECT_EQ(
        json["cover"], nlohmann::ordered_json({{"format", "PNGf"}, {"bytes", 240}, {"width", 32}, {"height", 32}}));
    EXPECT_EQ(json["display"]["bitrate"], "128 kbps (VBR)  44.1 kHz");
    EXPECT_EQ(json["display"]["duration"], "19:26:40");
    EXPECT_EQ(json["display"]["channels"], " Joint Stereo");
    EXPECT_FALSE(json.contains("error"));
}

// What newer formats carry: the exact length, bit depth, channel count, album artist and disc.
TEST(JsonLine, CarriesTheNewerFieldsWhereTheRecordHasThem)
{
    FileReport report = readReport();
    audioRecord& r = report.record;
    r.durationMs = 70000123;
    r.bitsPerSample = 24;
    r.channels = 6;
    r.albumArtist = lit("Various");
    r.disc = 2;
    r.discCount = 3;
    const nlohmann::json json = nlohmann::json::parse(jsonLine(report));
    EXPECT_EQ(json["duration_ms"], 70000123);
    EXPECT_EQ(json["bits_per_sample"], 24);
    EXPECT_EQ(json["channels"], 6);
    EXPECT_EQ(json["album_artist"], "Various");
    EXPECT_EQ(json["disc"], 2);
    EXPECT_EQ(json["disc_count"], 3);
}

TEST(JsonLine, AFailedReadShowsNothingOfTheRecordAndSaysWhy)
{
    FileReport report;
    report.path = "/gone.mp3";
    report.pathString = NMBStringFromFileSystemPath(report.path);
    report.fileType = amdFileTypeMP3;
    report.error = "missing";
    report.texts = fileDisplayTexts(report.pathString, std::nullopt, report.fileType, false, report.record);
    const nlohmann::json json = nlohmann::json::parse(jsonLine(report));
    EXPECT_EQ(json["read"], false);
    EXPECT_TRUE(json["size"].is_null());
    EXPECT_TRUE(json["channel_mode"].is_null());  // the cleared record's 0 is no stereo
    EXPECT_TRUE(json["mpeg"].is_null());
    EXPECT_TRUE(json["cover"].is_null());
    for (const char* key : {"duration", "duration_ms", "bitrate", "sample_rate", "bits_per_sample", "channels"})
        EXPECT_TRUE(json[key].is_null()) << key;
    EXPECT_TRUE(json["album_artist"].is_null());
    EXPECT_EQ(json["disc"], 0);
    EXPECT_EQ(json["display"]["size"], "n.a.");
    EXPECT_EQ(json["error"], "missing");
}

struct MpegCase {
    const char* name;
    uint8_t version;
    uint8_t layer;
    uint8_t protectionBit;
    nlohmann::ordered_json expected;
};

class MpegObject : public ::testing::TestWithParam<MpegCase> { };

// The record keeps the header's codes; the line says what they mean.
TEST_P(MpegObject, NamesTheVersionTheLayerAndWhetherACrcFollows)
{
    const MpegCase& c = GetParam();
    FileReport report = readReport();
    report.record.mpeg.version = c.version;
    report.record.mpeg.layer = c.layer;
    report.record.mpeg.protectionBit = c.protectionBit;
    EXPECT_EQ(nlohmann::ordered_json::parse(jsonLine(report))["mpeg"], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Headers, MpegObject,
    ::testing::Values(MpegCase{"mpeg1_layer3_crc", 3, 1, 0, {{"version", "1"}, {"layer", 3}, {"crc", true}}},
        MpegCase{"mpeg2_layer2", 2, 2, 1, {{"version", "2"}, {"layer", 2}, {"crc", false}}},
        MpegCase{"mpeg25_layer3", 0, 1, 1, {{"version", "2.5"}, {"layer", 3}, {"crc", false}}},
        MpegCase{"mpeg1_layer1", 3, 3, 1, {{"version", "1"}, {"layer", 1}, {"crc", false}}}),
    caseName<MpegCase>);

TEST(JsonLine, ABitRateOrRateTheFileDoesNotGiveIsNull)
{
    FileReport report = readReport();
    report.fileType = amdFileTypeWAVE;
    report.record.bitRate = 0;  // WAV and AIFF have none
    const nlohmann::json wave = nlohmann::json::parse(jsonLine(report));
    EXPECT_TRUE(wave["bitrate"].is_null());
    EXPECT_EQ(wave["sample_rate"], 44100);
    EXPECT_TRUE(wave["mpeg"].is_null());
    report.record.sampleRate = 0;
    EXPECT_TRUE(nlohmann::json::parse(jsonLine(report))["sample_rate"].is_null());
}

TEST(JsonLine, APathThatIsNotUTF8KeepsItsBytesInBase64)
{
    FileReport report = readReport();
    report.path = "/music/bad\xFF\xFE.mp3";
    report.pathString = NMBStringFromFileSystemPath(report.path);
    const nlohmann::json json = nlohmann::json::parse(jsonLine(report));
    EXPECT_EQ(json["path"], "/music/bad\uFFFD\uFFFD.mp3");
    EXPECT_EQ(json["path_bytes"], "L211c2ljL2JhZP/+Lm1wMw==");
    EXPECT_FALSE(nlohmann::json::parse(jsonLine(readReport())).contains("path_bytes"));
}

TEST(JsonLine, DeleteAndC1ControlsAreEscapedToo)
{
    FileReport report = readReport();
    report.record.title = lit("a\x7F\u009B"
                              "31m\u00A0");
    const std::string line = jsonLine(report);
    EXPECT_NE(line.find("\"title\":\"a\\u007f\\u009b31m\u00A0\""), std::string::npos) << line;
    EXPECT_EQ(nlohmann::json::parse(line)["title"],
        "a\x7F\u009B"
        "31m\u00A0");
}

TEST(JsonLine, TagFormatNamesTheTagAndTagVersionStaysTheId3Number)
{
    const struct {
        uint16_t tagVersion;
        const char* format;
        int version;
    } rows[] = {{amdTagNone, nullptr, 0}, {amdTagID3v1, "id3v1", 1}, {amdTagID3v22, "id3v2.2", 2},
        {amdTagID3v23, "id3v2.3", 3}, {amdTagID3v24, "id3v2.4", 4}, {amdTagMP4, "mp4", 0},
        {amdTagRiffInfo, "riff-info", 0}, {amdTagAiffText, "aiff-text", 0}, {0xFFFF, nullptr, 0}};
    for (const auto& row : rows) {
        FileReport report = readReport();
        report.record.tagKind = row.tagVersion;
        const nlohmann::json json = nlohmann::json::parse(jsonLine(report));
        if (row.format == nullptr)
            EXPECT_TRUE(json["tag_format"].is_null()) << row.tagVersion;
        else
            EXPECT_EQ(json["tag_format"], row.format) << row.tagVersion;
        EXPECT_EQ(json["tag_version"], row.version) << row.tagVersion;
    }
}

TEST(JsonLine, CopyrightIsNullUnlessTheFileHasOne)
{
    FileReport report = readReport();
    EXPECT_TRUE(nlohmann::json::parse(jsonLine(report))["copyright"].is_null());
    report.record.copyright = lit("\u00A9 2021 Label");
    EXPECT_EQ(nlohmann::json::parse(jsonLine(report))["copyright"], "\u00A9 2021 Label");
}

TEST(TextBlock, ShowsFieldsThatAreNotEmptyAndIndentsFollowingLines)
{
    const std::string block = textBlock(readReport());
    EXPECT_EQ(block.rfind("Path: /music/Caf\u00E9 \"Live\".mp3\nName: Caf\u00E9 \"Live\".mp3\n", 0), 0u) << block;
    EXPECT_NE(block.find("Duration: 19:26:40\n"), std::string::npos);
    EXPECT_NE(block.find("Lyrics: line one\n        line two\n        \ttab\\x01\n"), std::string::npos) << block;
    EXPECT_EQ(block.find("Album:"), std::string::npos);
    EXPECT_EQ(block.find("Comment:"), std::string::npos);
    EXPECT_EQ(block.back(), '\n');
}

}  // namespace

TEST(TextBlock, ControlCharactersAndBadBytesNeverReachTheTerminal)
{
    FileReport report = readReport();
    report.path = "/music/a\\b\xFF\n.mp3";
    report.pathString = NMBStringFromFileSystemPath(report.path);
    report.record.title = lit("\x1B]0;owned\x07\x1B[2J");
    report.record.comment = lit("two\nlines");
    report.texts = fileDisplayTexts(report.pathString, report.size, report.fileType, true, report.record);
    const std::string block = textBlock(report);
    EXPECT_EQ(block.rfind("Path: /music/a\\\\b\\xff\\n.mp3\nName: a\\\\b\\xff\\n.mp3\n", 0), 0u) << block;
    EXPECT_NE(block.find("Title: \\x1b]0;owned\\x07\\x1b[2J\n"), std::string::npos) << block;
    EXPECT_NE(block.find("Comment: two\\nlines\n"), std::string::npos) << block;
    for (const char c : block) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << block;
}

namespace {

// The fields beyond the basic ones, one row each: what the record holds, and what its key and
// its text lines then say.
struct ExtrasCase {
    const char* name;
    void (*fill)(recordExtras&);
    bool allTags;
    const char* key;
    const char* json;       // the key's value, as JSON text
    const char* textLines;  // lines the text block holds, or null
    const char* notInText;  // a line it must not hold, or null
};

void PrintTo(const ExtrasCase& c, std::ostream* out) { *out << c.name; }

FileReport extrasReport(const ExtrasCase& c)
{
    FileReport report = readReport();
    report.allTags = c.allTags;
    c.fill(report.record.extras);
    report.texts = fileDisplayTexts(report.pathString, report.size, report.fileType, true, report.record);
    return report;
}

class Extras : public ::testing::TestWithParam<ExtrasCase> { };

TEST_P(Extras, GiveTheirKeyAndTheirLines)
{
    const ExtrasCase& c = GetParam();
    const FileReport report = extrasReport(c);
    const nlohmann::json json = nlohmann::json::parse(jsonLine(report));
    ASSERT_TRUE(json.contains(c.key)) << jsonLine(report);
    EXPECT_EQ(json[c.key], nlohmann::json::parse(c.json)) << jsonLine(report);
    const std::string block = textBlock(report);
    if (c.textLines != nullptr) {
        EXPECT_NE(block.find(c.textLines), std::string::npos) << block;
    }
    if (c.notInText != nullptr) {
        EXPECT_EQ(block.find(c.notInText), std::string::npos) << block;
    }
}

recordChapter chapter(uint64_t start, std::optional<uint64_t> end, const char* title)
{
    return {start, end, title != nullptr ? lit(title) : NMBStringRef()};
}

INSTANTIATE_TEST_SUITE_P(Rows, Extras,
    ::testing::Values(ExtrasCase{"NoCodec", [](recordExtras&) {}, false, "codec", "null", nullptr, "Codec:"},
        ExtrasCase{"Codec", [](recordExtras& x) { x.codec = amdCodecHeAacV2; }, false, "codec", R"("HE-AAC v2")",
            "Codec: HE-AAC v2\n", nullptr},
        ExtrasCase{"EncoderSettings",
            [](recordExtras& x) { x.encoderSettings = lit("LAME3.100 -V2 (VBR), lowpass 19.5 kHz"); }, false,
            "encoder_settings", R"("LAME3.100 -V2 (VBR), lowpass 19.5 kHz")",
            "Encoder settings: LAME3.100 -V2 (VBR), lowpass 19.5 kHz\n", nullptr},
        ExtrasCase{"EncoderDelay", [](recordExtras& x) { x.encoderDelay = 576; }, false, "encoder_delay", "576",
            "Encoder delay: 576 samples\n", "Encoder padding:"},
        // A stored 0 is known and says so; only an unknown padding is null.
        ExtrasCase{"EncoderPaddingZero", [](recordExtras& x) { x.encoderPadding = 0; }, false, "encoder_padding", "0",
            "Encoder padding: 0 samples\n", nullptr},
        ExtrasCase{"NoChapters", [](recordExtras&) {}, true, "chapters", "[]", nullptr, "Chapters:"},
        ExtrasCase{"ChaptersCountedWithoutAllTags",
            [](recordExtras& x) {
                x.chapters = {chapter(0, 61000, "Intro"), chapter(3723004, std::nullopt, nullptr)};
            },
            false, "chapters",
            R"([{"start_ms":0,"end_ms":61000,"title":"Intro"},{"start_ms":3723004,"end_ms":null,"title":null}])",
            "Chapters: 2\nLyrics: ", "00:00:00.000"},
        ExtrasCase{"ChapterLinesWithAllTags",
            [](recordExtras& x) {
                x.chapters = {chapter(0, 61000, "Intro"), chapter(3723004, std::nullopt, nullptr),
                    chapter(360000000, std::nullopt, "Late\nnight")};
            },
            true, "chapters",
            R"([{"start_ms":0,"end_ms":61000,"title":"Intro"},{"start_ms":3723004,"end_ms":null,"title":null},)"
            R"({"start_ms":360000000,"end_ms":null,"title":"Late\nnight"}])",
            "Chapters: 3\n  00:00:00.000 Intro\n  01:02:03.004\n  100:00:00.000 Late\\nnight\n", nullptr},
        ExtrasCase{"NoReplayGain", [](recordExtras&) {}, false, "replaygain", "null", nullptr, "ReplayGain:"},
        ExtrasCase{"ReplayGainTrackAndAlbum",
            [](recordExtras& x) {
                x.replayGain.trackGainDb = -6.2;
                x.replayGain.trackPeak = 0.988553;
                x.replayGain.albumGainDb = -7;
            },
            false, "replaygain",
            R"({"track_gain_db":-6.2,"track_peak":0.988553,"album_gain_db":-7,"album_peak":null,)"
            R"("r128_track_gain_db":null,"r128_album_gain_db":null})",
            "ReplayGain: \u22126.2 dB track, \u22127.0 dB album\n", nullptr},
        // Q7.8 as Opus stores it: -389 / 256.
        ExtrasCase{"ReplayGainR128Alone", [](recordExtras& x) { x.replayGain.r128TrackGainDb = -389 / 256.0; }, false,
            "replaygain",
            R"({"track_gain_db":null,"track_peak":null,"album_gain_db":null,"album_peak":null,)"
            R"("r128_track_gain_db":-1.51953125,"r128_album_gain_db":null})",
            "ReplayGain: \u22121.5 dB track (R128)\n", nullptr},
        ExtrasCase{"PeakWithoutAGain", [](recordExtras& x) { x.replayGain.albumPeak = 1.25; }, false, "replaygain",
            R"({"track_gain_db":null,"track_peak":null,"album_gain_db":null,"album_peak":1.25,)"
            R"("r128_track_gain_db":null,"r128_album_gain_db":null})",
            nullptr, "ReplayGain:"},
        ExtrasCase{"RatingZeroIsARating", [](recordExtras& x) { x.rating = 0; }, false, "rating", "0",
            "Rating: \u2606\u2606\u2606\u2606\u2606 (0 of 5)\n", nullptr},
        ExtrasCase{"Rating", [](recordExtras& x) { x.rating = 77; }, false, "rating", "77",
            "Rating: \u2605\u2605\u2605\u2605\u2606 (4 of 5)\n", nullptr},
        ExtrasCase{"PlayCount", [](recordExtras& x) { x.playCount = 1ull << 40; }, false, "play_count", "1099511627776",
            "Play count: 1099511627776\n", nullptr},
        ExtrasCase{"SyncedLyricsCounted",
            [](recordExtras& x) {
                x.syncedLyrics = {{0, lit("first")}, {1500, lit("\"second\"")}};
            },
            false, "synced_lyrics", R"([{"time_ms":0,"text":"first"},{"time_ms":1500,"text":"\"second\""}])",
            "Synced lyrics: 2\n", nullptr},
        ExtrasCase{"MusicBrainzAsFarAsKnown",
            [](recordExtras& x) {
                x.musicBrainz.recordingId = lit("0c1b4fb9-5ad0-4a9b-a3ad-9bb8c8c4b0a8");
                x.musicBrainz.releaseGroupId = lit("e1a2b3c4-0000-4000-8000-000000000001");
            },
            false, "musicbrainz",
            R"({"track_id":null,"recording_id":"0c1b4fb9-5ad0-4a9b-a3ad-9bb8c8c4b0a8","album_id":null,)"
            R"("artist_id":null,"album_artist_id":null,"release_group_id":"e1a2b3c4-0000-4000-8000-000000000001"})",
            "MusicBrainz recording ID: 0c1b4fb9-5ad0-4a9b-a3ad-9bb8c8c4b0a8\n"
            "MusicBrainz release group ID: e1a2b3c4-0000-4000-8000-000000000001\n",
            "MusicBrainz track ID:"},
        ExtrasCase{"Isrc", [](recordExtras& x) { x.isrc = lit("GBAYE0601498"); }, false, "isrc", R"("GBAYE0601498")",
            "ISRC: GBAYE0601498\n", nullptr},
        ExtrasCase{
            "WholeBpmIsAnInteger", [](recordExtras& x) { x.bpm = 120; }, false, "bpm", "120", "BPM: 120\n", nullptr},
        ExtrasCase{
            "FractionalBpm", [](recordExtras& x) { x.bpm = 128.5; }, false, "bpm", "128.5", "BPM: 128.5\n", nullptr},
        ExtrasCase{
            "BpmOfNoNumber", [](recordExtras& x) { x.bpm = std::nan(""); }, false, "bpm", "null", nullptr, "BPM:"},
        ExtrasCase{"Label", [](recordExtras& x) { x.label = lit("Caf\u00E9 Records"); }, false, "label",
            R"("Café Records")", "Label: Caf\u00E9 Records\n", nullptr},
        ExtrasCase{"CompilationNo", [](recordExtras& x) { x.compilation = false; }, false, "compilation", "false",
            "Compilation: no\n", nullptr},
        ExtrasCase{"CompilationYes", [](recordExtras& x) { x.compilation = true; }, false, "compilation", "true",
            "Compilation: yes\n", nullptr},
        ExtrasCase{"PicturesCountedWithoutAllTags",
            [](recordExtras& x) {
                x.pictures = {{3, lit("Front"), kPictureTypeGIF, 9000, 38, 22}};
            },
            false, "pictures",
            R"([{"type":"front cover","description":"Front","format":"GIF","bytes":9000,"width":38,"height":22}])",
            "Pictures: 1\nLyrics", "  front cover"},
        ExtrasCase{"PictureLinesWithAllTags",
            [](recordExtras& x) {
                x.pictures = {{4, lit(""), kPictureTypeWebP, 120, 38, 22}, {42, NMBStringRef(), 0, 7, 0, 0}};
            },
            true, "pictures",
            R"([{"type":"back cover","description":"","format":"WebP","bytes":120,"width":38,"height":22},)"
            R"({"type":null,"description":null,"format":null,"bytes":7,"width":null,"height":null}])",
            "Pictures: 2\n  back cover, WebP, 38 x 22, 120 bytes\n  type 42, 7 bytes\n", nullptr},
        ExtrasCase{"TagsWithAllTags",
            [](recordExtras& x) {
                x.tags = {{lit("TIT2"), lit("Caf\u00E9\nNoir")}, {lit("APIC"), lit("<392 bytes>")}};
            },
            true, "tags", R"([{"key":"TIT2","value":"Café\nNoir"},{"key":"APIC","value":"<392 bytes>"}])",
            "\nTags:\n  TIT2: Caf\u00E9\\nNoir\n  APIC: <392 bytes>\n", nullptr},
        ExtrasCase{"NoTagsWithAllTags", [](recordExtras&) {}, true, "tags", "[]", nullptr, "Tags:"}),
    caseName<ExtrasCase>);

// Without --all-tags the line has no tags key at all, and the text block no Tags: lines, even when
// the record holds items.
TEST(Extras, TagsOnlyWhenAskedFor)
{
    FileReport report = readReport();
    report.record.extras.tags = {{lit("TIT2"), lit("Title")}};
    EXPECT_FALSE(nlohmann::json::parse(jsonLine(report)).contains("tags"));
    EXPECT_EQ(textBlock(report).find("Tags:"), std::string::npos);
}

// The keys follow the cover in their order, tags last among them, and the display object after.
TEST(Extras, KeysInTheirOrder)
{
    FileReport report = readReport();
    report.allTags = true;
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(jsonLine(report));
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    const auto cover = std::find(keys.begin(), keys.end(), "cover");
    ASSERT_NE(cover, keys.end());
    const std::vector<std::string> after(cover + 1, keys.end());
    const std::vector<std::string> expected = {"codec", "encoder_settings", "encoder_delay", "encoder_padding",
        "chapters", "replaygain", "rating", "play_count", "synced_lyrics", "musicbrainz", "isrc", "bpm", "label",
        "compilation", "pictures", "tags", "display"};
    EXPECT_EQ(after, expected);
}

// A record with none of the fields gives the text block it gave before they existed.
TEST(Extras, NoneOfThemAddsNoLine)
{
    FileReport report = readReport();
    const std::string before = textBlock(report);
    report.allTags = true;
    EXPECT_EQ(textBlock(report), before);
    for (const char* label : {"Codec:", "Encoder settings:", "Chapters:", "ReplayGain:", "Rating:", "Play count:",
             "Synced lyrics:", "MusicBrainz", "ISRC:", "BPM:", "Label:", "Compilation:", "Pictures:", "Tags:"})
        EXPECT_EQ(before.find(label), std::string::npos) << label;
}

}  // namespace

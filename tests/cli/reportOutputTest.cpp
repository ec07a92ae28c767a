// The JSON line and the text block of a report, checked by parsing the line with a JSON library:
// every key, and texts that need escaping.

#include "cli/reportOutput.h"

#include "support/caseNames.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        "year", "track", "track_count", "disc", "disc_count", "genre_number", "mpeg", "cover", "display"};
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

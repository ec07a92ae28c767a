// tunewell-info's --analyze, --spectrogram and --spectrogram-dir as a user runs them.

#include "analysis/soundAnalysisModule.h"
#include "cli/cliRun.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#ifdef TUNEWELL_SIGNAL_DIR
#include "analysis/analysisSignals.h"
#endif

namespace {

#ifdef TUNEWELL_SIGNAL_DIR

std::vector<nlohmann::json> jsonLines(const std::string& out)
{
    std::vector<nlohmann::json> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(AnalyzeOption, JsonCarriesTheAnalysisWithItsKeysInOrder)
{
    const CliRun run = runInfo("--json --no-progress --analyze '" + signalPath("from-mp3.flac") + "' '" +
        signalPath("padded.flac") + "' '" + signalPath("lame.mp3") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : lines[0]["analysis"].items()) keys.push_back(key);
    // nlohmann sorts an object's keys: the order as written is checked on the text itself.
    EXPECT_NE(run.out.find("\"analysis\":{\"cutoff_hz\":"), std::string::npos);
    EXPECT_NE(run.out.find(",\"decoded_ms\":3000},\"display\":"), std::string::npos);
    EXPECT_EQ(keys,
        (std::vector<std::string>{"cutoff_hz", "decoded_ms", "dr", "effective_bits", "loudness_lufs",
            "loudness_range_lu", "true_peak_dbtp", "verdict"}));
    EXPECT_EQ(lines[0]["analysis"]["verdict"], "lossy-source");
    EXPECT_NEAR(lines[0]["analysis"]["cutoff_hz"].get<double>(), 16900, 600);
    EXPECT_TRUE(lines[0]["analysis"]["dr"].is_null());  // 3 seconds: too short
    EXPECT_EQ(lines[1]["analysis"]["verdict"], "padded");
    EXPECT_EQ(lines[1]["analysis"]["effective_bits"], 16);
    EXPECT_EQ(lines[2]["analysis"]["verdict"], "lossy");
    EXPECT_TRUE(lines[2]["analysis"]["effective_bits"].is_null());
    EXPECT_LT(lines[2]["analysis"]["loudness_lufs"].get<double>(), -10);
}

TEST(AnalyzeOption, TextGainsLabelledLinesAndPlainRunsDoNot)
{
    const std::string path = "'" + signalPath("steps.flac") + "'";
    const CliRun analysed = runInfo("--no-progress --analyze " + path);
    ASSERT_EQ(analysed.status, 0) << analysed.err;
    for (const char* line :
        {"\nVerdict: lossless\n", "\nCutoff: 22.0 kHz\n", "\nEffective bits: 16\n", "\nTrue peak: -19.1 dBTP\n",
            "\nLoudness: -31.3 LUFS\n", "\nLoudness range: 10.", "\nDR: ", "\nDecoded: 0:16.000\n"})
        EXPECT_NE(analysed.out.find(line), std::string::npos) << line << " in\n" << analysed.out;
    const CliRun plain = runInfo("--no-progress " + path);
    EXPECT_EQ(plain.out.find("Verdict:"), std::string::npos);
    EXPECT_EQ(runInfo("--json --no-progress " + path).out.find("\"analysis\""), std::string::npos);
}

TEST(AnalyzeOption, AFileThatCannotBeDecodedIsStillReportedAndSaidWithStatus1)
{
    const std::string path = signalPath("headers-only.flac");
    const CliRun run = runInfo("--json --no-progress --analyze '" + path + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(path + ": cannot decode: "), std::string::npos) << run.err;
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["read"], true);
    EXPECT_EQ(lines[0]["sample_rate"], 44100);
    EXPECT_TRUE(lines[0]["analysis"].is_null());
    EXPECT_EQ(lines[0]["error"].get<std::string>().rfind("cannot decode: ", 0), 0u);
}

TEST(AnalyzeOption, EveryLineHasTheKeyAFileThatIsNoAudioWithoutASecondReason)
{
    TempDir dir;
    const std::string text = dir.write("notes.txt", std::string("plain words\n"));
    const CliRun run = runInfo("--json --no-progress --analyze '" + text + "' '" + dir.path() + "/missing.flac'");
    EXPECT_EQ(run.status, 1);
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    for (const nlohmann::json& line : lines) {
        EXPECT_TRUE(line.contains("analysis") && line["analysis"].is_null()) << line;
        EXPECT_EQ(line["error"].get<std::string>().find("cannot decode"), std::string::npos) << line;
    }
    EXPECT_EQ(run.err.find("cannot decode"), std::string::npos) << run.err;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const
    {
        return &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    }
};

Picture readPng(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return picture;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) return picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return picture;
}

// Luma, 0 to 255.
int brightness(const uint8_t* pixel) { return (299 * pixel[0] + 587 * pixel[1] + 114 * pixel[2]) / 1000; }

TEST(SpectrogramOption, WritesOnePictureDarkWithTheLoudPartsBright)
{
    TempDir dir;
    const std::string png = dir.path() + "/genuine.png";
    const CliRun run = runInfo("--no-progress --spectrogram '" + png + "' '" + signalPath("from-mp3.flac") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("Verdict:"), std::string::npos);  // the picture alone was asked for
    const Picture picture = readPng(png);
    ASSERT_GE(picture.width, 1000);
    ASSERT_GE(picture.height, 500);
    EXPECT_LT(brightness(picture.at(2, 2)), 30);
    // In the plot's middle column: the 5 kHz tone brighter than the noise beside it, and the
    // noise brighter than the nothing above the MP3's low-pass.
    int tone = 0;
    for (int y = 0; y < picture.height; ++y) {
        const int b = brightness(picture.at(picture.width / 2, y));
        if (b > tone) tone = b;
    }
    const int nearTop = brightness(picture.at(picture.width / 2, picture.height / 8 + 20));
    const int noise = brightness(picture.at(picture.width / 2, picture.height / 2));
    EXPECT_GT(tone, noise + 40);
    EXPECT_GT(noise, nearTop + 40);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.path())->path(), png);  // and nothing beside it
}

TEST(SpectrogramOption, AFolderGetsAPictureForEachFileNamedAfterIt)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/a");
    std::filesystem::create_directories(dir.path() + "/b");
    std::filesystem::copy_file(signalPath("short.flac"), dir.path() + "/a/song.flac");
    std::filesystem::copy_file(signalPath("short.flac"), dir.path() + "/b/song.flac");
    std::filesystem::copy_file(signalPath("lame.mp3"), dir.path() + "/b/other.mp3");
    const CliRun run = runInfo("--no-progress -j 3 -r --spectrogram-dir pictures a b", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"song.flac.png", "song.flac-2.png", "other.mp3.png"}) {
        const Picture picture = readPng(dir.path() + "/pictures/" + name);
        EXPECT_GE(picture.width, 1000) << name;
    }
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() + "/pictures")) ++count;
    EXPECT_EQ(count, 3u);
}

TEST(SpectrogramOption, APictureThatCannotBeWrittenIsSaidAndTheReportStands)
{
    TempDir dir;
    const std::string png = dir.path() + "/no-such-folder/x.png";
    const CliRun run = runInfo("--no-progress --spectrogram '" + png + "' '" + signalPath("short.flac") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write " + png + ": No such file or directory"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Name: short.flac"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/no-such-folder"));
}

TEST(SpectrogramOption, AFolderThatCannotBeWrittenIsSaidBeforeAnythingIsRead)
{
    TempDir dir;
    const std::string file = dir.write("not-a-folder", std::string("x"));
    const CliRun run = runInfo("--no-progress --spectrogram-dir '" + file + "' '" + signalPath("short.flac") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a folder"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// On a terminal (script(1) gives one) a run of over a second draws the bar on standard error,
// counting the named files from the start; --no-progress draws nothing.
TEST(AnalyzeOption, ABarShowsOnATerminalForARunLongerThanASecond)
{
    std::string files;
    // Sixteen minutes of audio: well over a second at any speed this runs at.
    for (int i = 0; i < 60; ++i) files += " " + signalPath("steps.flac");
    TempDir dir;
    const auto onTerminal = [&](const std::string& options) {
        const std::string transcript = dir.path() + "/terminal";
        const std::string command = "script -qec \"" + std::string(TUNEWELL_INFO_BINARY) + " --analyze -j 1 " +
            options + files + " >/dev/null\" /dev/null >" + transcript;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const Bytes bytes = readWholeFile(transcript);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string shown = onTerminal("");
    EXPECT_NE(shown.find("[#"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" of 60 files"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(" of 60+ files"), std::string::npos) << shown;
    EXPECT_EQ(onTerminal("--no-progress").find("[#"), std::string::npos);
}

#endif

TEST(SpectrogramOption, UsageErrorsAreRefused)
{
    for (const char* arguments : {"--spectrogram out.png a.flac b.flac", "--spectrogram out.png -r tests",
             "--spectrogram out.png -", "--spectrogram out.png --spectrogram-dir d a.flac"}) {
        SCOPED_TRACE(arguments);
        const CliRun run = runInfo(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err, "");
        EXPECT_FALSE(std::filesystem::exists(std::string(TUNEWELL_SOURCE_DIR) + "/out.png"));
    }
}

TEST(AnalyzeOption, ABuildWithoutTheAnalysisSaysSo)
{
    if (soundAnalysisBuiltIn()) GTEST_SKIP() << "this build has the analysis";
    const CliRun run = runInfo("--analyze tests/fixtures/flac-8000-mono-tagged.flac");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tunewell-info: --analyze: built without analysis\n");
}

}  // namespace

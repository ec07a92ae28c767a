#include "analysis/soundAnalysis.h"
#include "analysis/analysisSignals.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace {

SoundAnalysisResult analysed(const std::string& name, SoundAnalysisOptions options = {})
{
    return analyseFile(signalPath(name), options);
}

struct VerdictCase {
    const char* file;
    SoundVerdict verdict;
    double cutoffLowHz;
    double cutoffHighHz;
    std::optional<int> effectiveBits;
    std::optional<int> upsampledFromHz;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.file; }

class VerdictTest : public testing::TestWithParam<VerdictCase> { };

TEST_P(VerdictTest, VerdictCutoffAndBits)
{
    const VerdictCase& c = GetParam();
    const SoundAnalysisResult result = analysed(c.file);
    ASSERT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
    const SoundAnalysis& a = result.analysis;
    EXPECT_EQ(soundVerdictName(a.verdict), soundVerdictName(c.verdict));
    ASSERT_TRUE(a.cutoffHz.has_value());
    EXPECT_GE(*a.cutoffHz, c.cutoffLowHz);
    EXPECT_LE(*a.cutoffHz, c.cutoffHighHz);
    EXPECT_EQ(a.effectiveBits, c.effectiveBits);
    if (c.verdict == SoundVerdict::upsampled) {
        EXPECT_EQ(a.upsampledFromHz, c.upsampledFromHz);
    }
}

// Encoders' low-passes at these settings: lame 128 kbit/s 17 kHz, ffmpeg's AAC at 128 kbit/s
// about 17.4 kHz, oggenc -q 3 about 18 kHz, Opus 20 kHz.
INSTANTIATE_TEST_SUITE_P(MadeSignals, VerdictTest,
    testing::Values(VerdictCase{"genuine.flac", SoundVerdict::lossless, 21500, 22050, 16, {}},
        VerdictCase{"genuine-mono.flac", SoundVerdict::lossless, 21500, 22050, 16, {}},
        VerdictCase{"dc-offset.flac", SoundVerdict::lossless, 21500, 22050, 16, {}},
        VerdictCase{"genuine-24.flac", SoundVerdict::lossless, 23500, 24000, 24, {}},
        VerdictCase{"quiet-top.flac", SoundVerdict::lossless, 20000, 22050, 16, {}},
        VerdictCase{"from-mp3.flac", SoundVerdict::lossySource, 16000, 17600, 16, {}},
        VerdictCase{"from-aac.flac", SoundVerdict::lossySource, 15000, 19000, 16, {}},
        VerdictCase{"from-vorbis.flac", SoundVerdict::lossySource, 16500, 19000, 16, {}},
        VerdictCase{"from-opus.flac", SoundVerdict::lossySource, 19700, 20800, 16, {}},
        VerdictCase{"from-mp3-96k.flac", SoundVerdict::lossySource, 16000, 17600, 16, {}},
        VerdictCase{"upsampled-22050.flac", SoundVerdict::upsampled, 10400, 11100, 16, 22050},
        VerdictCase{"upsampled-44100.flac", SoundVerdict::upsampled, 21000, 22100, 24, 44100},
        VerdictCase{"padded.flac", SoundVerdict::padded, 21500, 22050, 16, {}},
        VerdictCase{"lame.mp3", SoundVerdict::lossy, 16000, 17600, {}, {}},
        VerdictCase{"aac.m4a", SoundVerdict::lossy, 15000, 19000, {}, {}},
        VerdictCase{"vorbis.ogg", SoundVerdict::lossy, 16500, 19000, {}, {}},
        VerdictCase{"opus.opus", SoundVerdict::lossy, 19700, 20800, {}, {}}));

TEST(CodecKindTest, DsdIsNoLossyFileThoughFfmpegConvertsItLossily)
{
    for (const char* name : {"dsd64-stereo-id3.dsf", "dsd64-stereo-diin.dff"}) {
        SCOPED_TRACE(name);
        const SoundAnalysisResult result =
            analyseFile(std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/" + name, {});
        ASSERT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
        EXPECT_FALSE(result.analysis.lossyCodec);
        EXPECT_NE(result.analysis.verdict, SoundVerdict::lossy);
        EXPECT_GT(result.analysis.decodedMs, 0);
    }
}

TEST(SoundVerdictNameTest, NamesAsTheJsonHasThem)
{
    EXPECT_EQ(soundVerdictName(SoundVerdict::lossless), "lossless");
    EXPECT_EQ(soundVerdictName(SoundVerdict::lossySource), "lossy-source");
    EXPECT_EQ(soundVerdictName(SoundVerdict::upsampled), "upsampled");
    EXPECT_EQ(soundVerdictName(SoundVerdict::padded), "padded");
    EXPECT_EQ(soundVerdictName(SoundVerdict::lossy), "lossy");
}

// What ffmpeg's ebur128 filter says of the same file.
struct FfmpegLoudness {
    double integrated = NAN;
    double range = NAN;
    double truePeak = NAN;
};

FfmpegLoudness ffmpegLoudness(const std::string& path)
{
    const std::string command =
        "ffmpeg -nostdin -hide_banner -nostats -i '" + path + "' -af ebur128=peak=true:framelog=verbose -f null - 2>&1";
    FfmpegLoudness loudness;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return loudness;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
        double value = 0;
        if (std::sscanf(line.data(), " I: %lf LUFS", &value) == 1) loudness.integrated = value;
        if (std::sscanf(line.data(), " LRA: %lf LU", &value) == 1) loudness.range = value;
        if (std::sscanf(line.data(), " Peak: %lf dBFS", &value) == 1) loudness.truePeak = value;
    }
    return loudness;
}

class LoudnessTest : public testing::TestWithParam<const char*> { };

TEST_P(LoudnessTest, AgreesWithFfmpegsEbur128FilterWithinHalfAUnit)
{
    const std::string path = signalPath(GetParam());
    const SoundAnalysisResult result = analyseFile(path, {});
    ASSERT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
    const FfmpegLoudness reference = ffmpegLoudness(path);
    ASSERT_FALSE(std::isnan(reference.integrated)) << "ffmpeg gave no loudness";
    ASSERT_TRUE(result.analysis.loudnessLufs && result.analysis.truePeakDbtp);
    EXPECT_NEAR(*result.analysis.loudnessLufs, reference.integrated, 0.5);
    // White noise up to 24 kHz has inter-sample peaks right at the Nyquist frequency, where
    // libebur128's interpolation filter and ffmpeg's resampler part by about 0.6 dB; music has
    // little there, and 44.1 kHz files agree within 0.1 dB.
    EXPECT_NEAR(*result.analysis.truePeakDbtp, reference.truePeak, 1.0);
}

INSTANTIATE_TEST_SUITE_P(MadeSignals, LoudnessTest,
    testing::Values("genuine.flac", "genuine-mono.flac", "steps.flac", "from-mp3.flac", "lame.mp3", "genuine-24.flac"));

TEST(LoudnessRangeTest, AStepOfTenDecibelsGivesARangeOfAboutTen)
{
    const std::string path = signalPath("steps.flac");
    const SoundAnalysisResult result = analyseFile(path, {});
    ASSERT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
    ASSERT_TRUE(result.analysis.loudnessRangeLu.has_value());
    EXPECT_NEAR(*result.analysis.loudnessRangeLu, ffmpegLoudness(path).range, 0.5);
    EXPECT_NEAR(*result.analysis.loudnessRangeLu, 10, 1);
}

TEST(LoudnessChannelsTest, MonoIsOneChannelNotDualMono)
{
    const SoundAnalysisResult stereo = analysed("genuine.flac");
    const SoundAnalysisResult mono = analysed("genuine-mono.flac");
    ASSERT_TRUE(stereo.analysis.loudnessLufs && mono.analysis.loudnessLufs);
    // The same signal in one channel instead of two carries half the power.
    EXPECT_NEAR(*stereo.analysis.loudnessLufs - *mono.analysis.loudnessLufs, 3.0, 0.2);
    EXPECT_EQ(mono.analysis.channels, 1);
}

TEST(ShortAndSilentTest, MeasuresThatNeedMoreAudioAreLeftEmpty)
{
    const SoundAnalysisResult silence = analysed("silence.flac");
    ASSERT_EQ(silence.code, SoundAnalysisCode::ok) << silence.error;
    EXPECT_FALSE(silence.analysis.cutoffHz);
    EXPECT_FALSE(silence.analysis.loudnessLufs);
    EXPECT_FALSE(silence.analysis.truePeakDbtp);
    EXPECT_FALSE(silence.analysis.effectiveBits);
    EXPECT_EQ(silence.analysis.verdict, SoundVerdict::lossless);
    EXPECT_EQ(silence.analysis.decodedMs, 3000);

    const SoundAnalysisResult shortFile = analysed("short.flac");
    ASSERT_EQ(shortFile.code, SoundAnalysisCode::ok) << shortFile.error;
    EXPECT_EQ(shortFile.analysis.decodedMs, 400);
    EXPECT_TRUE(shortFile.analysis.loudnessLufs);
    EXPECT_FALSE(shortFile.analysis.loudnessRangeLu);
    EXPECT_FALSE(shortFile.analysis.dr);
    EXPECT_EQ(shortFile.analysis.verdict, SoundVerdict::lossless);

    const SoundAnalysisResult longer = analysed("steps.flac");
    ASSERT_TRUE(longer.analysis.dr.has_value());
    EXPECT_GT(*longer.analysis.dr, 0);
}

TEST(DamagedStreamTest, WhatDecodedBeforeTheDamageGivesTheVerdict)
{
    for (const char* name : {"cut.flac", "garbage.flac"}) {
        SCOPED_TRACE(name);
        const SoundAnalysisResult result = analysed(name);
        ASSERT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
        EXPECT_GT(result.analysis.decodedMs, 500);
        EXPECT_LT(result.analysis.decodedMs, 3000);
        EXPECT_EQ(result.analysis.verdict, SoundVerdict::lossless);
    }
}

TEST(DamagedStreamTest, NothingToDecodeGivesAReason)
{
    struct Case {
        std::string path;
        SoundAnalysisCode code;
    };
    for (const Case& c : {Case{signalPath("not-audio.flac"), SoundAnalysisCode::noAudio},
             Case{signalPath("empty.flac"), SoundAnalysisCode::noAudio},
             Case{signalPath("no-such-file.flac"), SoundAnalysisCode::cannotOpen}}) {
        SCOPED_TRACE(c.path);
        const SoundAnalysisResult result = analyseFile(c.path, {});
        EXPECT_NE(result.code, SoundAnalysisCode::ok);
        EXPECT_EQ(result.code == SoundAnalysisCode::cannotOpen, c.code == SoundAnalysisCode::cannotOpen);
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(DamagedStreamTest, APathIsAFileWhateverItLooksLike)
{
    // Relative names that FFmpeg would take for a protocol or a list of files.
    char* folder = getcwd(nullptr, 0);
    const std::string here = folder;
    std::free(folder);
    const std::string copies = signalPath("") + "protocol-names";
    std::filesystem::create_directories(copies);
    for (const char* name : {"concat:genuine.flac", "http:genuine.flac", "subfile:genuine.flac"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(
            signalPath("genuine.flac"), copies + "/" + name, std::filesystem::copy_options::overwrite_existing);
        ASSERT_EQ(chdir(copies.c_str()), 0);
        const SoundAnalysisResult result = analyseFile(name, {});
        ASSERT_EQ(chdir(here.c_str()), 0);
        EXPECT_EQ(result.code, SoundAnalysisCode::ok) << result.error;
        EXPECT_EQ(result.analysis.decodedMs, 3000);
    }
    // A playlist of other files is no audio file: its demuxer is not among those allowed.
    const std::string list = copies + "/list.ffconcat";
    std::FILE* file = std::fopen(list.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("ffconcat version 1.0\nfile genuine.flac\n", file);
    std::fclose(file);
    EXPECT_NE(analyseFile(list, {}).code, SoundAnalysisCode::ok);
}

TEST(DamagedStreamTest, OnlyARegularFileIsOpened)
{
    // Opening a FIFO with no writer would wait for ever, whatever the time limit says.
    const std::string fifo = signalPath("") + "waiting.fifo";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, signalPath("")}) {
        SCOPED_TRACE(path);
        const SoundAnalysisResult result = analyseFile(path, {});
        EXPECT_EQ(result.code, SoundAnalysisCode::cannotOpen);
        EXPECT_FALSE(result.error.empty());
    }
    std::filesystem::remove(fifo);
}

TEST(StoppingTest, ACancelFlagOrTheTimeLimitStopsTheDecoding)
{
    std::atomic<bool> cancel{false};
    SoundAnalysisOptions options;
    options.cancel = &cancel;
    options.progress = [&](const Spectrogram&, double) { cancel = true; };
    // The progress comes every 50 ms at most: a bigger file than most signals.
    const SoundAnalysisResult cancelled = analysed("steps.flac", options);
    EXPECT_TRUE(cancelled.code == SoundAnalysisCode::cancelled || cancelled.code == SoundAnalysisCode::ok);
    cancel = true;
    EXPECT_EQ(analysed("steps.flac", options).code, SoundAnalysisCode::cancelled);

    SoundAnalysisOptions bounded;
    bounded.timeLimitMs = 0;
    const SoundAnalysisResult timedOut = analysed("steps.flac", bounded);
    EXPECT_EQ(timedOut.code, SoundAnalysisCode::timedOut);
    EXPECT_FALSE(timedOut.error.empty());
}

TEST(SpectrogramTest, ColumnsCoverTheFileAndShowWhereTheSpectrumEnds)
{
    std::vector<double> fractions;
    int lastColumns = 0;
    SoundAnalysisOptions options;
    options.spectrogramColumns = 100;
    options.progress = [&](const Spectrogram& soFar, double fraction) {
        fractions.push_back(fraction);
        EXPECT_GE(soFar.columns, lastColumns);
        lastColumns = soFar.columns;
    };
    const SoundAnalysisResult genuine = analysed("genuine.flac", options);
    ASSERT_EQ(genuine.code, SoundAnalysisCode::ok);
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(lastColumns, genuine.spectrogram.columns);
    const SoundAnalysisResult fromMp3 = analysed("from-mp3.flac", {});

    for (const Spectrogram* s : {&genuine.spectrogram, &fromMp3.spectrogram}) {
        EXPECT_EQ(s->sampleRate, 44100);
        EXPECT_EQ(s->db.size(), static_cast<size_t>(s->columns) * static_cast<size_t>(s->bins));
        EXPECT_NEAR(s->columns * s->columnSeconds, 3.0, 3 * s->columnSeconds);
        EXPECT_NEAR((s->bins - 1) * s->binHz, 22050, 1);
    }
    // The middle column: the 5 kHz tone is its loudest bin above 1 kHz, and above 18 kHz the
    // genuine file keeps its noise where the MP3's low-pass left nothing.
    const auto at = [](const Spectrogram& s, int column, double hz) {
        return s.db[static_cast<size_t>(column) * static_cast<size_t>(s.bins) +
            static_cast<size_t>(std::lround(hz / s.binHz))];
    };
    const Spectrogram& g = genuine.spectrogram;
    const int middle = g.columns / 2;
    int loudest = 0;
    for (int bin = static_cast<int>(1000 / g.binHz); bin < g.bins; ++bin)
        if (loudest == 0 || at(g, middle, bin * g.binHz) > at(g, middle, loudest * g.binHz)) loudest = bin;
    EXPECT_NEAR(loudest * g.binHz, 5000, g.binHz);
    EXPECT_GT(at(g, middle, 19000), -80);
    EXPECT_LT(at(fromMp3.spectrogram, middle, 19000), at(g, middle, 19000) - 30);
}

}  // namespace

// The sound analysis' speed on one core: decoding, spectrum, cutoff, loudness, true peak and DR of
// a minute of audio, as times real time. The files are made at start with ffmpeg and lame, pink
// noise with tones, in a temporary folder.
// Usage: analysis_bench [google-benchmark flags]

#include "analysis/soundAnalysis.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

constexpr double kSeconds = 60;

const std::string& benchFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/tunewell-analysis-bench-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder");
        const std::string dir = name;
        const std::string make = "cd '" + dir + "' && " +
            "ffmpeg -nostdin -v error -f lavfi -i anoisesrc=d=60:c=pink:r=44100:a=0.3 -ac 2 -c:a flac "
            "-sample_fmt s16 flac-44100-16.flac && "
            "ffmpeg -nostdin -v error -f lavfi -i anoisesrc=d=60:c=pink:r=96000:a=0.3 -ac 2 -c:a flac "
            "-sample_fmt s32 -bits_per_raw_sample 24 flac-96000-24.flac && "
            "ffmpeg -nostdin -v error -i flac-44100-16.flac -f wav - | lame --quiet -V 2 - mp3-44100.mp3";
        if (std::system(make.c_str()) != 0) throw std::runtime_error("could not make the bench files");
        return dir;
    }();
    return folder;
}

void analyse(benchmark::State& state, const char* name, bool spectrogram)
{
    const std::string path = benchFolder() + "/" + name;
    SoundAnalysisOptions options;
    options.spectrogram = spectrogram;
    for (auto _ : state) {
        const SoundAnalysisResult result = analyseFile(path, options);
        if (result.code != SoundAnalysisCode::ok) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.analysis.loudnessLufs);
    }
    // Seconds of audio a second of work, on the one thread that runs it.
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
}

}  // namespace

BENCHMARK_CAPTURE(analyse, flac_44100_16, "flac-44100-16.flac", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(analyse, flac_44100_16_spectrogram, "flac-44100-16.flac", true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(analyse, mp3_44100, "mp3-44100.mp3", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(analyse, flac_96000_24, "flac-96000-24.flac", false)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeFolder();
    return 0;
}

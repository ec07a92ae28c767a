#include "analysis/soundAnalysis.h"

#include "analysis/audioDecoder.h"
#include "analysis/cutoffDetection.h"
#include "analysis/dynamicRange.h"
#include "analysis/loudnessMeter.h"
#include "analysis/spectrumAccumulator.h"

#include <bit>
#include <chrono>
#include <memory>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressInterval = std::chrono::milliseconds(50);
// Fewer non-silent frames than this (about a quarter of a second) show no cutoff reliably.
constexpr int64_t kFewestSpectrumFrames = 10;

SoundAnalysisCode codeOf(DecodeCode code)
{
    switch (code) {
    case DecodeCode::ok: return SoundAnalysisCode::ok;
    case DecodeCode::cannotOpen: return SoundAnalysisCode::cannotOpen;
    case DecodeCode::noAudio: return SoundAnalysisCode::noAudio;
    case DecodeCode::nothingDecoded: return SoundAnalysisCode::nothingDecoded;
    case DecodeCode::cancelled: return SoundAnalysisCode::cancelled;
    case DecodeCode::timedOut: return SoundAnalysisCode::timedOut;
    case DecodeCode::outOfMemory: return SoundAnalysisCode::outOfMemory;
    }
    return SoundAnalysisCode::cannotOpen;
}

std::optional<int> effectiveBitsOf(const DecodeOutcome& outcome, std::optional<int> storedBits)
{
    if (!outcome.integerSamples || !storedBits || outcome.usedBits == 0) return std::nullopt;
    const int bits = 32 - std::countr_zero(outcome.usedBits);
    return std::min(bits, *storedBits);
}

SoundVerdict verdictOf(const SoundAnalysis& analysis, const SpectrumCutoff& cutoff)
{
    if (analysis.lossyCodec) return SoundVerdict::lossy;
    if (cutoff.lossyLowPass) return SoundVerdict::lossySource;
    if (cutoff.upsampledFromHz) return SoundVerdict::upsampled;
    if (analysis.effectiveBits && analysis.storedBits && *analysis.effectiveBits < *analysis.storedBits)
        return SoundVerdict::padded;
    return SoundVerdict::lossless;
}

struct Analysers {
    std::unique_ptr<SpectrumAccumulator> spectrum;
    std::unique_ptr<LoudnessMeter> loudness;
    std::unique_ptr<DynamicRangeMeter> dynamicRange;
    DecodedStreamInfo info;
    Clock::time_point lastProgress{};
};

}  // namespace

SoundAnalysisResult analyseFile(const std::string& path, const SoundAnalysisOptions& options)
{
    SoundAnalysisResult result;
    Analysers analysers;
    const auto start = Clock::now();
    DecodeLimits limits{start + std::chrono::milliseconds(options.timeLimitMs), options.cancel};
    const auto report = [&](double fraction) {
        if (!options.progress) return;
        const Spectrogram& soFar = analysers.spectrum->spectrogram();
        options.progress(soFar, fraction);
        analysers.lastProgress = Clock::now();
    };
    DecodeSink sink;
    sink.start = [&](const DecodedStreamInfo& info) {
        analysers.info = info;
        analysers.spectrum = SpectrumAccumulator::create(SpectrumSettings{
            info.sampleRate, info.channels, info.durationSeconds, options.spectrogram, options.spectrogramColumns});
        analysers.loudness = LoudnessMeter::create(info.sampleRate, info.roles);
        analysers.dynamicRange.reset(new (std::nothrow) DynamicRangeMeter(info.sampleRate, info.channels));
        return analysers.spectrum && analysers.loudness && analysers.dynamicRange;
    };
    sink.block = [&](const float* samples, size_t frames, double fraction) {
        analysers.spectrum->add(samples, frames);
        analysers.loudness->add(samples, frames);
        analysers.dynamicRange->add(samples, frames);
        if (options.progress && Clock::now() - analysers.lastProgress >= kProgressInterval) report(fraction);
    };
    DecodeOutcome outcome;
    try {
        outcome = decodeAudioFile(path, limits, sink);
    } catch (const std::bad_alloc&) {
        outcome = DecodeOutcome{DecodeCode::outOfMemory, "out of memory"};
    }
    result.code = codeOf(outcome.code);
    result.error = outcome.error;
    if (analysers.spectrum) {
        analysers.spectrum->finish();
        if (result.code == SoundAnalysisCode::ok) report(1.0);
        if (options.spectrogram) result.spectrogram = analysers.spectrum->spectrogram();
    }
    if (result.code != SoundAnalysisCode::ok) return result;

    SoundAnalysis& analysis = result.analysis;
    const DecodedStreamInfo& info = analysers.info;
    analysis.sampleRate = info.sampleRate;
    analysis.channels = info.channels;
    analysis.lossyCodec = info.lossyCodec;
    analysis.decodeErrors = outcome.decodeErrors;
    analysis.decodedMs = outcome.framesDecoded * 1000 / info.sampleRate;
    analysis.storedBits = info.lossyCodec ? std::nullopt : info.storedBits;
    analysis.effectiveBits = info.lossyCodec ? std::nullopt : effectiveBitsOf(outcome, info.storedBits);
    const LoudnessFigures loudness = analysers.loudness->figures();
    analysis.loudnessLufs = loudness.integratedLufs;
    analysis.loudnessRangeLu = loudness.rangeLu;
    analysis.truePeakDbtp = loudness.truePeakDbtp;
    analysis.dr = analysers.dynamicRange->value();
    SpectrumCutoff cutoff;
    if (analysers.spectrum->framesCounted() >= kFewestSpectrumFrames)
        cutoff = findSpectrumCutoff(analysers.spectrum->averagePower(), analysers.spectrum->binHz(), info.sampleRate);
    analysis.cutoffHz = cutoff.cutoffHz;
    analysis.upsampledFromHz = cutoff.upsampledFromHz;
    analysis.verdict = verdictOf(analysis, cutoff);
    return result;
}

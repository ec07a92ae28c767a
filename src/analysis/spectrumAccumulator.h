#pragma once
// The power spectrum of windowed frames (Hann, half overlapping, FFmpeg's real FFT), averaged
// over the frames that are not silent for the cutoff, and gathered into spectrogram columns.

#include "analysis/soundAnalysis.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SpectrumSettings {
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0;  // 0: not known, columns then merge as the file goes on
    bool spectrogram = true;
    int targetColumns = 1200;
};

// The frame length for a rate: bins of about 21 Hz, whatever the rate.
int spectrumFrameLength(int sampleRate) noexcept;

class SpectrumAccumulator {
public:
    // Nothing when the FFT cannot be set up (out of memory, a rate of 0).
    static std::unique_ptr<SpectrumAccumulator> create(const SpectrumSettings& settings);
    ~SpectrumAccumulator();
    SpectrumAccumulator(const SpectrumAccumulator&) = delete;
    SpectrumAccumulator& operator=(const SpectrumAccumulator&) = delete;

    void add(const float* interleaved, size_t frames);
    // Writes the last, partly filled column.
    void finish();

    const Spectrogram& spectrogram() const noexcept { return spectrogram_; }
    // The mean power a bin over the frames that were not silent, in the spectrogram's scale.
    std::vector<double> averagePower() const;
    int64_t framesCounted() const noexcept { return counted_; }
    double binHz() const noexcept { return spectrogram_.binHz; }

private:
    struct Transform;
    SpectrumAccumulator(const SpectrumSettings& settings, std::unique_ptr<Transform> transform);
    void analyseFrame();
    void closeColumn();
    void halveColumns();

    SpectrumSettings settings_;
    std::unique_ptr<Transform> transform_;
    int length_;
    size_t bins_;
    std::vector<float> window_;
    std::vector<float> history_;  // length_ samples a channel, one channel after another
    size_t fill_ = 0;
    std::vector<double> framePower_;
    std::vector<double> sum_;
    int64_t counted_ = 0;
    std::vector<double> columnPower_;
    int columnFrames_ = 0;
    int framesPerColumn_ = 1;
    Spectrogram spectrogram_;
};

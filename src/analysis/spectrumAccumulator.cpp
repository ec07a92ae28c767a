#include "analysis/spectrumAccumulator.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A frame quieter than this (mean square of a channel, about -70 dBFS) says nothing of where
// the music's spectrum ends.
constexpr double kSilentMeanSquare = 1e-7;
constexpr double kTinyPower = 1e-20;  // -200 dB: the floor of digital silence
constexpr double kPi = 3.14159265358979323846;

struct TxFreer {
    void operator()(AVTXContext* context) const { av_tx_uninit(&context); }
};
struct AvFreer {
    void operator()(void* memory) const { av_free(memory); }
};

}  // namespace

struct SpectrumAccumulator::Transform {
    std::unique_ptr<AVTXContext, TxFreer> context;
    av_tx_fn run = nullptr;
    std::unique_ptr<float, AvFreer> input;
    std::unique_ptr<AVComplexFloat, AvFreer> output;
};

int spectrumFrameLength(int sampleRate) noexcept
{
    int length = 256;
    while (length < (1 << 16) && sampleRate / length > 24) length *= 2;
    return length;
}

std::unique_ptr<SpectrumAccumulator> SpectrumAccumulator::create(const SpectrumSettings& settings)
{
    if (settings.sampleRate <= 0 || settings.channels <= 0) return nullptr;
    const int length = spectrumFrameLength(settings.sampleRate);
    auto transform = std::unique_ptr<Transform>(new (std::nothrow) Transform);
    if (!transform) return nullptr;
    AVTXContext* context = nullptr;
    const float scale = 1.0f;
    if (av_tx_init(&context, &transform->run, AV_TX_FLOAT_RDFT, 0, length, &scale, 0) < 0) return nullptr;
    transform->context.reset(context);
    transform->input.reset(static_cast<float*>(av_malloc(sizeof(float) * static_cast<size_t>(length))));
    transform->output.reset(
        static_cast<AVComplexFloat*>(av_malloc(sizeof(AVComplexFloat) * static_cast<size_t>(length / 2 + 1))));
    if (!transform->input || !transform->output) return nullptr;
    try {
        return std::unique_ptr<SpectrumAccumulator>(new SpectrumAccumulator(settings, std::move(transform)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SpectrumAccumulator::SpectrumAccumulator(const SpectrumSettings& settings, std::unique_ptr<Transform> transform)
    : settings_(settings),
      transform_(std::move(transform)),
      length_(spectrumFrameLength(settings.sampleRate)),
      bins_(static_cast<size_t>(length_ / 2 + 1)),
      window_(static_cast<size_t>(length_)),
      history_(static_cast<size_t>(length_) * static_cast<size_t>(settings.channels)),
      framePower_(bins_),
      sum_(bins_),
      columnPower_(bins_)
{
    for (int i = 0; i < length_; ++i)
        window_[static_cast<size_t>(i)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * i / length_));
    const int hop = length_ / 2;
    spectrogram_.sampleRate = settings.sampleRate;
    spectrogram_.bins = static_cast<int>(bins_);
    spectrogram_.binHz = static_cast<double>(settings.sampleRate) / length_;
    if (settings.durationSeconds > 0 && settings.targetColumns > 0) {
        const double frames = settings.durationSeconds * settings.sampleRate / hop;
        framesPerColumn_ = std::max(1, static_cast<int>(std::lround(frames / settings.targetColumns)));
    }
    spectrogram_.columnSeconds = static_cast<double>(framesPerColumn_) * hop / settings.sampleRate;
}

SpectrumAccumulator::~SpectrumAccumulator() = default;

void SpectrumAccumulator::add(const float* interleaved, size_t frames)
{
    const auto channels = static_cast<size_t>(settings_.channels);
    const auto length = static_cast<size_t>(length_);
    size_t done = 0;
    while (done < frames) {
        const size_t take = std::min(frames - done, length - fill_);
        for (size_t channel = 0; channel < channels; ++channel) {
            float* into = history_.data() + channel * length + fill_;
            const float* from = interleaved + done * channels + channel;
            for (size_t i = 0; i < take; ++i) into[i] = from[i * channels];
        }
        fill_ += take;
        done += take;
        if (fill_ == length) {
            analyseFrame();
            const size_t hop = length / 2;
            for (size_t channel = 0; channel < channels; ++channel) {
                float* samples = history_.data() + channel * length;
                std::memmove(samples, samples + hop, (length - hop) * sizeof(float));
            }
            fill_ = length - hop;
        }
    }
}

void SpectrumAccumulator::analyseFrame()
{
    const auto length = static_cast<size_t>(length_);
    const auto channels = static_cast<size_t>(settings_.channels);
    std::fill(framePower_.begin(), framePower_.end(), 0.0);
    double loudest = 0;
    float* input = transform_->input.get();
    const AVComplexFloat* output = transform_->output.get();
    // A full-scale sine shows at 0 dB: a Hann window's bin holds a quarter of the length.
    const double scale =
        16.0 / (static_cast<double>(length) * static_cast<double>(length)) / static_cast<double>(channels);
    for (size_t channel = 0; channel < channels; ++channel) {
        const float* samples = history_.data() + channel * length;
        double sum = 0;
        for (size_t i = 0; i < length; ++i) sum += samples[i];
        // The frame's mean taken out first, so that a DC offset does not leak into the low bins.
        const auto mean = static_cast<float>(sum / static_cast<double>(length));
        double meanSquare = 0;
        for (size_t i = 0; i < length; ++i) {
            const float centred = samples[i] - mean;
            meanSquare += static_cast<double>(centred) * centred;
            input[i] = centred * window_[i];
        }
        loudest = std::max(loudest, meanSquare / static_cast<double>(length));
        transform_->run(transform_->context.get(), transform_->output.get(), input, sizeof(float));
        for (size_t bin = 0; bin < bins_; ++bin) {
            const double re = output[bin].re;
            const double im = output[bin].im;
            framePower_[bin] += (re * re + im * im) * scale;
        }
    }
    if (loudest >= kSilentMeanSquare) {
        for (size_t bin = 0; bin < bins_; ++bin) sum_[bin] += framePower_[bin];
        ++counted_;
    }
    if (!settings_.spectrogram) return;
    for (size_t bin = 0; bin < bins_; ++bin) columnPower_[bin] += framePower_[bin];
    if (++columnFrames_ == framesPerColumn_) closeColumn();
}

void SpectrumAccumulator::closeColumn()
{
    if (columnFrames_ == 0) return;
    const double frames = columnFrames_;
    for (size_t bin = 0; bin < bins_; ++bin) {
        spectrogram_.db.push_back(static_cast<float>(10 * std::log10(columnPower_[bin] / frames + kTinyPower)));
        columnPower_[bin] = 0;
    }
    ++spectrogram_.columns;
    columnFrames_ = 0;
    // A file longer than it said (or one that said nothing) keeps its columns within bounds.
    if (spectrogram_.columns >= 2 * std::max(1, settings_.targetColumns)) halveColumns();
}

void SpectrumAccumulator::halveColumns()
{
    const int pairs = spectrogram_.columns / 2;
    std::vector<float>& db = spectrogram_.db;
    for (int column = 0; column < pairs; ++column)
        for (size_t bin = 0; bin < bins_; ++bin) {
            const double a = std::pow(10.0, db[(2 * static_cast<size_t>(column)) * bins_ + bin] / 10);
            const double b = std::pow(10.0, db[(2 * static_cast<size_t>(column) + 1) * bins_ + bin] / 10);
            db[static_cast<size_t>(column) * bins_ + bin] = static_cast<float>(10 * std::log10((a + b) / 2));
        }
    // An odd last column is dropped: its frames' time is not a full column's.
    db.resize(static_cast<size_t>(pairs) * bins_);
    spectrogram_.columns = pairs;
    framesPerColumn_ *= 2;
    spectrogram_.columnSeconds *= 2;
}

void SpectrumAccumulator::finish()
{
    if (settings_.spectrogram) closeColumn();
}

std::vector<double> SpectrumAccumulator::averagePower() const
{
    std::vector<double> average(bins_, 0.0);
    if (counted_ == 0) return average;
    for (size_t bin = 0; bin < bins_; ++bin) average[bin] = sum_[bin] / static_cast<double>(counted_);
    return average;
}

#include "analysis/dynamicRange.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kBlockSeconds = 3;
constexpr double kLoudestShare = 0.2;

}  // namespace

DynamicRangeMeter::DynamicRangeMeter(int sampleRate, int channels)
    : channels_(static_cast<size_t>(std::max(1, channels))),
      blockFrames_(static_cast<int64_t>(std::max(1, sampleRate)) * kBlockSeconds),
      sumSquares_(channels_),
      peaks_(channels_),
      blocks_(channels_)
{
}

void DynamicRangeMeter::add(const float* interleaved, size_t frames)
{
    for (size_t frame = 0; frame < frames; ++frame) {
        const float* sample = interleaved + frame * channels_;
        for (size_t channel = 0; channel < channels_; ++channel) {
            const double value = sample[channel];
            sumSquares_[channel] += value * value;
            peaks_[channel] = std::max(peaks_[channel], std::fabs(value));
        }
        if (++filled_ == blockFrames_) closeBlock();
    }
}

void DynamicRangeMeter::closeBlock()
{
    for (size_t channel = 0; channel < channels_; ++channel) {
        const double rms = std::sqrt(2 * sumSquares_[channel] / static_cast<double>(blockFrames_));
        blocks_[channel].push_back(Block{rms, peaks_[channel]});
        sumSquares_[channel] = 0;
        peaks_[channel] = 0;
    }
    filled_ = 0;
}

std::optional<int> DynamicRangeMeter::value() const
{
    if (blocks_.front().size() < 2) return std::nullopt;
    double sum = 0;
    int measured = 0;
    for (const std::vector<Block>& blocks : blocks_) {
        std::vector<double> rms;
        std::vector<double> peaks;
        for (const Block& block : blocks) {
            rms.push_back(block.rms);
            peaks.push_back(block.peak);
        }
        std::sort(rms.begin(), rms.end(), std::greater<>());
        std::sort(peaks.begin(), peaks.end(), std::greater<>());
        const size_t loudest =
            std::max<size_t>(1, static_cast<size_t>(std::floor(kLoudestShare * static_cast<double>(rms.size()))));
        double squares = 0;
        for (size_t i = 0; i < loudest; ++i) squares += rms[i] * rms[i];
        const double topRms = std::sqrt(squares / static_cast<double>(loudest));
        // A silent channel has no crest factor: the others decide.
        if (topRms <= 0 || peaks[1] <= 0) continue;
        sum += 20 * std::log10(peaks[1] / topRms);
        ++measured;
    }
    if (measured == 0) return std::nullopt;
    return static_cast<int>(std::lround(sum / measured));
}

#pragma once
// The DR value of the crest-factor method that the DR database publishes: each channel cut into
// 3-second blocks; a block's RMS (times √2, so a full-scale sine reads 0 dBFS) and its peak; of
// each channel, the RMS of the loudest fifth of the blocks' RMS values and the second-highest
// block peak; DR = 20·log10(peak / RMS) averaged over the channels and rounded. A last block
// shorter than 3 seconds is left out; a file of fewer than two whole blocks has no value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class DynamicRangeMeter {
public:
    DynamicRangeMeter(int sampleRate, int channels);

    void add(const float* interleaved, size_t frames);
    std::optional<int> value() const;

private:
    struct Block {
        double rms = 0;
        double peak = 0;
    };
    void closeBlock();

    size_t channels_;
    int64_t blockFrames_;
    int64_t filled_ = 0;
    std::vector<double> sumSquares_;
    std::vector<double> peaks_;
    std::vector<std::vector<Block>> blocks_;  // a list a channel
};

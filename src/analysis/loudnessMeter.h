#pragma once
// EBU R 128 through libebur128: integrated loudness, loudness range and true peak. A mono file
// is one channel, as BS.1770 has it; an LFE channel is left out.

#include "analysis/audioDecoder.h"

#include <cstddef>
#include <memory>
#include <optional>

struct LoudnessFigures {
    std::optional<double> integratedLufs;
    std::optional<double> rangeLu;
    std::optional<double> truePeakDbtp;
};

class LoudnessMeter {
public:
    // Nothing when libebur128 cannot be set up for the rate and channels.
    static std::unique_ptr<LoudnessMeter> create(int sampleRate, const std::vector<ChannelRole>& roles);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    void add(const float* interleaved, size_t frames);
    LoudnessFigures figures() const;

private:
    struct State;
    explicit LoudnessMeter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

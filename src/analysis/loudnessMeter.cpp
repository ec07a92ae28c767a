#include "analysis/loudnessMeter.h"

#include <ebur128.h>

#include <cmath>
#include <new>

namespace {

// Shorter than one 3-second short-term window, a loudness range means nothing.
constexpr double kShortestRangeSeconds = 3;

struct MeterFreer {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

int channelOf(ChannelRole role, size_t channels)
{
    switch (role) {
    case ChannelRole::left: return EBUR128_LEFT;
    case ChannelRole::right: return EBUR128_RIGHT;
    case ChannelRole::center: return EBUR128_CENTER;
    case ChannelRole::lfe: return EBUR128_UNUSED;
    case ChannelRole::leftSurround: return EBUR128_LEFT_SURROUND;
    case ChannelRole::rightSurround: return EBUR128_RIGHT_SURROUND;
    case ChannelRole::other: break;
    }
    // A channel of no known place counts once, as a front one does; a lone one is mono.
    return channels == 1 ? EBUR128_CENTER : EBUR128_LEFT;
}

}  // namespace

struct LoudnessMeter::State {
    std::unique_ptr<ebur128_state, MeterFreer> meter;
    size_t channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
};

std::unique_ptr<LoudnessMeter> LoudnessMeter::create(int sampleRate, const std::vector<ChannelRole>& roles)
{
    if (sampleRate <= 0 || roles.empty()) return nullptr;
    auto state = std::unique_ptr<State>(new (std::nothrow) State);
    if (!state) return nullptr;
    // The histogram keeps the memory the same for an hour as for a minute.
    state->meter.reset(ebur128_init(static_cast<unsigned>(roles.size()), static_cast<unsigned long>(sampleRate),
        EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM));
    if (!state->meter) return nullptr;
    for (size_t channel = 0; channel < roles.size(); ++channel)
        ebur128_set_channel(
            state->meter.get(), static_cast<unsigned>(channel), channelOf(roles[channel], roles.size()));
    state->channels = roles.size();
    state->sampleRate = sampleRate;
    return std::unique_ptr<LoudnessMeter>(new (std::nothrow) LoudnessMeter(std::move(state)));
}

LoudnessMeter::LoudnessMeter(std::unique_ptr<State> state) : state_(std::move(state)) { }
LoudnessMeter::~LoudnessMeter() = default;

void LoudnessMeter::add(const float* interleaved, size_t frames)
{
    ebur128_add_frames_float(state_->meter.get(), interleaved, frames);
    state_->frames += static_cast<int64_t>(frames);
}

LoudnessFigures LoudnessMeter::figures() const
{
    LoudnessFigures figures;
    ebur128_state* meter = state_->meter.get();
    double integrated = 0;
    if (ebur128_loudness_global(meter, &integrated) == EBUR128_SUCCESS && std::isfinite(integrated))
        figures.integratedLufs = integrated;
    double range = 0;
    if (static_cast<double>(state_->frames) >= kShortestRangeSeconds * state_->sampleRate &&
        ebur128_loudness_range(meter, &range) == EBUR128_SUCCESS && std::isfinite(range))
        figures.rangeLu = range;
    double peak = 0;
    for (size_t channel = 0; channel < state_->channels; ++channel) {
        double channelPeak = 0;
        if (ebur128_true_peak(meter, static_cast<unsigned>(channel), &channelPeak) == EBUR128_SUCCESS)
            peak = std::max(peak, channelPeak);
    }
    if (peak > 0) figures.truePeakDbtp = 20 * std::log10(peak);
    return figures;
}

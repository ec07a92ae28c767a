#include "analysis/cutoffDetection.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double kBandHz = 100;
constexpr double kLowestHz = 1000;  // below, hum and DC say nothing of the source
constexpr double kStandsOutDb = 12;
constexpr double kDeepestEdgeDb = 50;
constexpr double kSharpDb = 35;
constexpr size_t kFewestFloorBands = 3;
constexpr size_t kFloorLevelBands = 10;  // about 1 kHz
constexpr double kFloorBelowMusicDb = 20;
constexpr double kSharpNearHz = 500;
constexpr double kSharpFarHz = 1500;
// A cutoff this close to the Nyquist frequency is the file's own anti-alias filter.
constexpr double kOwnFilterShare = 0.93;
// Rates a file is commonly made at. 8, 16 and 32 kHz are left out: their Nyquist frequencies are
// where lossy encoders put their low-pass too.
constexpr int kCommonRates[] = {11025, 22050, 24000, 44100, 48000, 88200, 96000, 176400, 192000};
constexpr double kResampledLow = 0.95;  // of the lower rate's Nyquist frequency
constexpr double kResampledHigh = 1.01;

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

SpectrumCutoff findSpectrumCutoff(const std::vector<double>& power, double binHz, int sampleRate)
{
    SpectrumCutoff result;
    if (power.size() < 2 || binHz <= 0 || sampleRate <= 0) return result;
    const auto binsPerBand = static_cast<size_t>(std::max(1.0, std::round(kBandHz / binHz)));
    const auto firstBin = static_cast<size_t>(std::ceil(kLowestHz / binHz));
    std::vector<double> level;  // dB a band
    std::vector<double> topHz;  // the upper edge of a band
    for (size_t bin = firstBin; bin + binsPerBand <= power.size(); bin += binsPerBand) {
        double sum = 0;
        for (size_t i = bin; i < bin + binsPerBand; ++i) sum += power[i];
        level.push_back(10 * std::log10(sum / static_cast<double>(binsPerBand) + 1e-20));
        topHz.push_back(static_cast<double>(bin + binsPerBand) * binHz);
    }
    if (level.size() < 4 || std::all_of(level.begin(), level.end(), [](double db) { return db <= -190; }))
        return result;
    // The floor: the widest run of bands up to the top that all lie 20 dB or more below the
    // median band beneath them. A loud tone over full-band noise makes none.
    size_t floorStart = level.size();
    double loudestAbove = -1e9;
    for (size_t band = level.size(); band-- > 1;) {
        loudestAbove = std::max(loudestAbove, level[band]);
        const double beneath = median({level.begin(), level.begin() + static_cast<std::ptrdiff_t>(band)});
        if (loudestAbove <= beneath - kFloorBelowMusicDb) floorStart = band;
    }
    const double nyquist = sampleRate / 2.0;
    if (level.size() - floorStart < kFewestFloorBands) {
        // Flat to the top: the music reaches the Nyquist frequency.
        result.cutoffHz = std::min(nyquist, topHz.back());
        return result;
    }
    // The floor's level from its top kilohertz: lower down a gentle roll-off may still be sinking.
    const size_t floorTop = std::max(floorStart, level.size() - std::min(level.size(), kFloorLevelBands));
    const double floor = median({level.begin() + static_cast<std::ptrdiff_t>(floorTop), level.end()});
    // Over digital silence the window's leakage from the music would pass for content: the edge
    // is looked for no deeper than 50 dB under the music just beneath the floor.
    const size_t nearStart = floorStart >= kFloorLevelBands ? floorStart - kFloorLevelBands : 0;
    const double music = median({level.begin() + static_cast<std::ptrdiff_t>(nearStart),
        level.begin() + static_cast<std::ptrdiff_t>(floorStart)});
    const double threshold = std::max(floor + kStandsOutDb, music - kDeepestEdgeDb);
    size_t cutoff = 0;
    for (size_t band = level.size(); band-- > 0;)
        if (level[band] >= threshold) {
            cutoff = band;
            break;
        }
    const double cutoffHz = topHz[cutoff];
    result.cutoffHz = cutoffHz;
    std::vector<double> below;
    for (size_t band = 0; band <= cutoff; ++band)
        if (topHz[band] <= cutoffHz - kSharpNearHz && topHz[band] > cutoffHz - kSharpFarHz)
            below.push_back(level[band]);
    result.sharp = !below.empty() && median(below) >= floor + kSharpDb;
    if (!result.sharp || cutoffHz >= kOwnFilterShare * nyquist) return result;
    for (const int rate : kCommonRates) {
        if (rate >= sampleRate) break;
        const double share = cutoffHz / (rate / 2.0);
        if (share >= kResampledLow && share <= kResampledHigh) {
            result.upsampledFromHz = rate;
            return result;
        }
    }
    result.lossyLowPass = true;
    return result;
}

// The analysis' parts on samples and spectra made in the test.
#include "analysis/cutoffDetection.h"
#include "analysis/dynamicRange.h"
#include "analysis/spectrumAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A spectrum of 44.1 kHz in bins of about 21.5 Hz, its level in dB given by a function of Hz.
template <class Level> std::vector<double> spectrum(Level level, int rate = 44100)
{
    const int length = spectrumFrameLength(rate);
    std::vector<double> power(static_cast<size_t>(length / 2 + 1));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-1, 1);
    for (size_t bin = 0; bin < power.size(); ++bin)
        power[bin] = std::pow(10.0, (level(static_cast<double>(bin) * rate / length) + jitter(random)) / 10);
    return power;
}

struct CutoffCase {
    const char* name;
    double (*level)(double hz);
    std::optional<double> cutoffHz;  // expected within 300 Hz
    bool sharp;
    bool lossyLowPass;
    std::optional<int> upsampledFromHz;
};

void PrintTo(const CutoffCase& c, std::ostream* out) { *out << c.name; }

class CutoffTest : public testing::TestWithParam<CutoffCase> { };

TEST_P(CutoffTest, FindsWhereTheMusicEnds)
{
    const CutoffCase& c = GetParam();
    const SpectrumCutoff found = findSpectrumCutoff(spectrum(c.level), 44100.0 / 2048, 44100);
    ASSERT_EQ(found.cutoffHz.has_value(), c.cutoffHz.has_value());
    if (c.cutoffHz) {
        EXPECT_NEAR(*found.cutoffHz, *c.cutoffHz, 300);
    }
    EXPECT_EQ(found.sharp, c.sharp);
    EXPECT_EQ(found.lossyLowPass, c.lossyLowPass);
    EXPECT_EQ(found.upsampledFromHz, c.upsampledFromHz);
}

INSTANTIATE_TEST_SUITE_P(MadeSpectra, CutoffTest,
    testing::Values(CutoffCase{"flat", [](double) { return -50.0; }, 22050, false, false, {}},
        CutoffCase{"tone over flat noise", [](double hz) { return std::fabs(hz - 5000) < 30 ? -10.0 : -50.0; }, 22050,
            false, false, {}},
        CutoffCase{
            "brick wall at 16 kHz", [](double hz) { return hz < 16000 ? -50.0 : -120.0; }, 16000, true, true, {}},
        CutoffCase{"brick wall over a quiet top", [](double hz) { return hz < 16000 ? -70.0 - hz / 1000 : -125.0; },
            16000, true, true, {}},
        CutoffCase{
            "own anti-alias filter", [](double hz) { return hz < 21500 ? -50.0 : -120.0; }, 21500, true, false, {}},
        CutoffCase{"resampled from 22.05 kHz", [](double hz) { return hz < 10900 ? -50.0 : -130.0; }, 10900, true,
            false, 22050},
        // Music falling 4 dB a kilohertz into a floor at -110 dB: it ends 12 dB above the floor.
        CutoffCase{"gentle roll-off", [](double hz) { return std::max(-40.0 - 4 * hz / 1000, -110.0); }, 14500, false,
            false, {}},
        CutoffCase{"silence", [](double) { return -300.0; }, std::nullopt, false, false, {}}));

// Samples made a block at a time: a sine of the given amplitude, and single-sample spikes.
std::vector<float> sine(int rate, double seconds, double amplitude, int channels = 1)
{
    const auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int channel = 0; channel < channels; ++channel)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)] =
                static_cast<float>(amplitude * std::sin(2 * kPi * 1000 * static_cast<double>(i) / rate));
    return samples;
}

std::optional<int> drOf(const std::vector<float>& samples, int rate, int channels = 1)
{
    DynamicRangeMeter meter(rate, channels);
    meter.add(samples.data(), samples.size() / static_cast<size_t>(channels));
    return meter.value();
}

TEST(DynamicRangeTest, CrestFactorOfTheSecondHighestPeakOverTheLoudestBlocks)
{
    constexpr int rate = 8000;
    // A steady sine: its peak is its RMS times √2, which the method counts as 0 dB.
    EXPECT_EQ(drOf(sine(rate, 9, 0.5), rate), 0);
    // A full-scale spike in two blocks over a half-scale sine: 20·log10(1 / 0.5) = 6 dB.
    std::vector<float> twoSpikes = sine(rate, 9, 0.5);
    twoSpikes[100] = 1.0f;
    twoSpikes[3 * rate + 100] = -1.0f;
    EXPECT_EQ(drOf(twoSpikes, rate), 6);
    // One spike alone is the highest peak, which the method passes over.
    std::vector<float> oneSpike = sine(rate, 9, 0.5);
    oneSpike[100] = 1.0f;
    EXPECT_EQ(drOf(oneSpike, rate), 0);
}

TEST(DynamicRangeTest, NoValueUnderTwoWholeBlocksOrForSilence)
{
    constexpr int rate = 8000;
    EXPECT_FALSE(drOf(sine(rate, 5.9, 0.5), rate));
    EXPECT_TRUE(drOf(sine(rate, 6.0, 0.5), rate));
    EXPECT_FALSE(drOf(std::vector<float>(static_cast<size_t>(rate) * 9, 0.0f), rate));
    // A silent channel beside a sounding one: the sounding one decides.
    std::vector<float> stereo = sine(rate, 9, 0.5, 2);
    for (size_t i = 1; i < stereo.size(); i += 2) stereo[i] = 0;
    EXPECT_EQ(drOf(stereo, rate, 2), 0);
}

TEST(SpectrumAccumulatorTest, AFullScaleSineReadsZeroDecibelsInItsBin)
{
    constexpr int rate = 44100;
    auto accumulator = SpectrumAccumulator::create(SpectrumSettings{rate, 1, 1.0, true, 10});
    ASSERT_TRUE(accumulator);
    // A bin's centre: no leakage between bins lowers the peak.
    const double hz = 100 * accumulator->binHz();
    std::vector<float> samples(rate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
    accumulator->add(samples.data(), samples.size());
    accumulator->finish();
    const std::vector<double> power = accumulator->averagePower();
    EXPECT_NEAR(10 * std::log10(power[100]), 0.0, 0.1);
    EXPECT_LT(10 * std::log10(power[200]), -100);
}

TEST(SpectrumAccumulatorTest, ColumnsMergeWhenTheLengthWasNotKnown)
{
    constexpr int rate = 44100;
    constexpr int target = 8;
    auto accumulator = SpectrumAccumulator::create(SpectrumSettings{rate, 2, 0, true, target});
    ASSERT_TRUE(accumulator);
    std::vector<float> block(static_cast<size_t>(rate) * 2, 0.25f);
    for (int second = 0; second < 5; ++second) accumulator->add(block.data(), rate);
    accumulator->finish();
    const Spectrogram& s = accumulator->spectrogram();
    EXPECT_GE(s.columns, target);
    EXPECT_LT(s.columns, 2 * target);
    EXPECT_NEAR(s.columns * s.columnSeconds, 5.0, 2 * s.columnSeconds);
    EXPECT_EQ(s.db.size(), static_cast<size_t>(s.columns) * static_cast<size_t>(s.bins));
}

TEST(SpectrumAccumulatorTest, SilentFramesDoNotCountTowardsTheAverage)
{
    auto accumulator = SpectrumAccumulator::create(SpectrumSettings{44100, 1, 1.0, false, 10});
    ASSERT_TRUE(accumulator);
    std::vector<float> silence(44100, 0.0f);
    accumulator->add(silence.data(), silence.size());
    EXPECT_EQ(accumulator->framesCounted(), 0);
    // A DC offset alone is no sound either: each frame's mean is taken out.
    auto offsetOnly = SpectrumAccumulator::create(SpectrumSettings{44100, 1, 1.0, false, 10});
    ASSERT_TRUE(offsetOnly);
    std::vector<float> offset(44100, 0.3f);
    offsetOnly->add(offset.data(), offset.size());
    EXPECT_EQ(offsetOnly->framesCounted(), 0);
}

}  // namespace

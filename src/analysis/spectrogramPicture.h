#pragma once
// A spectrogram as a picture: time across, frequency up (0 Hz at the bottom), a dark background
// with loud parts bright, a dB colour scale with its legend, axes in kHz and minutes:seconds,
// and a title. Plain RGB pixels, for the command line's PNG and the window alike.

#include "analysis/soundAnalysis.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width × height × 3, row by row from the top
};

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The range that the colour scale spans.
constexpr float kSpectrogramFloorDb = -120;
constexpr float kSpectrogramTopDb = 0;
constexpr int kSpectrogramPictureWidth = 1200;
constexpr int kSpectrogramPictureHeight = 620;

// The colour of a level: black at the floor, through purple, red and orange to pale yellow.
std::array<uint8_t, 3> spectrogramColour(float db) noexcept;

// Where the time × frequency area lies in a picture of this size.
PixelRect spectrogramPlotArea(int width, int height) noexcept;

struct SpectrogramCaption {
    std::string title;     // UTF-8; the file's name and the verdict
    std::string subtitle;  // the stream and the figures
};

RgbImage drawSpectrogram(const Spectrogram& spectrogram, const SpectrogramCaption& caption,
    int width = kSpectrogramPictureWidth, int height = kSpectrogramPictureHeight);

// "1:05", "12:00", "1:02:03".
std::string minutesSeconds(double seconds);

#include "analysis/spectrogramPicture.h"

#include "analysis/bitmapFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Colour = std::array<uint8_t, 3>;

constexpr Colour kBackground = {14, 14, 20};
constexpr Colour kAxis = {150, 150, 160};
constexpr Colour kLabel = {210, 210, 220};
constexpr Colour kTitle = {245, 245, 250};
constexpr Colour kGrid = {60, 60, 72};

constexpr int kLeft = 74;
constexpr int kRight = 120;
constexpr int kTop = 56;
constexpr int kBottom = 54;
constexpr int kLegendGap = 22;
constexpr int kLegendWidth = 18;
constexpr int kTick = 5;

struct Stop {
    float at;
    Colour colour;
};
constexpr Stop kRamp[] = {
    {0.00f, {0, 0, 4}},
    {0.15f, {24, 12, 60}},
    {0.32f, {86, 20, 125}},
    {0.48f, {160, 40, 112}},
    {0.63f, {225, 72, 58}},
    {0.78f, {250, 145, 20}},
    {0.91f, {250, 222, 70}},
    {1.00f, {255, 255, 225}},
};

class Canvas {
public:
    explicit Canvas(RgbImage* image) : image_(image) { }

    void put(int x, int y, Colour colour)
    {
        if (x < 0 || y < 0 || x >= image_->width || y >= image_->height) return;
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image_->width) + static_cast<size_t>(x)) * 3;
        image_->rgb[at] = colour[0];
        image_->rgb[at + 1] = colour[1];
        image_->rgb[at + 2] = colour[2];
    }
    void fill(int x, int y, int width, int height, Colour colour)
    {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column) put(column, row, colour);
    }
    // Left edge at x, top at y; characters outside printable ASCII draw as '?'.
    void text(int x, int y, std::string_view utf8, int scale, Colour colour)
    {
        size_t i = 0;
        while (i < utf8.size()) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            length = std::min(length, utf8.size() - i);
            const char32_t character = length == 1 ? lead : U'?';
            for (int row = 0; row < kGlyphHeight; ++row) {
                const uint8_t bits = glyphRow(character, row);
                for (int dot = 0; dot < kGlyphWidth; ++dot)
                    if ((bits & (0x10 >> dot)) != 0) fill(x + dot * scale, y + row * scale, scale, scale, colour);
            }
            x += kGlyphAdvance * scale;
            i += length;
        }
    }

private:
    RgbImage* image_;
};

// A step of 1, 2 or 5 times a power of ten that gives at most `most` steps over the span.
double niceStep(double span, int most, const std::vector<double>& steps)
{
    for (const double step : steps)
        if (span / step <= most) return step;
    return steps.back();
}

// The text shortened from its end to fit the width, with "..." where it was cut.
std::string fitted(std::string text, int width, int scale)
{
    if (textWidth(text, scale) <= width) return text;
    while (!text.empty() && textWidth(text + "...", scale) > width) {
        text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
        if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
    }
    return text + "...";
}

void drawPlot(Canvas& canvas, const Spectrogram& s, const PixelRect& plot)
{
    canvas.fill(plot.x, plot.y, plot.width, plot.height, spectrogramColour(kSpectrogramFloorDb));
    if (s.columns <= 0 || s.bins <= 0) return;
    const auto bins = static_cast<size_t>(s.bins);
    for (int x = 0; x < plot.width; ++x) {
        // The loudest of the columns under a pixel, so that short events stay seen.
        const int firstColumn = x * s.columns / plot.width;
        const int lastColumn = std::max(firstColumn, (x + 1) * s.columns / plot.width - 1);
        for (int y = 0; y < plot.height; ++y) {
            // Row 0 is the top: the Nyquist frequency.
            const int fromBottom = plot.height - 1 - y;
            const auto firstBin = static_cast<size_t>(fromBottom) * (bins - 1) / static_cast<size_t>(plot.height);
            const auto lastBin =
                std::max(firstBin, static_cast<size_t>(fromBottom + 1) * (bins - 1) / static_cast<size_t>(plot.height));
            float loudest = kSpectrogramFloorDb;
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const float* levels = s.db.data() + static_cast<size_t>(column) * bins;
                for (size_t bin = firstBin; bin <= lastBin && bin < bins; ++bin)
                    loudest = std::max(loudest, levels[bin]);
            }
            canvas.put(plot.x + x, plot.y + y, spectrogramColour(loudest));
        }
    }
}

void drawFrequencyAxis(Canvas& canvas, const Spectrogram& s, const PixelRect& plot)
{
    const double nyquistKhz = s.sampleRate / 2000.0;
    if (nyquistKhz <= 0) return;
    const double step = niceStep(nyquistKhz, 12, {0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500});
    for (double khz = 0; khz <= nyquistKhz + 1e-9; khz += step) {
        const int y = plot.y + plot.height - 1 - static_cast<int>(std::lround(khz / nyquistKhz * (plot.height - 1)));
        canvas.fill(plot.x - kTick, y, kTick, 1, kAxis);
        char label[16];
        std::snprintf(label, sizeof label, step < 1 ? "%.1f" : "%.0f", khz);
        canvas.text(plot.x - kTick - 4 - textWidth(label, 2), y - kGlyphHeight, label, 2, kLabel);
    }
    canvas.text(8, plot.y - 22, "kHz", 2, kLabel);
}

void drawTimeAxis(Canvas& canvas, const Spectrogram& s, const PixelRect& plot)
{
    const double seconds = s.columns * s.columnSeconds;
    if (seconds <= 0) return;
    const double step = niceStep(seconds, 10, {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200});
    for (double t = 0; t <= seconds + 1e-9; t += step) {
        const int x = plot.x + static_cast<int>(std::lround(t / seconds * (plot.width - 1)));
        canvas.fill(x, plot.y + plot.height, 1, kTick, kAxis);
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%.1f", t);
        const std::string label = step < 1 ? std::string(fraction) : minutesSeconds(t);
        canvas.text(x - textWidth(label, 2) / 2, plot.y + plot.height + kTick + 4, label, 2, kLabel);
    }
    const std::string caption = step < 1 ? "s" : seconds >= 3600 ? "h:mm:ss" : "m:ss";
    canvas.text(plot.x + plot.width - textWidth(caption, 2), plot.y + plot.height + kTick + 26, caption, 2, kLabel);
}

void drawLegend(Canvas& canvas, const PixelRect& plot)
{
    const int x = plot.x + plot.width + kLegendGap;
    for (int y = 0; y < plot.height; ++y) {
        const float db = kSpectrogramTopDb -
            (kSpectrogramTopDb - kSpectrogramFloorDb) * static_cast<float>(y) / static_cast<float>(plot.height - 1);
        canvas.fill(x, plot.y + y, kLegendWidth, 1, spectrogramColour(db));
    }
    for (int db = static_cast<int>(kSpectrogramTopDb); db >= static_cast<int>(kSpectrogramFloorDb); db -= 20) {
        const int y = plot.y +
            static_cast<int>(std::lround((kSpectrogramTopDb - static_cast<float>(db)) /
                (kSpectrogramTopDb - kSpectrogramFloorDb) * static_cast<float>(plot.height - 1)));
        canvas.fill(x + kLegendWidth, y, kTick, 1, kAxis);
        canvas.text(x + kLegendWidth + kTick + 4, y - kGlyphHeight, std::to_string(db), 2, kLabel);
    }
    canvas.text(x, plot.y - 22, "dB", 2, kLabel);
}

}  // namespace

std::array<uint8_t, 3> spectrogramColour(float db) noexcept
{
    float t = (db - kSpectrogramFloorDb) / (kSpectrogramTopDb - kSpectrogramFloorDb);
    if (!(t > 0)) t = 0;  // NaN too
    if (t > 1) t = 1;
    size_t upper = 1;
    while (upper + 1 < std::size(kRamp) && kRamp[upper].at < t) ++upper;
    const Stop& a = kRamp[upper - 1];
    const Stop& b = kRamp[upper];
    const float share = (t - a.at) / (b.at - a.at);
    Colour colour{};
    for (size_t i = 0; i < 3; ++i)
        colour[i] =
            static_cast<uint8_t>(std::lround(a.colour[i] + share * (static_cast<float>(b.colour[i]) - a.colour[i])));
    return colour;
}

PixelRect spectrogramPlotArea(int width, int height) noexcept
{
    return PixelRect{kLeft, kTop, std::max(1, width - kLeft - kRight), std::max(1, height - kTop - kBottom)};
}

std::string minutesSeconds(double seconds)
{
    const auto whole = static_cast<long long>(std::floor(seconds + 1e-6));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

RgbImage drawSpectrogram(const Spectrogram& spectrogram, const SpectrogramCaption& caption, int width, int height)
{
    RgbImage image;
    image.width = std::max(width, 1);
    image.height = std::max(height, 1);
    image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
    Canvas canvas(&image);
    canvas.fill(0, 0, image.width, image.height, kBackground);
    const PixelRect plot = spectrogramPlotArea(image.width, image.height);
    drawPlot(canvas, spectrogram, plot);
    canvas.fill(plot.x - 1, plot.y - 1, plot.width + 2, 1, kGrid);
    canvas.fill(plot.x - 1, plot.y + plot.height, plot.width + 2, 1, kGrid);
    canvas.fill(plot.x - 1, plot.y, 1, plot.height, kGrid);
    canvas.fill(plot.x + plot.width, plot.y, 1, plot.height, kGrid);
    drawFrequencyAxis(canvas, spectrogram, plot);
    drawTimeAxis(canvas, spectrogram, plot);
    drawLegend(canvas, plot);
    canvas.text(kLeft, 8, fitted(caption.title, image.width - kLeft - 8, 3), 3, kTitle);
    canvas.text(kLeft, plot.y - 22, fitted(caption.subtitle, plot.width, 2), 2, kLabel);
    return image;
}

#include "cli/analysisReport.h"

#include "analysis/soundAnalysisModule.h"
#include "analysis/spectrogramPicture.h"
#include "cli/fileReport.h"
#include "cli/jsonObjectWriter.h"
#include "cli/pngFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One decimal, as loudness meters show it; -0 shows as 0.
double tenths(double value)
{
    const double rounded = std::round(value * 10) / 10;
    return rounded == 0 ? 0.0 : rounded;
}

std::string oneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", tenths(value));
    return text;
}

std::string kilohertz(double hz) { return oneDecimal(hz / 1000) + " kHz"; }

std::string decodedText(int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(ms % 1000));
    return minutesSeconds(static_cast<double>(ms / 1000)) + text;
}

std::string subtitleOf(const SoundAnalysis& a)
{
    std::string text = kilohertz(a.sampleRate);
    if (a.storedBits) text += ", " + std::to_string(*a.storedBits) + " bits";
    text += a.channels == 1 ? ", mono" : ", " + std::to_string(a.channels) + " channels";
    if (a.cutoffHz) text += ", cutoff " + kilohertz(*a.cutoffHz);
    if (a.loudnessLufs) text += ", " + oneDecimal(*a.loudnessLufs) + " LUFS";
    if (a.truePeakDbtp) text += ", peak " + oneDecimal(*a.truePeakDbtp) + " dBTP";
    if (a.dr) text += ", DR " + std::to_string(*a.dr);
    return text;
}

template <class Number>
void numberOrNull(JsonObjectWriter* object, std::string_view key, const std::optional<Number>& value)
{
    if (value)
        object->number(key, *value);
    else
        object->null(key);
}

std::optional<double> tenthsOf(const std::optional<double>& value)
{
    return value ? std::optional<double>(tenths(*value)) : std::nullopt;
}

}  // namespace

void AnalysisProgress::update(double* last, double fraction) noexcept
{
    const auto now = static_cast<int64_t>(std::llround(fraction * kUnit));
    const auto before = static_cast<int64_t>(std::llround(*last * kUnit));
    millionths_.fetch_add(now - before, std::memory_order_relaxed);
    *last = fraction;
}

double AnalysisProgress::filesUnderWay() const noexcept
{
    return static_cast<double>(millionths_.load(std::memory_order_relaxed)) / kUnit;
}

void analyseReportedFile(const AnalysisRequest& request, const std::string& pathToOpen, FileReport* report)
{
    // A file that is no regular audio file has nothing to decode; its JSON line says null.
    AnalysisReport& analysis = report->analysis.emplace();
    analysis.shown = request.report;
    if (report->problemOnly || report->fileType == amdFileTypeNone || !report->size) return;
    SoundAnalysisOptions options;
    options.spectrogram = !request.spectrogramPng.empty();
    double last = 0;
    if (request.progress != nullptr)
        options.progress = [&](const Spectrogram&, double fraction) { request.progress->update(&last, fraction); };
    SoundAnalysisResult result = analyseSoundThroughModule(pathToOpen, options);
    if (request.progress != nullptr) request.progress->done(&last);
    if (result.code != SoundAnalysisCode::ok) {
        analysis.error = "cannot decode: " + result.error;
        return;
    }
    analysis.decoded = true;
    analysis.values = result.analysis;
    if (request.spectrogramPng.empty()) return;
    const std::string name = NMBStringCopyUTF8Text(report->texts.fileName);
    const SpectrogramCaption caption{
        name + " - " + std::string(soundVerdictName(analysis.values.verdict)), subtitleOf(analysis.values)};
    const std::string problem = writePngFile(request.spectrogramPng, drawSpectrogram(result.spectrogram, caption));
    if (!problem.empty()) analysis.error = "cannot write " + request.spectrogramPng + ": " + problem;
}

void appendAnalysisText(const AnalysisReport& analysis, std::string* block)
{
    if (!analysis.decoded) return;
    const SoundAnalysis& a = analysis.values;
    const auto line = [block](std::string_view label, const std::string& value) {
        block->append(label).append(": ").append(value).push_back('\n');
    };
    line("Verdict", std::string(soundVerdictName(a.verdict)));
    if (a.cutoffHz) line("Cutoff", kilohertz(*a.cutoffHz));
    if (a.effectiveBits) line("Effective bits", std::to_string(*a.effectiveBits));
    if (a.truePeakDbtp) line("True peak", oneDecimal(*a.truePeakDbtp) + " dBTP");
    if (a.loudnessLufs) line("Loudness", oneDecimal(*a.loudnessLufs) + " LUFS");
    if (a.loudnessRangeLu) line("Loudness range", oneDecimal(*a.loudnessRangeLu) + " LU");
    if (a.dr) line("DR", std::to_string(*a.dr));
    line("Decoded", decodedText(a.decodedMs));
}

void addAnalysisJson(const AnalysisReport& analysis, JsonObjectWriter* object)
{
    if (!analysis.decoded) {
        object->null("analysis");
        return;
    }
    const SoundAnalysis& a = analysis.values;
    JsonObjectWriter inner;
    numberOrNull(&inner, "cutoff_hz", a.cutoffHz ? std::optional<long long>(std::llround(*a.cutoffHz)) : std::nullopt);
    inner.string("verdict", soundVerdictName(a.verdict));
    numberOrNull(&inner, "effective_bits", a.effectiveBits);
    numberOrNull(&inner, "true_peak_dbtp", tenthsOf(a.truePeakDbtp));
    numberOrNull(&inner, "loudness_lufs", tenthsOf(a.loudnessLufs));
    numberOrNull(&inner, "loudness_range_lu", tenthsOf(a.loudnessRangeLu));
    numberOrNull(&inner, "dr", a.dr);
    inner.number("decoded_ms", a.decodedMs);
    object->object("analysis", std::move(inner));
}

std::string SpectrogramNames::claim(const std::string& audioPath)
{
    const size_t slash = audioPath.find_last_of('/');
    std::string name = slash == std::string::npos ? audioPath : audioPath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") name = "spectrogram";
    std::string candidate = name;
    for (int number = 2; !given_.insert(candidate).second; ++number) candidate = name + "-" + std::to_string(number);
    return folder_ + "/" + candidate + ".png";
}

std::string prepareSpectrogramFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return std::string("cannot make the folder: ") + std::strerror(errno);
    struct stat status { };
    if (stat(folder.c_str(), &status) != 0) return std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::string("cannot write to it: ") + std::strerror(errno);
    return {};
}

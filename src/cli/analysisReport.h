#pragma once
// The sound analysis of a reported file: run on the worker that read the file, shown as
// "Label: value" lines and as the "analysis" object of a JSON line, and its spectrogram written
// as a PNG when asked.

#include "analysis/soundAnalysis.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class JsonObjectWriter;
struct FileReport;

struct AnalysisReport {
    bool shown = false;  // --analyze: the values go to the output
    bool decoded = false;
    std::string error;  // "cannot decode: …" or "cannot write …"; empty when all went well
    SoundAnalysis values;
};

// How far the files under analysis are, over every worker: what the progress line shows.
class AnalysisProgress {
public:
    // A worker's file is this far (0 to 1); the last call for a file is with done.
    void update(double* last, double fraction) noexcept;
    void done(double* last) noexcept { update(last, 0); }
    // The files under way, in parts of a file.
    double filesUnderWay() const noexcept;

private:
    static constexpr double kUnit = 1e6;
    std::atomic<int64_t> millionths_{0};
};

struct AnalysisRequest {
    bool report = false;         // --analyze: the values go to the output
    std::string spectrogramPng;  // where this file's picture goes; empty for none
    AnalysisProgress* progress = nullptr;
};

// Analyses the report's file and writes its picture as asked. A file that was not found to be
// a regular audio file is not decoded: its analysis is empty, with no reason of its own.
void analyseReportedFile(const AnalysisRequest& request, const std::string& pathToOpen, FileReport* report);

// The lines of a text block, each ending in a newline; nothing for values that are not there.
void appendAnalysisText(const AnalysisReport& analysis, std::string* block);
// The "analysis" member: an object, or null for a file that could not be decoded.
void addAnalysisJson(const AnalysisReport& analysis, JsonObjectWriter* object);

// The pictures' names in a --spectrogram-dir folder: the file's name and ".png", and "-2",
// "-3" … before ".png" for a name already given in this run.
class SpectrogramNames {
public:
    explicit SpectrogramNames(std::string folder) : folder_(std::move(folder)) { }
    std::string claim(const std::string& audioPath);

private:
    std::string folder_;
    std::set<std::string> given_;
};

// Makes the folder when it is not there; the reason when it cannot be written to, else "".
std::string prepareSpectrogramFolder(const std::string& folder);

#pragma once
// The options of tunewell-info.

#include <string>
#include <vector>

struct CliOptions {
    bool json = false;
    bool allTags = false;  // every tag item as stored, and each chapter and picture on a line
    bool recursive = false;
    unsigned jobs = 0;  // 0: one per processor
    bool progress = true;
    bool nullSeparated = false;   // "-" reads paths ending in NUL
    bool analyze = false;         // the sound analysis in every report
    std::string spectrogramFile;  // --spectrogram: the one file's picture
    std::string spectrogramDir;   // --spectrogram-dir: a picture for each file, in this folder
    std::vector<std::string> paths;
};

enum class ParseOutcome { run, exitSuccess, usageError };

// Parses argv; --help and --version print and answer exitSuccess, bad usage prints the reason
// to standard error and answers usageError.
ParseOutcome parseCliOptions(int argc, char** argv, CliOptions* options);

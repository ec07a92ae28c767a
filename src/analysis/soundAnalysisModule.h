#pragma once
// The sound analysis as a module that the window and the command line load the first time they
// analyse a file: FFmpeg and the hundred libraries it brings then cost their starts nothing.

#include "analysis/soundAnalysis.h"

#include <string>

// Whether the program was built with the analysis; the module may still be missing.
bool soundAnalysisBuiltIn() noexcept;

// Loads the module once, on whichever thread asks first, and analyses through it; without the
// module the answer is notBuilt with the reason.
SoundAnalysisResult analyseSoundThroughModule(const std::string& path, const SoundAnalysisOptions& options);

// The module's one entry, looked up by this name.
extern "C" void tunewellAnalyseSound(
    const std::string& path, const SoundAnalysisOptions& options, SoundAnalysisResult& result) noexcept;

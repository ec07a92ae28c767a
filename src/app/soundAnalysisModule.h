#pragma once
// The sound analysis as a module that the window loads the first time it looks at a file's sound:
// FFmpeg and the hundred libraries it brings then cost the window's start nothing.

#include "analysis/soundAnalysis.h"

#include <string>

// Whether the window was built with the analysis; the module may still be missing.
bool windowHasSoundAnalysis() noexcept;

// Loads the module once, on whichever thread asks first, and analyses through it; without the
// module the answer is notBuilt with the reason.
SoundAnalysisResult analyseSoundThroughModule(const std::string& path, const SoundAnalysisOptions& options);

// The module's one entry, looked up by this name.
extern "C" void tunewellAnalyseSound(
    const std::string& path, const SoundAnalysisOptions& options, SoundAnalysisResult& result) noexcept;

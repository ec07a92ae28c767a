#include "analysis/soundAnalysisModule.h"

#include <new>

extern "C" __attribute__((visibility("default"))) void tunewellAnalyseSound(
    const std::string& path, const SoundAnalysisOptions& options, SoundAnalysisResult& result) noexcept
{
    try {
        result = analyseFile(path, options);
    } catch (const std::bad_alloc&) {
        result = SoundAnalysisResult();
        result.code = SoundAnalysisCode::outOfMemory;
        result.error = "out of memory";
    }
}

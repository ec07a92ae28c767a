// The analysis of a build without FFmpeg: every call says so.
#include "analysis/soundAnalysis.h"

SoundAnalysisResult analyseFile(const std::string&, const SoundAnalysisOptions&)
{
    SoundAnalysisResult result;
    result.code = SoundAnalysisCode::notBuilt;
    result.error = "built without analysis";
    return result;
}

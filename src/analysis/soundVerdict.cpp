#include "analysis/soundAnalysis.h"

std::string_view soundVerdictName(SoundVerdict verdict) noexcept
{
    switch (verdict) {
    case SoundVerdict::lossless: return "lossless";
    case SoundVerdict::lossySource: return "lossy-source";
    case SoundVerdict::upsampled: return "upsampled";
    case SoundVerdict::padded: return "padded";
    case SoundVerdict::lossy: return "lossy";
    }
    return "lossless";
}

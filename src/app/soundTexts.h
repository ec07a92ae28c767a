#pragma once
// The window's words for what the analysis of the sound found: the lossless check and the
// loudness rows.

#include "analysis/soundAnalysis.h"

#include <QCoreApplication>
#include <QString>

class SoundTexts {
    Q_DECLARE_TR_FUNCTIONS(SoundTexts)

public:
    // "Looks genuine", "Probably made from a lossy file: nothing above 16.0 kHz", "Upsampled from
    // 44.1 kHz", "16-bit audio in a 24-bit file"; for a lossy file, where its spectrum ends.
    static QString losslessCheck(const SoundAnalysis& analysis);
    // "−9.8 LUFS, peak −0.1 dBTP, DR 7", each part there only when measured; "Silence" when none is.
    static QString loudness(const SoundAnalysis& analysis);
    // Why there is no analysis: "Cannot decode: no audio stream".
    static QString failure(SoundAnalysisCode code, const std::string& error);
};

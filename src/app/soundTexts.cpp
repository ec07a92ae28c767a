#include "app/soundTexts.h"

#include <QLocale>

namespace {

// One fraction digit, with a real minus sign.
QString oneDecimal(double value)
{
    QString text = QLocale().toString(value, 'f', 1);
    if (text.startsWith(QLatin1Char('-'))) text.replace(0, 1, QChar(0x2212));
    return text;
}

QString kiloHertz(double hz) { return oneDecimal(hz / 1000.0); }

}  // namespace

QString SoundTexts::losslessCheck(const SoundAnalysis& analysis)
{
    switch (analysis.verdict) {
    case SoundVerdict::lossless: return tr("Looks genuine");
    case SoundVerdict::lossySource:
        if (analysis.cutoffHz)
            return tr("Probably made from a lossy file: nothing above %1 kHz").arg(kiloHertz(*analysis.cutoffHz));
        return tr("Probably made from a lossy file");
    case SoundVerdict::upsampled:
        if (analysis.upsampledFromHz) return tr("Upsampled from %1 kHz").arg(kiloHertz(*analysis.upsampledFromHz));
        return tr("Upsampled from a lower rate");
    case SoundVerdict::padded:
        if (analysis.effectiveBits && analysis.storedBits)
            return tr("%1-bit audio in a %2-bit file").arg(*analysis.effectiveBits).arg(*analysis.storedBits);
        return tr("Fewer bits than the file stores");
    case SoundVerdict::lossy:
        if (analysis.cutoffHz) return tr("Lossy file: nothing above %1 kHz").arg(kiloHertz(*analysis.cutoffHz));
        return tr("Lossy file");
    }
    return QString();
}

QString SoundTexts::loudness(const SoundAnalysis& analysis)
{
    QStringList parts;
    if (analysis.loudnessLufs) parts << tr("%1 LUFS").arg(oneDecimal(*analysis.loudnessLufs));
    if (analysis.truePeakDbtp) parts << tr("peak %1 dBTP").arg(oneDecimal(*analysis.truePeakDbtp));
    if (analysis.dr) parts << tr("DR %1").arg(*analysis.dr);
    if (parts.isEmpty()) return tr("Silence");
    return parts.join(tr(", "));
}

QString SoundTexts::failure(SoundAnalysisCode code, const std::string& error)
{
    const QString reason = QString::fromStdString(error);
    switch (code) {
    case SoundAnalysisCode::ok:
    case SoundAnalysisCode::cancelled: return QString();
    // A window built with the analysis whose module is missing.
    case SoundAnalysisCode::notBuilt: return reason.isEmpty() ? QString() : tr("No analysis: %1").arg(reason);
    case SoundAnalysisCode::timedOut: return tr("Decoding took too long and was stopped");
    case SoundAnalysisCode::outOfMemory: return tr("Not enough memory to decode the file");
    case SoundAnalysisCode::cannotOpen:
    case SoundAnalysisCode::noAudio:
    case SoundAnalysisCode::nothingDecoded: break;
    }
    return reason.isEmpty() ? tr("Cannot decode the file") : tr("Cannot decode: %1").arg(reason);
}

#include "app/playPosition.h"

#include <chrono>
#include <cmath>

QString playTimeText(uint64_t ms)
{
    const uint64_t seconds = ms / 1000;
    const QString fraction = QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    const QString secondsText = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600) return QStringLiteral("%1:%2").arg(seconds / 60).arg(secondsText) + fraction;
    return QStringLiteral("%1:%2:%3")
               .arg(seconds / 3600)
               .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(secondsText) +
        fraction;
}

int64_t monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t positionNowMs(const HeardPosition& heard, int64_t nowMs)
{
    double position = double(heard.positionUs) / 1000.0;
    // A rate that is no number or absurd counts as normal speed.
    const double rate = std::isfinite(heard.rate) && heard.rate > 0 && heard.rate <= 100 ? heard.rate : 1.0;
    if (heard.playing && nowMs > heard.heardAtMs) position += double(nowMs - heard.heardAtMs) * rate;
    if (!(position > 0)) return 0;
    // Beyond any length a file can have: a broken player's answer.
    if (position > 1e15) return int64_t(1e15);
    return int64_t(position);
}

int syncedLineAt(const std::vector<recordSyncedLine>& lines, int64_t positionMs)
{
    int found = -1;
    uint64_t foundTime = 0;
    if (positionMs < 0) return -1;
    const auto position = uint64_t(positionMs);
    // One pass: the lines may be out of order, and a lookup a few times a second over at most
    // the record's cap of lines is cheap.
    for (size_t index = 0; index < lines.size(); ++index) {
        const uint64_t time = lines[index].timeMs;
        if (time <= position && (found < 0 || time >= foundTime)) {
            found = int(index);
            foundTime = time;
        }
    }
    return found;
}

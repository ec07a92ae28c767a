#pragma once
// Every setting of the window with its registered default, in one place.

#include <QString>

#include <QVariantMap>
#include <cstdint>

namespace settingKeys {
inline const QString syncKind = QStringLiteral("syncKindDefaultKey");
inline const QString finderSync = QStringLiteral("finderSync");
inline const QString player = QStringLiteral("player");
inline const QString twitterHost = QStringLiteral("twitterHost");
inline const QString makerHost = QStringLiteral("makerHost");
inline const QString donationHost = QStringLiteral("donationHost");
inline const QString donationButtonId = QStringLiteral("donationButtonId");
inline const QString applicationIdentifier = QStringLiteral("applicationIdentifier");
// "1" while the window shows the spectrum and the analysis rows.
inline const QString showSpectrum = QStringLiteral("showSpectrum");
// The desktop entry id that stands for an editor's creator code, e.g. "editors/54616772".
QString editorForCreator(uint32_t creatorCode);
}  // namespace settingKeys

// The creator codes of the three tag editors that the edit popup offers first.
enum : uint32_t { kMediaRageCreator = 0x4D6564A8, kTheTaggerCreator = 0x54616772, kID3XCreator = 0x69643378 };

enum : int { syncKindCopiedFiles = 5, syncKindPlayerSelection = 6, syncKindPlayerTrack = 7 };

QVariantMap registeredDefaults();

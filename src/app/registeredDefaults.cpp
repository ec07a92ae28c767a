#include "app/registeredDefaults.h"

#include "display/webSettings.h"
#include "foundation/applicationIdentifier.h"
#include "foundation/stringEngine.h"

namespace settingKeys {
QString editorForCreator(uint32_t creatorCode)
{
    return QStringLiteral("editors/") + QStringLiteral("%1").arg(creatorCode, 8, 16, QLatin1Char('0')).toUpper();
}
}  // namespace settingKeys

QVariantMap registeredDefaults()
{
    const WebSettings web;
    return {
        {settingKeys::syncKind, syncKindCopiedFiles},
        {settingKeys::finderSync, QStringLiteral("1")},
        {settingKeys::player, QString()},
        {settingKeys::twitterHost, QString::fromStdString(web.twitterHost)},
        {settingKeys::makerHost, QString::fromStdString(web.makerHost)},
        {settingKeys::donationHost, QString::fromStdString(web.donationHost)},
        {settingKeys::donationButtonId, QString::fromStdString(web.donationButtonId)},
        {settingKeys::applicationIdentifier,
            QString::fromUtf8(
                kTunewellApplicationIdentifier.data(), static_cast<qsizetype>(kTunewellApplicationIdentifier.size()))},
        {settingKeys::editorForCreator(kMediaRageCreator), QString()},
        {settingKeys::editorForCreator(kTheTaggerCreator), QString()},
        {settingKeys::editorForCreator(kID3XCreator), QString()},
    };
}

#include "app/helpPage.h"

#include "app/qtStrings.h"
#include "display/fileDisplay.h"
#include "metadata/formatTable.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString codeList(const QStringList& items)
{
    QStringList marked;
    for (const QString& item : items) marked << QStringLiteral("<code>%1</code>").arg(item.toHtmlEscaped());
    return marked.join(QStringLiteral(", "));
}

QStringList fileSuffixes()
{
    QStringList suffixes;
    for (const amdFormat& format : amdFormats())
        for (std::string_view suffix : format.suffixes) {
            const QString name = QLatin1Char('.') + QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
            if (!suffixes.contains(name)) suffixes << name;
        }
    return suffixes;
}

QStringList tagKinds()
{
    QStringList kinds;
    for (const amdFormat& format : amdFormats())
        for (const amdTagKind& kind : format.tagKinds) {
            const QString name = toQString(tagKindText(kind.code));
            if (!name.isEmpty() && !kinds.contains(name)) kinds << name;
        }
    return kinds;
}

}  // namespace

QString filledHelpPage(QString html, const NMBStringRef& onlineHelp)
{
    html.replace(QStringLiteral("<!-- file-types -->"), codeList(fileSuffixes()));
    html.replace(QStringLiteral("<!-- tag-kinds -->"), codeList(tagKinds()));
    const QString online = onlineHelp.isNull()
        ? QString()
        : QCoreApplication::translate("AppController", "<p>This help is also <a href=\"%1\">online</a>.</p>")
              .arg(toQString(onlineHelp).toHtmlEscaped());
    return html.replace(QStringLiteral("<!-- online-help -->"), online);
}

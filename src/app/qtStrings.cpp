#include "app/qtStrings.h"

#include <QUrl>

QString toQString(const NMBStringRef& string)
{
    const std::u16string_view units = string.view();
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

NMBStringRef fromQString(const QString& string)
{
    if (string.isNull()) return {};
    return NMBStringRef::fromUnits(
        std::u16string_view(reinterpret_cast<const char16_t*>(string.utf16()), static_cast<size_t>(string.size())));
}

NMBStringRef pathFromBytes(const QByteArray& bytes)
{
    return NMBStringFromFileSystemPath(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

NMBStringRef pathFromFileUrl(const QString& url, bool* tooLong)
{
    const auto refuseLength = [tooLong] {
        if (tooLong) *tooLong = true;
        return NMBStringRef();
    };
    // Parsed only when it can be a path: a URL may be megabytes.
    if (url.size() > kLongestFileUrl) {
        if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return refuseLength();
        return {};
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("file")) return {};
    const QString host = parsed.host();
    if (!host.isEmpty() && host != QLatin1String("localhost")) return {};
    // The encoded form keeps bytes that are not UTF-8 as escapes; decoding gives them back.
    const QByteArray bytes = QByteArray::fromPercentEncoding(parsed.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty() || bytes.front() != '/') return {};
    if (bytes.size() > kLongestPathBytes) return refuseLength();
    return pathFromBytes(bytes);
}

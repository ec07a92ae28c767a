#include "app/platform/pathTexts.h"

#include "app/qtStrings.h"

#include <QMimeData>
#include <QStringList>
#include <QStringView>

namespace {

constexpr qsizetype kMaxQuotedLength = 60;

// Calls line(view) for every line of text until it answers false; \r\n, \n and \r all end one.
template <class Line> void forEachLine(QStringView text, Line line)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        if (!line(text.mid(start, end - start))) return;
        if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n')) ++end;
        start = end + 1;
    }
}

// One URL per line; '#' starts a comment line (RFC 2483).
std::optional<PathList> pathsOfUrlLines(QStringView text)
{
    PathList paths;
    bool refused = false;
    forEachLine(text, [&](QStringView rawLine) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) return true;
        NMBStringRef path = pathFromFileUrl(line.toString());
        refused = path.isNull() || paths.size() >= static_cast<size_t>(kMaxListedPaths);
        if (!refused) paths.push_back(std::move(path));
        return !refused;
    });
    if (refused || paths.empty()) return std::nullopt;
    return paths;
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
        (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Players send file URLs escaped or not; a '%' that starts no escape means the name is as it
// stands.
bool isPercentEscaped(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('%')) continue;
        if (text.size() - i < 3 || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
    }
    return true;
}

NMBStringRef pathOfLooseFileUrl(const QString& url)
{
    const QStringView rest = QStringView(url).mid(5);  // after "file:"
    QStringView path = rest;
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
        if (slash < 0) return {};
        const QStringView host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
        path = rest.mid(slash);
    }
    if (!path.startsWith(QLatin1Char('/'))) return {};
    if (isPercentEscaped(path)) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(path.toUtf8());
        return bytes.startsWith('/') ? pathFromBytes(bytes) : NMBStringRef();
    }
    return fromQString(path.toString());
}

QString schemeOf(const QString& url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0) return {};
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = url[i];
        const bool letter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
            c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!letter && (i == 0 || !other)) return {};
    }
    return url.left(colon).toLower();
}

QString stringOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.front();
    }
    return value.toString();
}

}  // namespace

std::optional<PathList> pathsOfText(const QString& text)
{
    PathList paths;
    bool refused = false;
    forEachLine(text, [&](QStringView line) {
        if (line.isEmpty()) return true;
        // Text that starts like neither is refused before any URL is parsed: it may be megabytes.
        const QStringView trimmed = line.trimmed();
        NMBStringRef path = line.startsWith(QLatin1Char('/'))                 ? fromQString(line.toString())
            : trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? pathOfLooseFileUrl(trimmed.toString())
                                                                              : NMBStringRef();
        refused = path.isNull() || paths.size() >= static_cast<size_t>(kMaxListedPaths);
        if (!refused) paths.push_back(std::move(path));
        return !refused;
    });
    if (refused || paths.empty()) return std::nullopt;
    return paths;
}

// After the line that says "copy" or "cut", one URL per line.
std::optional<PathList> pathsOfCopiedFiles(QStringView text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0) return std::nullopt;
    return pathsOfUrlLines(text.mid(lineEnd + 1));
}

std::optional<PathList> copiedFilePaths(const QMimeData& data)
{
    static const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
    static const QString uriList = QStringLiteral("text/uri-list");
    // Nautilus puts its copied files in plain text behind this first line.
    static const QString nautilusText = QStringLiteral("x-special/nautilus-clipboard\n");
    if (data.hasFormat(gnomeCopiedFiles)) return pathsOfCopiedFiles(QString::fromUtf8(data.data(gnomeCopiedFiles)));
    if (data.hasFormat(uriList)) return pathsOfUrlLines(QString::fromUtf8(data.data(uriList)));
    if (!data.hasText()) return std::nullopt;
    const QString text = data.text();
    if (text.startsWith(nautilusText)) return pathsOfCopiedFiles(QStringView(text).mid(nautilusText.size()));
    return pathsOfText(text);
}

QString shortQuote(const QString& text)
{
    QString line;
    forEachLine(text, [&](QStringView first) {
        line = first.trimmed().toString();
        return false;
    });
    if (line.size() > kMaxQuotedLength) line = line.left(kMaxQuotedLength - 1) + QChar(0x2026);
    return line;
}

PlayerTrack playerTrackOfUrl(const QString& url)
{
    PlayerTrack track;
    if (url.isEmpty()) return track;
    if (url.startsWith(QLatin1Char('/'))) {
        track.kind = PlayerTrack::Kind::file;
        track.path = fromQString(url);
        return track;
    }
    const QString scheme = schemeOf(url);
    if (scheme == QLatin1String("file")) {
        track.path = pathOfLooseFileUrl(url);
        track.kind = track.path.isNull() ? PlayerTrack::Kind::otherUrl : PlayerTrack::Kind::file;
        return track;
    }
    static const QStringList streams = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
        QStringLiteral("rtmp"), QStringLiteral("mms"), QStringLiteral("mmsh"), QStringLiteral("ftp"),
        QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("icy"), QStringLiteral("hls")};
    track.kind = streams.contains(scheme) ? PlayerTrack::Kind::stream : PlayerTrack::Kind::otherUrl;
    return track;
}

PlayerTrack playerTrackOfMetadata(const QVariantMap& metadata)
{
    const QString url = stringOf(metadata.value(QStringLiteral("xesam:url")));
    PlayerTrack track = playerTrackOfUrl(url);
    // Some players keep one trackid for every track, some send none: the URL, title and length
    // tell the tracks apart too.
    track.identity = stringOf(metadata.value(QStringLiteral("mpris:trackid"))) + QLatin1Char('\n') + url +
        QLatin1Char('\n') + stringOf(metadata.value(QStringLiteral("xesam:title"))) + QLatin1Char('\n') +
        metadata.value(QStringLiteral("mpris:length")).toString();
    return track;
}

#include "app/platform/pathTexts.h"

#include "app/qtStrings.h"

#include <QCoreApplication>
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

// A refusal is kept with the first line that gives it.
void refuseWith(PathRefusal* why, PathRefusal refusal)
{
    if (why) *why = refusal;
}

QString schemeOf(QStringView url);

NMBStringRef pathOfUrl(QStringView url, PathRefusal* why)
{
    bool tooLong = false;
    NMBStringRef path = pathFromFileUrl(url.toString(), &tooLong);
    if (path.isNull())
        refuseWith(why,
            tooLong                                      ? PathRefusal::tooLong
                : schemeOf(url) == QLatin1String("file") ? PathRefusal::notPaths
                                                         : PathRefusal::otherUrl);
    return path;
}

// One URL per line; '#' starts a comment line (RFC 2483).
std::optional<PathList> pathsOfUrlLines(QStringView text, PathRefusal* why)
{
    PathList paths;
    bool refused = false;
    forEachLine(text, [&](QStringView rawLine) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) return true;
        // A long line is refused before it is copied to be parsed.
        NMBStringRef path;
        if (line.size() <= kLongestFileUrl)
            path = pathOfUrl(line, why);
        else
            refuseWith(why,
                line.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? PathRefusal::tooLong
                                                                             : PathRefusal::otherUrl);
        refused = path.isNull() || paths.size() >= static_cast<size_t>(kMaxListedPaths);
        if (!refused) paths.push_back(std::move(path));
        return !refused;
    });
    if (!refused && paths.empty()) refuseWith(why, PathRefusal::notPaths);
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

// A file: URL as players and people write it, escaped or not.
NMBStringRef pathOfLooseFileUrl(QStringView url, PathRefusal* why)
{
    if (url.size() > kLongestFileUrl) {
        refuseWith(why, PathRefusal::tooLong);
        return {};
    }
    const QStringView rest = url.mid(5);  // after "file:"
    QStringView path = rest;
    refuseWith(why, PathRefusal::notPaths);
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
        if (slash < 0) return {};
        const QStringView host = rest.mid(2, slash - 2);
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) return {};
        path = rest.mid(slash);
    }
    if (!path.startsWith(QLatin1Char('/'))) return {};
    const QByteArray bytes = isPercentEscaped(path) ? QByteArray::fromPercentEncoding(path.toUtf8()) : path.toUtf8();
    if (!bytes.startsWith('/')) return {};
    if (bytes.size() > kLongestPathBytes) {
        refuseWith(why, PathRefusal::tooLong);
        return {};
    }
    refuseWith(why, PathRefusal::none);
    return isPercentEscaped(path) ? pathFromBytes(bytes) : fromQString(path.toString());
}

// An absolute path as it stands.
NMBStringRef plainPath(QStringView line, PathRefusal* why)
{
    // Every unit is at least one byte: a longer line is refused without being converted.
    if (line.size() > kLongestPathBytes || line.toUtf8().size() > kLongestPathBytes) {
        refuseWith(why, PathRefusal::tooLong);
        return {};
    }
    return fromQString(line.toString());
}

QString schemeOf(QStringView url)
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
    return url.left(colon).toString().toLower();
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

std::optional<PathList> pathsOfText(const QString& text, PathRefusal* why)
{
    PathList paths;
    bool refused = false;
    forEachLine(text, [&](QStringView line) {
        if (line.isEmpty()) return true;
        // Text that starts like neither is refused before any URL is parsed: it may be megabytes.
        const QStringView trimmed = line.trimmed();
        NMBStringRef path;
        if (line.startsWith(QLatin1Char('/')))
            path = plainPath(line, why);
        else if (trimmed.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            path = pathOfLooseFileUrl(trimmed, why);
        else
            refuseWith(why, startsWithUrl(trimmed) ? PathRefusal::otherUrl : PathRefusal::notPaths);
        refused = path.isNull() || paths.size() >= static_cast<size_t>(kMaxListedPaths);
        if (paths.size() >= static_cast<size_t>(kMaxListedPaths)) refuseWith(why, PathRefusal::notPaths);
        if (!refused) paths.push_back(std::move(path));
        return !refused;
    });
    if (!refused && paths.empty()) refuseWith(why, PathRefusal::notPaths);
    if (refused || paths.empty()) return std::nullopt;
    refuseWith(why, PathRefusal::none);
    return paths;
}

// After the line that says "copy" or "cut", one URL per line.
std::optional<PathList> pathsOfCopiedFiles(QStringView text, PathRefusal* why)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0) {
        refuseWith(why, PathRefusal::notPaths);
        return std::nullopt;
    }
    return pathsOfUrlLines(text.mid(lineEnd + 1), why);
}

std::optional<PathList> copiedFilePaths(const QMimeData& data, PathRefusal* why)
{
    static const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
    static const QString uriList = QStringLiteral("text/uri-list");
    // Nautilus puts its copied files in plain text behind this first line.
    static const QString nautilusText = QStringLiteral("x-special/nautilus-clipboard\n");
    if (data.hasFormat(gnomeCopiedFiles))
        return pathsOfCopiedFiles(QString::fromUtf8(data.data(gnomeCopiedFiles)), why);
    if (data.hasFormat(uriList)) return pathsOfUrlLines(QString::fromUtf8(data.data(uriList)), why);
    if (!data.hasText()) {
        refuseWith(why, PathRefusal::notPaths);
        return std::nullopt;
    }
    const QString text = data.text();
    if (text.startsWith(nautilusText)) return pathsOfCopiedFiles(QStringView(text).mid(nautilusText.size()), why);
    return pathsOfText(text, why);
}

NMBStringRef pathOfOpenedUrl(const QString& url, PathRefusal* why)
{
    refuseWith(why, PathRefusal::none);
    return pathOfUrl(url, why);
}

bool startsWithUrl(QStringView text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 && !schemeOf(text.left(colon + 1)).isEmpty() &&
        text.mid(colon + 1).startsWith(QLatin1String("//"));
}

QString refusalText(PathRefusal why, const QString& given)
{
    if (why == PathRefusal::tooLong)
        return QCoreApplication::translate(
            "PathTexts", "Refused: a path longer than %1 bytes, the longest there can be")
            .arg(kLongestPathBytes);
    return QCoreApplication::translate("PathTexts", "Not a file: \"%1\"").arg(shortQuote(given));
}

QString quotedOfData(const QMimeData& data)
{
    static const QString uriList = QStringLiteral("text/uri-list");
    if (!data.hasFormat(uriList)) return data.text();
    const QString list = QString::fromUtf8(data.data(uriList));
    QString first;
    forEachLine(list, [&](QStringView line) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) return true;
        first = line.trimmed().left(kMaxQuotedLength + 1).toString();
        return false;
    });
    return first;
}

QString shortQuote(const QString& text)
{
    QString line;
    forEachLine(text, [&](QStringView first) {
        // Only what is shown is copied: the line may be megabytes.
        const QStringView trimmed = first.trimmed();
        line = trimmed.left(kMaxQuotedLength).toString();
        if (trimmed.size() > kMaxQuotedLength) line = line.left(kMaxQuotedLength - 1) + QChar(0x2026);
        return false;
    });
    return line;
}

PlayerTrack playerTrackOfUrl(const QString& url)
{
    PlayerTrack track;
    if (url.isEmpty()) return track;
    PathRefusal why = PathRefusal::none;
    if (url.startsWith(QLatin1Char('/'))) {
        track.path = plainPath(url, &why);
    } else if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        track.path = pathOfLooseFileUrl(url, &why);
    } else {
        const QString scheme = schemeOf(url);
        static const QStringList streams = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
            QStringLiteral("rtmp"), QStringLiteral("mms"), QStringLiteral("mmsh"), QStringLiteral("ftp"),
            QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("icy"), QStringLiteral("hls")};
        track.kind = streams.contains(scheme) ? PlayerTrack::Kind::stream : PlayerTrack::Kind::otherUrl;
        return track;
    }
    track.kind = !track.path.isNull() ? PlayerTrack::Kind::file
        : why == PathRefusal::tooLong ? PlayerTrack::Kind::tooLong
                                      : PlayerTrack::Kind::otherUrl;
    return track;
}

PlayerTrack playerTrackOfMetadata(const QVariantMap& metadata)
{
    const QString url = stringOf(metadata.value(QStringLiteral("xesam:url")));
    PlayerTrack track = playerTrackOfUrl(url);
    // Some players keep one trackid for every track, some send none: the URL, title and length
    // tell the tracks apart too.
    // A refused URL of megabytes is not copied into what is compared on every tick.
    const QString heldUrl =
        url.size() > kLongestFileUrl ? url.left(kLongestFileUrl) + QString::number(url.size()) : url;
    track.identity = stringOf(metadata.value(QStringLiteral("mpris:trackid"))) + QLatin1Char('\n') + heldUrl +
        QLatin1Char('\n') + stringOf(metadata.value(QStringLiteral("xesam:title"))) + QLatin1Char('\n') +
        metadata.value(QStringLiteral("mpris:length")).toString();
    return track;
}

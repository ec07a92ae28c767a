#include "app/platform/copiedFilesSource.h"

#include "app/qtStrings.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>

namespace {

// One URL per line; '#' starts a comment line (RFC 2483).
std::optional<PathList> pathsOfUrlLines(const QStringList& lines)
{
    PathList paths;
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        NMBStringRef path = pathFromFileUrl(line);
        if (path.isNull()) return std::nullopt;
        paths.push_back(std::move(path));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

QStringList linesOfText(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return text.split(lineBreak);
}

QStringList linesOf(const QByteArray& bytes) { return linesOfText(QString::fromUtf8(bytes)); }

std::optional<PathList> pathsOfPlainText(const QString& text)
{
    PathList paths;
    for (const QString& line : linesOfText(text)) {
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('/'))) {
            paths.push_back(fromQString(line));
            continue;
        }
        NMBStringRef path = pathFromFileUrl(line.trimmed());
        if (path.isNull()) return std::nullopt;
        paths.push_back(std::move(path));
    }
    if (paths.empty()) return std::nullopt;
    return paths;
}

}  // namespace

std::optional<PathList> copiedFilePaths(const QMimeData& data)
{
    static const QString gnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");
    static const QString uriList = QStringLiteral("text/uri-list");
    if (data.hasFormat(gnomeCopiedFiles)) {
        QStringList lines = linesOf(data.data(gnomeCopiedFiles));
        // The first line says "copy" or "cut".
        if (!lines.isEmpty()) lines.removeFirst();
        return pathsOfUrlLines(lines);
    }
    if (data.hasFormat(uriList)) return pathsOfUrlLines(linesOf(data.data(uriList)));
    if (data.hasText()) return pathsOfPlainText(data.text());
    return std::nullopt;
}

ClipboardCopiedFilesSource::ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard)
{
    connect(clipboard_, &QClipboard::dataChanged, this, &ClipboardCopiedFilesSource::readClipboard);
    readClipboard();
}

void ClipboardCopiedFilesSource::readClipboard()
{
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    paths_ = data ? copiedFilePaths(*data) : std::nullopt;
}

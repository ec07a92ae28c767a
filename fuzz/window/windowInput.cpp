/*
 * Feeds fuzzed bytes to the code that reads the clipboard, a player's metadata and dropped text,
 * and aborts when a result breaks a rule its callers rely on. The first byte picks the shape of
 * the input and the rest is its content, so one mutation can change either. No state is kept from
 * one input to the next.
 */
#include "windowInput.h"

#include "app/platform/pathTexts.h"
#include "app/qtStrings.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace {

// The order matters: bit n of the first byte stands for entry n, so 5 offers the first and third
// forms. Higher bits are ignored.
const QString kForms[] = {QStringLiteral("x-special/gnome-copied-files"), QStringLiteral("text/uri-list"),
    QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/plain")};
constexpr size_t kFormCount = sizeof kForms / sizeof kForms[0];

void clipboard(uint8_t forms, const QByteArray& bytes)
{
    QMimeData data;
    // Each bit puts the same bytes on the clipboard in one more form, as file managers offer several.
    for (size_t form = 0; form < kFormCount; ++form)
        if (forms & (1u << form)) data.setData(kForms[form], bytes);
    if (const std::optional<PathList> paths = copiedFilePaths(data)) {
        if (paths->empty()) std::abort();  // a list always names a file
        for (const NMBStringRef& path : *paths)
            if (path.isNull()) std::abort();
    }
    (void)shortQuote(data.text());
}

void player(uint8_t shape, const QByteArray& bytes)
{
    // Fields are split at zero bytes: URL, track id, title, length, second URL. A missing field
    // reads as empty and a length that is no number as 0.
    const QList<QByteArray> fields = bytes.split('\0');
    const auto field = [&](qsizetype index) { return QString::fromUtf8(fields.value(index)); };
    QVariantMap metadata{{QStringLiteral("mpris:trackid"), field(1)}, {QStringLiteral("xesam:title"), field(2)},
        {QStringLiteral("mpris:length"), field(3).toLongLong()}};
    // An odd shape sends the URL as a list of strings instead of one string.
    if (shape & 1)
        metadata.insert(QStringLiteral("xesam:url"), QStringList{field(0), field(4)});
    else
        metadata.insert(QStringLiteral("xesam:url"), field(0));
    const PlayerTrack track = playerTrackOfMetadata(metadata);
    // A track is a file exactly when it has a path; either one without the other aborts.
    if ((track.kind == PlayerTrack::Kind::file) == track.path.isNull()) std::abort();
}

void drop(uint8_t shape, const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    if (shape & 1) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& line : text.split(QLatin1Char('\n'))) urls.push_back(QUrl(line));
        data.setUrls(urls);
        (void)copiedFilePaths(data);
        for (const QUrl& url : urls) (void)pathFromFileUrl(url.toString(QUrl::FullyEncoded));
    } else if (const std::optional<PathList> paths = pathsOfText(text)) {
        if (paths->empty() || paths->front().isNull()) std::abort();
    }
}

}  // namespace

bool fuzzWindowInput(std::string_view kind, const uint8_t* data, size_t size)
{
    // An empty input counts as shape 0 with no content, so data is not read.
    const uint8_t first = size > 0 ? data[0] : 0;
    const QByteArray bytes =
        size > 1 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)) : QByteArray();
    if (kind == "clipboard")
        clipboard(first, bytes);
    else if (kind == "player")
        player(first, bytes);
    else if (kind == "drop")
        drop(first, bytes);
    else
        return false;
    return true;
}

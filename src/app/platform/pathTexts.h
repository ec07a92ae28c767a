#pragma once
// Paths from what the desktop hands the window: the clipboard's and a drop's forms, a text given
// as a path, and a media player's track. Plain functions over QtCore types, so that they run (and
// are fuzzed) without an application.

#include "foundation/stringEngine.h"

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <optional>
#include <vector>

class QMimeData;

using PathList = std::vector<NMBStringRef>;

// A list longer than this is not a selection anyone means to show; it is not parsed further.
inline constexpr qsizetype kMaxListedPaths = 100000;

// Why a text names no files: it is no path (words, a relative name, an image), a URL other than
// file:, or it holds a path longer than any path can be.
enum class PathRefusal { none, notPaths, otherUrl, tooLong };

// text/uri-list and x-special/gnome-copied-files with file URLs only, or plain text whose every
// line is an absolute path or a file URL. No list when anything else is there, and why.
std::optional<PathList> copiedFilePaths(const QMimeData& data, PathRefusal* why = nullptr);

// Plain text whose every line (blank lines aside) is an absolute path or a file: URL.
std::optional<PathList> pathsOfText(const QString& text, PathRefusal* why = nullptr);

// A URL handed over to be opened (D-Bus Open): a file: URL's path, else null and why.
NMBStringRef pathOfOpenedUrl(const QString& url, PathRefusal* why);

// Text that starts as a URL does ("https://"): never a path, not even a relative one.
bool startsWithUrl(QStringView text);

// What the status line says of a refused text: what it is, quoted short.
QString refusalText(PathRefusal why, const QString& given);

// What a refusal of the data quotes: the first URL of a list, else the text.
QString quotedOfData(const QMimeData& data);

// The first line of a text, cut to a length a status line can show.
QString shortQuote(const QString& text);

// What a player's xesam:url names.
struct PlayerTrack {
    enum class Kind { nothing, file, stream, otherUrl, tooLong };
    Kind kind = Kind::nothing;
    NMBStringRef path;  // for a file
    // Tells one track from the next even when the player keeps one mpris:trackid for all.
    QString identity;
};

// From MPRIS metadata with plain values (strings, string lists, numbers): escaped and unescaped
// file: URLs and plain absolute paths are files; http(s) and the like are streams; a path longer
// than any path can be is refused unread.
PlayerTrack playerTrackOfMetadata(const QVariantMap& metadata);
// The same for one xesam:url value.
PlayerTrack playerTrackOfUrl(const QString& url);

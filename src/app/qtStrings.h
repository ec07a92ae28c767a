#pragma once
// Between the core's strings and Qt's: both hold UTF-16 units, so nothing is lost either way.

#include "foundation/stringEngine.h"

#include <QByteArray>
#include <QString>

QString toQString(const NMBStringRef& string);
// A null QString gives the null reference.
NMBStringRef fromQString(const QString& string);
// Path bytes as the file system has them; names that are not UTF-8 keep their bytes.
NMBStringRef pathFromBytes(const QByteArray& bytes);
// No path that the system opens is longer (PATH_MAX, in bytes): a longer one is refused before
// it is shown or looked up.
inline constexpr qsizetype kLongestPathBytes = 4096;
// A file: URL whose path may still be that long: every byte escaped, and a host.
inline constexpr qsizetype kLongestFileUrl = 3 * kLongestPathBytes + 32;

// The path of a file: URL with its percent escapes undone to bytes; null for any other URL, and
// for a path longer than kLongestPathBytes, which sets tooLong.
NMBStringRef pathFromFileUrl(const QString& url, bool* tooLong = nullptr);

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
// The path of a file: URL with its percent escapes undone to bytes; null for any other URL.
NMBStringRef pathFromFileUrl(const QString& url);

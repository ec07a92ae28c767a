#include "app/platform/fileIcons.h"

#include "app/qtStrings.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

QIcon ThemeFileIcons::iconForFile(const NMBStringRef& path) const
{
    const QString name = toQString(path);
    const QFileInfo info(name);
    const bool isFolder = info.isDir();
    const QIcon styleIcon = QApplication::style()->standardIcon(isFolder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    if (isFolder) return QIcon::fromTheme(QStringLiteral("folder"), styleIcon);
    // By the name only: reading the content to guess a type is not worth a wait on a slow disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), styleIcon));
}

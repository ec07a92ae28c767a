#include "app/platform/fileIcons.h"

#include "app/qtStrings.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

QIcon ThemeFileIcons::iconForFile(const NMBStringRef& path, bool folder) const
{
    const QIcon styleIcon = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    if (folder) return QIcon::fromTheme(QStringLiteral("folder"), styleIcon);
    // By the name only, which asks nothing of the disk.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(toQString(path), QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), styleIcon));
}

#pragma once
// The icon the desktop shows for a file.

#include "foundation/stringEngine.h"

#include <QIcon>

class FileIcons {
public:
    virtual ~FileIcons() = default;
    // folder: what the worker found, so that no call here waits for a disk.
    virtual QIcon iconForFile(const NMBStringRef& path, bool folder) const = 0;
};

// The icon theme's icon for the file's MIME type, the generic one when the theme lacks it, and
// the style's file or folder icon when there is no theme at all.
class ThemeFileIcons : public FileIcons {
public:
    QIcon iconForFile(const NMBStringRef& path, bool folder) const override;
};

#pragma once
// What stands in for the file manager's selection: the files the user copied there. No Linux file
// manager lets another program read its selection, but every one puts copied files on the
// clipboard.

#include "foundation/stringEngine.h"

#include <QObject>

#include <optional>
#include <vector>

class QClipboard;
class QMimeData;

using PathList = std::vector<NMBStringRef>;

class CopiedFilesSource {
public:
    virtual ~CopiedFilesSource() = default;
    // The paths as last seen, or no list when the clipboard holds none.
    virtual std::optional<PathList> copiedPaths() const = 0;
};

// text/uri-list and x-special/gnome-copied-files with file URLs only, or plain text whose every
// line is an absolute path or a file URL. No list when anything else is there.
std::optional<PathList> copiedFilePaths(const QMimeData& data);

// Reads the clipboard when it changes, never on a tick: a tick must not wait for the clipboard's
// owner to answer.
class ClipboardCopiedFilesSource : public QObject, public CopiedFilesSource {
    Q_OBJECT

public:
    explicit ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent = nullptr);
    std::optional<PathList> copiedPaths() const override { return paths_; }

private:
    void readClipboard();

    QClipboard* clipboard_;
    std::optional<PathList> paths_;
};

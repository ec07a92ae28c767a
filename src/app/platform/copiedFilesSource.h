#pragma once
// What stands in for the file manager's selection: the files the user copied there. No Linux file
// manager lets another program read its selection, but every one puts copied files on the
// clipboard.

#include "app/platform/followedSource.h"

#include <QCoreApplication>
#include <QObject>

#include <optional>

class QClipboard;

class CopiedFilesSource : public FollowedSource {
    Q_DECLARE_TR_FUNCTIONS(CopiedFilesSource)

public:
    // The paths as last seen, or no list when the clipboard holds none.
    virtual std::optional<PathList> copiedPaths() const = 0;
    // How often the clipboard changed: a new copy of the same file is a new answer.
    virtual uint64_t copies() const = 0;
    // Why what was copied is refused, when it names what no file can be (a web address, a path
    // too long); empty for any other copy without files, as copied words, said nothing of.
    virtual QString refusal() const { return {}; }

    SourceAnswer currentAnswer() override;
    QString followingText() const override;
};

// Reads the clipboard when it changes, never on a tick: a tick must not wait for the clipboard's
// owner to answer. What the window itself copied is not followed.
class ClipboardCopiedFilesSource : public QObject, public CopiedFilesSource {
    Q_OBJECT

public:
    explicit ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent = nullptr);
    std::optional<PathList> copiedPaths() const override { return paths_; }
    uint64_t copies() const override { return copies_; }
    QString refusal() const override { return refusal_; }

private:
    void readClipboard();

    QClipboard* clipboard_;
    std::optional<PathList> paths_;
    QString refusal_;
    uint64_t copies_ = 0;
};

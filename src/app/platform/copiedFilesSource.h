#pragma once
// What stands in for the file manager's selection: the files the user copied there. No Linux file
// manager lets another program read its selection, but every one puts copied files on the
// clipboard.

#include "app/platform/followedSource.h"

#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <optional>

class DataControlClipboard;
class QClipboard;
class QMimeData;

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

protected:
    // Whether copies made while the window has no focus go unseen, still to be said.
    virtual bool seenOnlyWithFocus() const { return false; }
};

// Reads the clipboard when it changes, never on a tick: a tick must not wait for the clipboard's
// owner to answer. What the window itself copied is not followed. On Wayland, where Qt sees the
// clipboard only with focus, copies come through the data-control clipboard where the compositor
// offers it.
class ClipboardCopiedFilesSource : public QObject, public CopiedFilesSource {
    Q_OBJECT

public:
    explicit ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent = nullptr);
    ~ClipboardCopiedFilesSource() override;
    SourceAnswer currentAnswer() override;
    std::optional<PathList> copiedPaths() const override { return paths_; }
    uint64_t copies() const override { return copies_; }
    QString refusal() const override { return refusal_; }

protected:
    bool seenOnlyWithFocus() const override;

private:
    void clipboardChanged();
    void readClipboard();
    void takeCopy(const QMimeData& data);

    QClipboard* clipboard_;
    std::optional<PathList> paths_;
    QString refusal_;
    uint64_t copies_ = 0;
    // Once a copy was followed, the user knows how copies reach the window; said no more.
    bool followedACopy_ = false;
    std::unique_ptr<DataControlClipboard> dataControl_;
    bool dataControlAnswered_ = false;
};

#include "app/platform/copiedFilesSource.h"

#include "app/platform/displayServer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>

SourceAnswer CopiedFilesSource::currentAnswer()
{
    SourceAnswer answer;
    answer.paths = copiedPaths();
    answer.revision = copies();
    if (!answer.paths) answer.blankReason = refusal();
    if (answer.paths && answer.paths->size() > 1)
        answer.blankReason =
            tr("%n items copied: copy one file to show it", "", static_cast<int>(answer.paths->size()));
    return answer;
}

QString CopiedFilesSource::followingText() const
{
    QString text = tr("Following: clipboard");
    if (clipboardSeenOnlyWithFocus())
        text += tr(" (on Wayland, copied files are seen only while this window has focus)");
    return text;
}

ClipboardCopiedFilesSource::ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard)
{
    connect(clipboard_, &QClipboard::dataChanged, this, &ClipboardCopiedFilesSource::readClipboard);
    readClipboard();
}

void ClipboardCopiedFilesSource::readClipboard()
{
    // A value copied from the window is the window's own text, not a file to follow.
    if (clipboard_->ownsClipboard()) return;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    PathRefusal why = PathRefusal::notPaths;
    paths_ = data ? copiedFilePaths(*data, &why) : std::nullopt;
    refusal_.clear();
    if (why == PathRefusal::otherUrl || why == PathRefusal::tooLong) refusal_ = refusalText(why, quotedOfData(*data));
    ++copies_;
}

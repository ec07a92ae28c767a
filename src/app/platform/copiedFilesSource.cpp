#include "app/platform/copiedFilesSource.h"

#include "app/platform/dataControlClipboard.h"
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
    if (seenOnlyWithFocus()) text += tr(" (this desktop shows copied files only while this window has focus)");
    return text;
}

ClipboardCopiedFilesSource::ClipboardCopiedFilesSource(QClipboard* clipboard, QObject* parent)
    : QObject(parent), clipboard_(clipboard)
{
    if (clipboardSeenOnlyWithFocus()) {
        dataControl_ = std::make_unique<DataControlClipboard>([clipboard] { return clipboard->ownsClipboard(); });
        connect(dataControl_.get(), &DataControlClipboard::copied, this, [this](const QMimeData& data) {
            dataControlAnswered_ = true;
            takeCopy(data);
        });
    }
    connect(clipboard_, &QClipboard::dataChanged, this, &ClipboardCopiedFilesSource::clipboardChanged);
    readClipboard();
}

ClipboardCopiedFilesSource::~ClipboardCopiedFilesSource() = default;

SourceAnswer ClipboardCopiedFilesSource::currentAnswer()
{
    SourceAnswer answer = CopiedFilesSource::currentAnswer();
    // What the data-control clipboard first says is the clipboard as it was at start, not a new
    // copy to replace a file opened by hand.
    using State = DataControlClipboard::State;
    answer.settled = !dataControl_ || dataControl_->state() == State::unavailable ||
        (dataControl_->state() == State::following && dataControlAnswered_);
    return answer;
}

bool ClipboardCopiedFilesSource::seenOnlyWithFocus() const
{
    const bool dataControlMissing = !dataControl_ || dataControl_->state() == DataControlClipboard::State::unavailable;
    return clipboardSeenOnlyWithFocus() && dataControlMissing && !followedACopy_;
}

void ClipboardCopiedFilesSource::clipboardChanged()
{
    // The data-control clipboard sees every copy; Qt's signal only tells it that the window's own
    // copy is gone.
    if (dataControl_ && dataControl_->state() == DataControlClipboard::State::following)
        dataControl_->windowClipboardChanged();
    else
        readClipboard();
}

void ClipboardCopiedFilesSource::readClipboard()
{
    // A value copied from the window is the window's own text, not a file to follow.
    if (clipboard_->ownsClipboard()) return;
    const QMimeData* data = clipboard_->mimeData(QClipboard::Clipboard);
    if (data) {
        takeCopy(*data);
    } else {
        paths_ = std::nullopt;
        refusal_.clear();
        ++copies_;
    }
}

void ClipboardCopiedFilesSource::takeCopy(const QMimeData& data)
{
    PathRefusal why = PathRefusal::notPaths;
    paths_ = copiedFilePaths(data, &why);
    refusal_.clear();
    if (why == PathRefusal::otherUrl || why == PathRefusal::tooLong) refusal_ = refusalText(why, quotedOfData(data));
    // The copy found at start was made before the window could say anything.
    if (paths_ && copies_ > 0) followedACopy_ = true;
    ++copies_;
}

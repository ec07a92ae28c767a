#pragma once
// The line under the window that says what is followed, or why nothing is shown. It is read by
// screen readers: its text is its accessible name, and each change is announced as a status bar
// notification, which screen readers speak without the focus. A long text is elided in the
// middle and shown whole in the tooltip; it never widens the window.

#include "app/platform/fileAttributes.h"

#include <QLabel>
#include <QStatusBar>
#include <QString>

class StatusLine : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);
    void say(const QString& text);
    // A message of the bar (a refusal, a failed launch) is said in place of the line's own text
    // while it lasts, so that screen readers hear it too. The line is the bar's permanent widget:
    // the bar hides its other widgets while it shows a message.
    void sayMessagesOf(QStatusBar* bar);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The part of the text that fits, as painted.
    QString paintedText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showCurrent();

    QString said_;
    QString message_;
};

// What the window shows for a file: nothing to say when its data could be read.
struct ShownFileState {
    QString name;  // the last path component
    FileStamp stamp;
    bool accepted = false;
    bool read = false;
    int readAccessError = 0;  // asked only when the read failed
};
QString shownFileProblem(const ShownFileState& state);
// Said when the file shown is no longer where it was.
QString goneFileProblem(const QString& name);
// Said while a question about the file has stayed unanswered too long.
QString waitingForDiskText(const QString& name);
// Said while what is shown may not be the whole file.
QString stillBeingWrittenText(const QString& name);

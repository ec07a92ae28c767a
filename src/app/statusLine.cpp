#include "app/statusLine.h"

#include <cerrno>
#include <cstring>

namespace {
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    setAccessibleDescription(tr("Status"));
    setTextFormat(Qt::PlainText);
}

void StatusLine::say(const QString& text)
{
    // Without an accessible name of its own, a label's name is its text, and setText announces
    // the change to screen readers.
    if (text != this->text()) setText(text);
}

QString shownFileProblem(const ShownFileState& state)
{
    if (state.stamp.error == ENOENT || state.stamp.error == ENOTDIR)
        return StatusLine::tr("No such file: %1").arg(state.name);
    if (state.stamp.error != 0)
        return StatusLine::tr("Cannot read %1: %2").arg(state.name, systemReason(state.stamp.error));
    if (!state.stamp.regular) return StatusLine::tr("%1 is not a file").arg(state.name);
    if (!state.accepted) return StatusLine::tr("Tunewell does not read this type of file: %1").arg(state.name);
    if (state.read) return {};
    if (state.readAccessError != 0)
        return StatusLine::tr("Cannot read %1: %2").arg(state.name, systemReason(state.readAccessError));
    return StatusLine::tr("Cannot read %1: its data is damaged or not of the type its name says").arg(state.name);
}

QString goneFileProblem(const QString& name) { return StatusLine::tr("%1 was moved or deleted").arg(name); }

QString waitingForDiskText(const QString& name) { return StatusLine::tr("Waiting for %1's disk…").arg(name); }

QString stillBeingWrittenText(const QString& name)
{
    return StatusLine::tr("%1 is incomplete or still being written").arg(name);
}

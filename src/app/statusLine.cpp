#include "app/statusLine.h"

#include "app/plainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cerrno>
#include <cstring>

namespace {
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A notification inside the status bar: what Orca speaks when it is shown, wherever the focus is.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Notification) { }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* statusLineAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String("StatusLine") || !object || !object->isWidgetType()) return nullptr;
    return new StatusLineAccessible(static_cast<QWidget*>(object));
}

// Before any line exists: a widget's interface is made, and kept, as soon as it has a parent.
const bool kFactoryInstalled = [] {
    QAccessible::installFactory(statusLineAccessible);
    return true;
}();

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    setAccessibleDescription(tr("Status"));
    setTextFormat(Qt::PlainText);
    Q_ASSERT(kFactoryInstalled);
}

void StatusLine::say(const QString& text)
{
    said_ = shownText(text);
    showCurrent();
}

void StatusLine::sayMessagesOf(QStatusBar* bar)
{
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& message) {
        message_ = shownText(message);
        showCurrent();
    });
}

void StatusLine::showCurrent()
{
    const QString shown = message_.isEmpty() ? said_ : message_;
    if (shown == text()) return;
    // setText tells screen readers of the new name; being shown anew is what they speak.
    setText(shown);
    if (isVisible()) {
        QAccessibleEvent shownAgain(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shownAgain);
    }
}

QSize StatusLine::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height());
}

QSize StatusLine::sizeHint() const { return QSize(fontMetrics().averageCharWidth() * 30, QLabel::sizeHint().height()); }

QString StatusLine::paintedText() const
{
    QString oneLine = text();
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return fontMetrics().elidedText(oneLine, Qt::ElideMiddle, qMax(0, contentsRect().width()));
}

bool StatusLine::event(QEvent* event)
{
    if (showPlainToolTip(event, this, paintedText() == text() ? QString() : text())) return true;
    return QLabel::event(event);
}

void StatusLine::paintEvent(QPaintEvent*)
{
    // QLabel would paint the whole text and ask for its width; the line paints what fits.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(
        &painter, contentsRect(), int(alignment()), option.palette, isEnabled(), paintedText(), foregroundRole());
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

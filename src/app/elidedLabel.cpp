#include "app/elidedLabel.h"

#include "app/plainText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A click or double-click gives the focus, so that Ctrl+C reaches the value clicked.
    setFocusPolicy(Qt::StrongFocus);
    // The layout decides the width; the text never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    updateElision();
}

void ElidedLabel::setPermanentToolTip(const QString& toolTip)
{
    permanentToolTip_ = toolTip;
    // The tooltip is not the widget's own, so that screen readers do not take it for the
    // description; the permanent one says more than the value and is the description.
    setAccessibleDescription(shownText(toolTip));
    updateElision();
}

QString ElidedLabel::toolTipText() const
{
    if (!permanentToolTip_.isEmpty()) return permanentToolTip_;
    return text() == fullText_ ? QString() : fullText_;
}

bool ElidedLabel::event(QEvent* event)
{
    if (showPlainToolTip(event, this, toolTipText())) return true;
    return QLabel::event(event);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 30, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateElision();
}

void ElidedLabel::updateElision()
{
    // One line per field: line breaks of a comment would push the rows below out of place. A
    // text of megabytes is cut before it is measured, which would take seconds.
    QString oneLine = shownText(fullText_);
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    setText(fontMetrics().elidedText(oneLine, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}

QString ElidedLabel::textToCopy() const
{
    // A selection inside an elided text would hold the ellipsis, not the value.
    const bool shownWhole = text().size() == fullText_.size();
    if (shownWhole && hasSelectedText()) return selectedText();
    return fullText_;
}

void ElidedLabel::copyToClipboard() const
{
    const QString copied = textToCopy();
    if (!copied.isEmpty()) QGuiApplication::clipboard()->setText(copied, QClipboard::Clipboard);
}

void ElidedLabel::clearSelection()
{
    if (hasSelectedText()) setSelection(0, 0);
}

QMenu* ElidedLabel::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName() + QStringLiteral("Menu"));
    QAction* copy = menu->addAction(QIcon::fromTheme(QStringLiteral("edit-copy")), tr("&Copy"));
    copy->setObjectName(QStringLiteral("copyValueAction"));
    copy->setEnabled(!fullText_.isEmpty());
    connect(copy, &QAction::triggered, this, &ElidedLabel::copyToClipboard);
    return menu;
}

void ElidedLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ElidedLabel::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void ElidedLabel::mousePressEvent(QMouseEvent* event)
{
    emit selectionStarted();
    QLabel::mousePressEvent(event);
}

void ElidedLabel::focusInEvent(QFocusEvent* event)
{
    emit selectionStarted();
    QLabel::focusInEvent(event);
}

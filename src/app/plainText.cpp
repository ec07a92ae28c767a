#include "app/plainText.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace {

// Moves a cut off the second half of a surrogate pair.
qsizetype cutBefore(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() ? at - 1 : at;
}

}  // namespace

QString shownText(const QString& text)
{
    if (text.size() <= kShownTextLimit) return text;
    const qsizetype half = (kShownTextLimit - 1) / 2;
    const qsizetype headEnd = cutBefore(text, half);
    const qsizetype tailStart = cutBefore(text, text.size() - half);
    return text.left(headEnd) + QChar(0x2026) + text.mid(tailStart);
}

QString asRichText(const QString& plain)
{
    // "<qt>" makes Qt take it as rich text even when the escaped text looks like none.
    return QStringLiteral("<qt><p style=\"white-space:pre-wrap\">") + shownText(plain).toHtmlEscaped() +
        QStringLiteral("</p></qt>");
}

QString plainWindowTitle(const QString& text)
{
    QString title = shownText(text);
    // One line: a window manager shows no more of a title, and some draw the breaks as boxes.
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

QString withoutMnemonics(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool showPlainToolTip(QEvent* event, QWidget* widget, const QString& plain)
{
    if (event->type() != QEvent::ToolTip) return false;
    if (plain.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), asRichText(plain), widget, widget->rect());
    }
    return true;
}

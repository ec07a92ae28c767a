#pragma once
// Text from files, paths, players and the clipboard, shown where Qt would otherwise guess that it
// is markup (tooltips, captions, window titles), and kept short enough to lay out at once.

#include <QString>

class QEvent;
class QWidget;

// The most that any one control shows; the record keeps the whole text for Copy.
inline constexpr qsizetype kShownTextLimit = 64 * 1024;

// The text itself up to the limit, else its beginning and end around an ellipsis, never cutting
// a surrogate pair.
QString shownText(const QString& text);

// The text as rich text that shows exactly its characters: escaped, and marked as rich text so
// that Qt never guesses. Spaces and line breaks stay.
QString asRichText(const QString& plain);

// A window title that shows the text as it is: Qt takes "[*]" as the modified mark.
QString plainWindowTitle(const QString& text);

// A text inside a caption or menu item whose '&' are the text's own, not mnemonics.
QString withoutMnemonics(const QString& text);

// For a widget's event(): shows the plain text as the tooltip on a tooltip event, or hides any
// tooltip when the text is empty. True when the event was a tooltip event.
bool showPlainToolTip(QEvent* event, QWidget* widget, const QString& plain);

#pragma once
// What the window shows of one file, filled through one table of rows: the value fields, each a
// field -> widget row, and the parts beyond them (the name's tooltip, the window titles, the
// lyrics and the cover), so that showing, copying and naming a value for a screen reader all walk
// the same rows.

#include "display/fileDisplay.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

class ElidedLabel;
class ItemTableWindow;
class QLabel;
class QWidget;

namespace Ui {
class MainWindow;
class LyricsWindow;
}  // namespace Ui

struct BoundField {
    DisplayFieldId id = DisplayFieldId::name;
    ElidedLabel* value = nullptr;
    QLabel* caption = nullptr;
    // The row is shown only while the file has the field; else it is always there, empty or not.
    bool onlyWhenSet = false;
};

// The parts of the windows that show a file beyond its values.
enum class ShownPart : uint8_t {
    pathToolTip,     // an ElidedLabel: the whole path
    windowTitle,     // a window: "Tunewell - NAME"
    lyricsTitle,     // a window: "Lyrics — TITLE", or the name without a title
    lyrics,          // a QPlainTextEdit, shown only when there are lyrics and no synced ones
    syncedLyrics,    // a QTableWidget of the synced lines, shown only when there are some
    noLyrics,        // any widget, shown only when there are none of either kind
    lyricsButton,    // any widget, enabled only when there are lyrics of either kind
    cover,           // a QLabel: the cover, else the file's icon
    chapters,        // an ItemTableWindow: start and title of each chapter
    chaptersButton,  // any widget, shown only when there are chapters
    tags,            // an ItemTableWindow: key and value of every tag item
    tagsButton,      // any widget, shown only when there are tag items
};

struct BoundPart {
    ShownPart part = ShownPart::windowTitle;
    QWidget* widget = nullptr;
};

// One file as the window shows it. Default: nothing shown yet.
struct ShownFile {
    FileDisplayTexts texts;
    QString path;
    QImage cover;                          // null when there is none that decodes
    QIcon icon;                            // the file's icon, for no cover; null for the generic one
    const recordExtras* extras = nullptr;  // null: none of the extra fields
};

class ViewBinding {
    Q_DECLARE_TR_FUNCTIONS(ViewBinding)

public:
    static constexpr int kCoverSide = 200;

    // Selecting in one field clears the selection of the others.
    ViewBinding(std::vector<BoundField> fields, std::vector<BoundPart> parts);
    ViewBinding(const ViewBinding&) = delete;
    ViewBinding& operator=(const ViewBinding&) = delete;

    // Every row gets its part of the file. A value field gets its text, "" for a missing one,
    // and an accessible name that a screen reader says after the caption that labels it:
    // "Café Noir", or "none"; the rating's stars are named in words, "4 of 5". A row shown only
    // when set is hidden, caption and all, for a file without the field. Every text is shown as
    // plain text and capped.
    void show(const ShownFile& file) const;
    // "Label: value" lines, one per field, empty values included, except those of rows that are
    // hidden for want of the field.
    QString allFieldsText() const;
    const std::vector<BoundField>& fields() const { return fields_; }
    const std::vector<BoundPart>& parts() const { return parts_; }

private:
    void showPart(const BoundPart& part, const ShownFile& file) const;

    std::vector<BoundField> fields_;
    std::vector<BoundPart> parts_;
};

// Shows a value in its row, named for a screen reader as every value is (spoken, when given, in
// place of the text: the words for a rating's stars); a row without a text is hidden, caption
// and all.
void showValueRow(ElidedLabel* value, QLabel* caption, const QString& text, const QString& spoken = QString());

// The picture in the cover's place, scaled to fit; the icon (the generic one when null) where
// there is no picture.
void showCoverPicture(QLabel* label, const QImage& picture, const QIcon& icon);

// The caption's text without its mnemonic and colon: "Title".
QString captionName(const QLabel& caption);
// "Title: Café Noir" and the end of the line, as Copy All gives a field.
QString fieldLine(const QLabel& caption, const QString& value);

// The rows of the main window, top to bottom, and of its lyrics, chapters and tags windows.
std::unique_ptr<ViewBinding> mainWindowBinding(
    const Ui::MainWindow& ui, const Ui::LyricsWindow& lyrics, ItemTableWindow* chapters, ItemTableWindow* tags);

// The rows of the chapters and tags windows, whole texts.
std::vector<QStringList> chapterRows(const std::vector<recordChapter>& chapters);
std::vector<QStringList> tagRows(const std::vector<recordTagItem>& tags);

#include "app/viewBinding.h"

#include "app/controls.h"
#include "app/elidedLabel.h"
#include "app/itemTableWindow.h"
#include "app/plainText.h"
#include "app/playPosition.h"
#include "app/qtStrings.h"
#include "app/syncedLyricsView.h"
#include "ui_lyricsWindow.h"
#include "ui_mainWindow.h"

#include <QFormLayout>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableWidget>

ViewBinding::ViewBinding(std::vector<BoundField> fields, std::vector<BoundPart> parts)
    : fields_(std::move(fields)), parts_(std::move(parts))
{
    for (const BoundField& field : fields_) {
        QObject::connect(field.value, &ElidedLabel::selectionStarted, field.value, [this, started = field.value] {
            for (const BoundField& other : fields_)
                if (other.value != started) other.value->clearSelection();
        });
    }
}

namespace {

// The row of a form without a gap where it was; caption and value alike elsewhere.
void setRowShown(ElidedLabel* value, QLabel* caption, bool shown)
{
    if (QWidget* parent = value->parentWidget())
        for (QFormLayout* form : parent->findChildren<QFormLayout*>())
            if (form->indexOf(value) >= 0) {
                form->setRowVisible(value, shown);
                return;
            }
    value->setVisible(shown);
    caption->setVisible(shown);
}

// The caption labels the value for screen readers, which say it before the name: a name that
// repeated it would be heard twice.
void nameValue(ElidedLabel* value, const QString& spoken)
{
    const QString name = spoken.isEmpty() ? ViewBinding::tr("none") : spoken;
    // Each change is an event that screen readers look at.
    if (value->accessibleName() != name) value->setAccessibleName(name);
}

}  // namespace

void showCoverPicture(QLabel* label, const QImage& picture, const QIcon& icon)
{
    constexpr int kSide = ViewBinding::kCoverSide;
    if (picture.isNull()) {
        const QIcon shown = icon.isNull() ? QIcon::fromTheme(QStringLiteral("audio-x-generic")) : icon;
        label->setPixmap(shown.pixmap(QSize(kSide / 2, kSide / 2)));
        label->setProperty("showsCover", false);
        return;
    }
    const qreal scale = label->devicePixelRatioF();
    const QSize side(qRound(kSide * scale), qRound(kSide * scale));
    QPixmap pixmap = QPixmap::fromImage(picture.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(scale);
    label->setPixmap(pixmap);
    label->setProperty("showsCover", true);
    label->setProperty("coverSize", picture.size());
}

void showValueRow(ElidedLabel* value, QLabel* caption, const QString& text, const QString& spoken)
{
    value->setFullText(text);
    const QString shown = shownText(text);
    setRowShown(value, caption, !shown.isEmpty());
    nameValue(value, spoken.isEmpty() ? shown : spoken);
}

QString captionName(const QLabel& caption)
{
    QString name = caption.text();
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

void ViewBinding::show(const ShownFile& file) const
{
    for (const BoundField& field : fields_) {
        const QString spoken = field.id == DisplayFieldId::rating ? toQString(file.texts.ratingSpoken) : QString();
        if (field.onlyWhenSet) {
            showValueRow(field.value, field.caption, toQString(displayFieldText(file.texts, field.id)), spoken);
            continue;
        }
        controls::setText(field.value, displayFieldText(file.texts, field.id));
        nameValue(field.value, shownText(field.value->fullText()));
    }
    for (const BoundPart& part : parts_) showPart(part, file);
}

void ViewBinding::showPart(const BoundPart& part, const ShownFile& file) const
{
    const FileDisplayTexts& texts = file.texts;
    static const recordExtras kNoExtras;
    const recordExtras& extras = file.extras ? *file.extras : kNoExtras;
    const bool synced = !extras.syncedLyrics.empty();
    switch (part.part) {
    case ShownPart::pathToolTip: static_cast<ElidedLabel*>(part.widget)->setPermanentToolTip(file.path); break;
    case ShownPart::windowTitle:
        // Nothing shown yet: the window keeps its own title.
        if (!texts.windowTitle.isNull()) part.widget->setWindowTitle(plainWindowTitle(toQString(texts.windowTitle)));
        break;
    case ShownPart::lyricsTitle: {
        if (texts.fileName.isNull()) break;
        const QString song = toQString(texts.songTitle);
        part.widget->setWindowTitle(
            plainWindowTitle(tr("Lyrics — %1").arg(song.isEmpty() ? toQString(texts.fileName) : song)));
        break;
    }
    case ShownPart::lyrics: {
        auto* lyrics = static_cast<QPlainTextEdit*>(part.widget);
        const bool shown = texts.lyricsEnabled && !synced;
        // One blank keeps the line's height while there are none.
        lyrics->setPlainText(texts.lyricsEnabled ? shownText(toQString(texts.lyricsText)) : QStringLiteral(" "));
        lyrics->setVisible(shown);
        break;
    }
    case ShownPart::syncedLyrics: {
        auto* table = static_cast<QTableWidget*>(part.widget);
        fillSyncedLyrics(table, synced ? extras.syncedLyrics : std::vector<recordSyncedLine>());
        table->setVisible(synced);
        break;
    }
    case ShownPart::noLyrics: part.widget->setVisible(!texts.lyricsEnabled && !synced); break;
    case ShownPart::lyricsButton: part.widget->setEnabled(texts.lyricsEnabled || synced); break;
    case ShownPart::chapters: static_cast<ItemTableWindow*>(part.widget)->setRows(chapterRows(extras.chapters)); break;
    case ShownPart::chaptersButton: part.widget->setVisible(!extras.chapters.empty()); break;
    case ShownPart::tags: static_cast<ItemTableWindow*>(part.widget)->setRows(tagRows(extras.tags)); break;
    case ShownPart::tagsButton: part.widget->setVisible(!extras.tags.empty()); break;
    case ShownPart::cover: showCoverPicture(static_cast<QLabel*>(part.widget), file.cover, file.icon); break;
    }
}

QString ViewBinding::allFieldsText() const
{
    QString lines;
    for (const BoundField& field : fields_)
        if (!field.onlyWhenSet || !field.value->fullText().isEmpty())
            lines += fieldLine(*field.caption, field.value->fullText());
    return lines;
}

QString fieldLine(const QLabel& caption, const QString& value)
{
    return ViewBinding::tr("%1: %2").arg(captionName(caption), value) + QLatin1Char('\n');
}

std::vector<QStringList> chapterRows(const std::vector<recordChapter>& chapters)
{
    std::vector<QStringList> rows;
    rows.reserve(chapters.size());
    for (const recordChapter& chapter : chapters)
        rows.push_back({playTimeText(chapter.startMs), toQString(chapter.title)});
    return rows;
}

std::vector<QStringList> tagRows(const std::vector<recordTagItem>& tags)
{
    std::vector<QStringList> rows;
    rows.reserve(tags.size());
    for (const recordTagItem& item : tags) rows.push_back({toQString(item.key), toQString(item.value)});
    return rows;
}

std::unique_ptr<ViewBinding> mainWindowBinding(
    const Ui::MainWindow& ui, const Ui::LyricsWindow& lyrics, ItemTableWindow* chapters, ItemTableWindow* tags)
{
    std::vector<BoundField> fields{
        {DisplayFieldId::name, ui.fileNameField, ui.fileNameLabel},
        {DisplayFieldId::size, ui.fileSizeField, ui.fileSizeLabel},
        {DisplayFieldId::duration, ui.durationField, ui.durationLabel},
        {DisplayFieldId::bitrate, ui.bitRateField, ui.bitRateLabel},
        {DisplayFieldId::codec, ui.codecField, ui.codecLabel, true},
        {DisplayFieldId::channels, ui.channelsField, ui.channelsLabel},
        {DisplayFieldId::tag, ui.tagField, ui.tagLabel},
        {DisplayFieldId::title, ui.titleField, ui.titleLabel},
        {DisplayFieldId::artist, ui.artistField, ui.artistLabel},
        {DisplayFieldId::album, ui.albumField, ui.albumLabel},
        {DisplayFieldId::albumArtist, ui.albumArtistField, ui.albumArtistLabel},
        {DisplayFieldId::year, ui.yearField, ui.yearLabel},
        {DisplayFieldId::track, ui.trackField, ui.trackLabel},
        {DisplayFieldId::disc, ui.discField, ui.discLabel},
        {DisplayFieldId::composer, ui.composerField, ui.composerLabel},
        {DisplayFieldId::genre, ui.genreField, ui.genreLabel},
        {DisplayFieldId::encoder, ui.encoderField, ui.encoderLabel},
        {DisplayFieldId::comment, ui.commentField, ui.commentLabel},
        {DisplayFieldId::replayGain, ui.replayGainField, ui.replayGainLabel, true},
        {DisplayFieldId::rating, ui.ratingField, ui.ratingLabel, true},
        {DisplayFieldId::playCount, ui.playCountField, ui.playCountLabel, true},
        {DisplayFieldId::bpm, ui.bpmField, ui.bpmLabel, true},
        {DisplayFieldId::label, ui.labelField, ui.labelLabel, true},
        {DisplayFieldId::isrc, ui.isrcField, ui.isrcLabel, true},
        {DisplayFieldId::cover, ui.coverArtDetailsField, ui.coverArtDetailsLabel},
    };
    std::vector<BoundPart> parts{
        {ShownPart::pathToolTip, ui.fileNameField},
        {ShownPart::windowTitle, ui.centralWidget->window()},
        {ShownPart::cover, ui.fileIconField},
        {ShownPart::lyricsButton, ui.lyricsButton},
        {ShownPart::lyricsTitle, lyrics.lyricsText->window()},
        {ShownPart::lyrics, lyrics.lyricsText},
        {ShownPart::syncedLyrics, lyrics.syncedLyricsTable},
        {ShownPart::noLyrics, lyrics.noLyricsLabel},
        {ShownPart::chapters, chapters},
        {ShownPart::chaptersButton, ui.chaptersButton},
        {ShownPart::tags, tags},
        {ShownPart::tagsButton, ui.allTagsButton},
    };
    return std::make_unique<ViewBinding>(std::move(fields), std::move(parts));
}

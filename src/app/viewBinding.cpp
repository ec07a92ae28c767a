#include "app/viewBinding.h"

#include "app/cocoaUtils.h"
#include "app/elidedLabel.h"
#include "ui_mainWindow.h"

ViewBinding::ViewBinding(std::vector<BoundField> fields) : fields_(std::move(fields))
{
    for (const BoundField& field : fields_) {
        QObject::connect(field.value, &ElidedLabel::selectionStarted, field.value, [this, started = field.value] {
            for (const BoundField& other : fields_)
                if (other.value != started) other.value->clearSelection();
        });
    }
}

QString captionName(const QLabel& caption)
{
    QString name = caption.text();
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name.trimmed();
}

void ViewBinding::show(const FileDisplayTexts& texts) const
{
    for (const BoundField& field : fields_) {
        cocoaUtils::setStringValue(field.value, texts.*field.text);
        const QString value = field.value->fullText();
        field.value->setAccessibleName(
            tr("%1: %2").arg(captionName(*field.caption), value.isEmpty() ? tr("none") : value));
    }
}

QString ViewBinding::allFieldsText() const
{
    QString lines;
    for (const BoundField& field : fields_)
        lines += tr("%1: %2").arg(captionName(*field.caption), field.value->fullText()) + QLatin1Char('\n');
    return lines;
}

std::unique_ptr<ViewBinding> mainWindowBinding(const Ui::MainWindow& ui)
{
    return std::make_unique<ViewBinding>(std::vector<BoundField>{
        {&FileDisplayTexts::fileName, ui.fileNameField, ui.fileNameLabel},
        {&FileDisplayTexts::fileSize, ui.fileSizeField, ui.fileSizeLabel},
        {&FileDisplayTexts::duration, ui.id3DurationField, ui.id3DurationLabel},
        {&FileDisplayTexts::bitrateEtc, ui.id3BitrateEtcField, ui.id3BitrateEtcLabel},
        {&FileDisplayTexts::channels, ui.id3ChannelsField, ui.id3ChannelsLabel},
        {&FileDisplayTexts::tagVersion, ui.id3TagVersionField, ui.id3TagVersionLabel},
        {&FileDisplayTexts::songTitle, ui.id3SongTitleField, ui.id3SongTitleLabel},
        {&FileDisplayTexts::artist, ui.id3ArtistField, ui.id3ArtistLabel},
        {&FileDisplayTexts::album, ui.id3AlbumField, ui.id3AlbumLabel},
        {&FileDisplayTexts::year, ui.id3YearField, ui.id3YearLabel},
        {&FileDisplayTexts::trackNumber, ui.id3TrackNumberField, ui.id3TrackNumberLabel},
        {&FileDisplayTexts::composer, ui.id3ComposerField, ui.id3ComposerLabel},
        {&FileDisplayTexts::genre, ui.id3GenreField, ui.id3GenreLabel},
        {&FileDisplayTexts::encoderApp, ui.id3EncoderAppField, ui.id3EncoderAppLabel},
        {&FileDisplayTexts::comment, ui.id3CommentField, ui.id3CommentLabel},
        {&FileDisplayTexts::coverArtDetails, ui.coverArtDetailsField, ui.coverArtDetailsLabel},
    });
}

#include "app/viewBinding.h"

#include "app/cocoaUtils.h"
#include "app/elidedLabel.h"
#include "app/plainText.h"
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
        cocoaUtils::setStringValue(field.value, displayFieldText(texts, field.id));
        // The caption labels the value for screen readers, which say it before the name: a name
        // that repeated it would be heard twice.
        const QString value = shownText(field.value->fullText());
        const QString name = value.isEmpty() ? tr("none") : value;
        // Each change is an event that screen readers look at.
        if (field.value->accessibleName() != name) field.value->setAccessibleName(name);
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
        {DisplayFieldId::name, ui.fileNameField, ui.fileNameLabel},
        {DisplayFieldId::size, ui.fileSizeField, ui.fileSizeLabel},
        {DisplayFieldId::duration, ui.id3DurationField, ui.id3DurationLabel},
        {DisplayFieldId::bitrate, ui.id3BitrateEtcField, ui.id3BitrateEtcLabel},
        {DisplayFieldId::channels, ui.id3ChannelsField, ui.id3ChannelsLabel},
        {DisplayFieldId::tag, ui.id3TagVersionField, ui.id3TagVersionLabel},
        {DisplayFieldId::title, ui.id3SongTitleField, ui.id3SongTitleLabel},
        {DisplayFieldId::artist, ui.id3ArtistField, ui.id3ArtistLabel},
        {DisplayFieldId::album, ui.id3AlbumField, ui.id3AlbumLabel},
        {DisplayFieldId::albumArtist, ui.id3AlbumArtistField, ui.id3AlbumArtistLabel},
        {DisplayFieldId::year, ui.id3YearField, ui.id3YearLabel},
        {DisplayFieldId::track, ui.id3TrackNumberField, ui.id3TrackNumberLabel},
        {DisplayFieldId::disc, ui.id3DiscField, ui.id3DiscLabel},
        {DisplayFieldId::composer, ui.id3ComposerField, ui.id3ComposerLabel},
        {DisplayFieldId::genre, ui.id3GenreField, ui.id3GenreLabel},
        {DisplayFieldId::encoder, ui.id3EncoderAppField, ui.id3EncoderAppLabel},
        {DisplayFieldId::comment, ui.id3CommentField, ui.id3CommentLabel},
        {DisplayFieldId::cover, ui.coverArtDetailsField, ui.coverArtDetailsLabel},
    });
}

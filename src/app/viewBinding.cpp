#include "app/viewBinding.h"

#include "app/controls.h"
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
        controls::setText(field.value, displayFieldText(texts, field.id));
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
        {DisplayFieldId::name, ui.fileNameField, ui.fileNameLabel},
        {DisplayFieldId::size, ui.fileSizeField, ui.fileSizeLabel},
        {DisplayFieldId::duration, ui.durationField, ui.durationLabel},
        {DisplayFieldId::bitrate, ui.bitRateField, ui.bitRateLabel},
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
        {DisplayFieldId::cover, ui.coverArtDetailsField, ui.coverArtDetailsLabel},
    });
}

#include "app/viewBinding.h"

#include "app/cocoaUtils.h"
#include "app/elidedLabel.h"
#include "ui_mainWindow.h"

void ViewBinding::show(const FileDisplayTexts& texts) const
{
    for (const BoundField& field : fields_) cocoaUtils::setStringValue(field.value, texts.*field.text);
}

ViewBinding mainWindowBinding(const Ui::MainWindow& ui)
{
    return ViewBinding({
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

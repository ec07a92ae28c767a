#include "metadata/audioRecord.h"

void amdReleaseAudioMetaData(audioRecord* record) noexcept
{
    if (record == nullptr) return;
    for (NMBStringRef* field : {&record->title, &record->artist, &record->album, &record->composer, &record->comment,
             &record->genreText, &record->lyrics, &record->encoder, &record->copyright, &record->albumArtist})
        NMBStringRelease(field);
    if (record->cover.bytes) DisposeHandle(record->cover.bytes);
}

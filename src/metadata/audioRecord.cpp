#include "metadata/audioRecord.h"

#include <iterator>

void amdReleaseAudioMetaData(audioRecord* record) noexcept
{
    if (record == nullptr) return;
    for (NMBStringRef* field : {&record->title, &record->artist, &record->album, &record->composer, &record->comment,
             &record->genreText, &record->lyrics, &record->encoder, &record->copyright, &record->albumArtist})
        NMBStringRelease(field);
    if (record->cover.bytes) DisposeHandle(record->cover.bytes);
    record->extras = recordExtras{};
}

const char* amdCodecName(uint8_t codec) noexcept
{
    static constexpr const char* kNames[] = {nullptr, "MP3", "MP2", "MP1", "AAC LC", "HE-AAC", "HE-AAC v2", "ALAC",
        "FLAC", "Vorbis", "Opus", "Speex", "WavPack", "Monkey's Audio", "Musepack", "TTA", "TAK", "DSD", "DST", "WMA",
        "PCM", "AC-3", "E-AC-3", "AAC", "A-law", "u-law", "IMA ADPCM", "MS ADPCM", "GSM 6.10"};
    return codec < std::size(kNames) ? kNames[codec] : nullptr;
}

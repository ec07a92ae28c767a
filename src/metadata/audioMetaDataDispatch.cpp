#include "metadata/aacTags.h"
#include "metadata/audioMetaData.h"
#include "metadata/miAIFF.h"
#include "metadata/miWAVE.h"
#include "metadata/mp3tags.h"

namespace {

constexpr int16_t kRead = 0;
constexpr int16_t kNotRead = -1;

int16_t resultOf(bool read) { return read ? kRead : kNotRead; }

}  // namespace

int16_t amdGetAudioMetaDataForFileOfType(
    const NMBStringRef& path, int16_t fileType, audioTags* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return kNotRead;
    switch (fileType) {
    case amdFileTypeMP3: return resultOf(mp3GetFileInfo(path, record, request));
    case amdFileTypeAAC:
    case amdFileTypeProtectedAAC: return resultOf(aacGetFileInfo(path, record, request));
    case amdFileTypeWAVE: return resultOf(waveGetFileInfo(path, record, request));
    case amdFileTypeAIFF: {
        miSoundSummary summary;
        if (!miGetAIFFInfo(path, &summary, record, request)) return kNotRead;
        miCopySoundSummaryToRecord(summary, record);
        return kRead;
    }
    default: return kNotRead;
    }
}

int16_t amdGetAudioMetaDataForFile(const NMBStringRef& path, audioTags* record, const amdReadRequest& request) noexcept
{
    return amdGetAudioMetaDataForFileOfType(path, amdAudioFileType(path), record, request);
}

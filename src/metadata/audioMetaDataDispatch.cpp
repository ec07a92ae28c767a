#include "metadata/audioMetaData.h"
#include "metadata/formatTable.h"

namespace {

constexpr int16_t kRead = 0;
constexpr int16_t kNotRead = -1;

}  // namespace

int16_t amdGetAudioMetaDataForFileOfType(
    const NMBStringRef& path, int16_t fileType, audioRecord* record, const amdReadRequest& request) noexcept
{
    const amdFormat* format = amdFormatOfType(fileType);
    if (record == nullptr || format == nullptr) return kNotRead;
    return format->read(path, record, request) ? kRead : kNotRead;
}

int16_t amdGetAudioMetaDataForFile(
    const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    return amdGetAudioMetaDataForFileOfType(path, amdAudioFileType(path), record, request);
}

#include "metadata/audioMetaData.h"
#include "metadata/formatTable.h"

namespace {

constexpr int16_t kRead = 0;
constexpr int16_t kNotRead = -1;

}  // namespace

int16_t amdGetAudioMetaDataForFileOfType(
    const NMBStringRef& path, int16_t* fileType, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr || fileType == nullptr) return kNotRead;
    const amdFormat* format = amdFormatOfType(*fileType);
    if (format == nullptr || !format->read(path, record, request)) return kNotRead;
    if (record->contentType != amdFileTypeNone) *fileType = record->contentType;
    return kRead;
}

int16_t amdGetAudioMetaDataForFile(
    const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    int16_t fileType = amdAudioFileType(path);
    return amdGetAudioMetaDataForFileOfType(path, &fileType, record, request);
}

int16_t amdReadAudioFileNamed(
    const NMBStringRef& path, int16_t* fileType, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr || fileType == nullptr) return kNotRead;
    const NMBStringRef name = utCopyLastPathComponent(path);
    *fileType = amdFileTypeByDecidingName(name);
    if (*fileType != amdFileTypeNone) return amdGetAudioMetaDataForFileOfType(path, fileType, record, request);
    *fileType = amdFileTypeForNameAndCodes(name, HFSCodes{});
    if (*fileType == amdFileTypeNone) return kNotRead;
    const FSIORefNum fork = feOpenExistingDataFile(path, 0);
    if (fork == 0) return kNotRead;
    *fileType = amdFileTypeForNameAndCodes(name, amdReadHFSCodesOfFile(fork));
    amdReadRequest opened = request;
    opened.openFile = fork;
    const int16_t result = amdGetAudioMetaDataForFileOfType(path, fileType, record, opened);
    feCloseFork(fork);
    return result;
}

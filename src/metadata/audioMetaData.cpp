#include "metadata/audioMetaData.h"
#include "foundation/byteOrder.h"
#include "metadata/formatTable.h"

#include "foundation/fileEngine.h"
#include "foundation/platformCalls.h"

#include <string>

namespace {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

}  // namespace

HFSCodes amdReadHFSCodes(const NMBStringRef& path) noexcept
{
    HFSCodes codes;
    try {
        std::string bytes;
        if (!NMBStringGetFileSystemPath(path, &bytes) || bytes.empty()) return codes;
        unsigned char finderInfo[32] = {};
        const ssize_t length =
            platformCalls().getxattr(bytes.c_str(), kFinderInfoAttribute, finderInfo, sizeof finderInfo);
        if (length >= 8) {
            codes.type = bigEndian32(finderInfo);
            codes.creator = bigEndian32(finderInfo + 4);
        }
    } catch (const std::bad_alloc&) {
    }
    return codes;
}

// The specified tests, each the table's test of its reader's rows.
bool mp3PossibleFile(const NMBStringRef& name, uint32_t type, uint32_t creator) noexcept
{
    return amdFileTypeOfReaderTest(amdFileTypeMP3, name, HFSCodes{type, creator}) != amdFileTypeNone;
}

bool aacPossibleFile(const NMBStringRef& name, uint32_t type, uint32_t creator, bool* isProtected) noexcept
{
    const int16_t found = amdFileTypeOfReaderTest(amdFileTypeAAC, name, HFSCodes{type, creator});
    if (found == amdFileTypeNone) return false;
    *isProtected = found == amdFileTypeProtectedAAC;
    return true;
}

bool aiffPossibleFile(const NMBStringRef& name, uint32_t type) noexcept
{
    return amdFileTypeOfReaderTest(amdFileTypeAIFF, name, HFSCodes{type, 0}) != amdFileTypeNone;
}

bool wavePossibleFile(const NMBStringRef& name, uint32_t type) noexcept
{
    return amdFileTypeOfReaderTest(amdFileTypeWAVE, name, HFSCodes{type, 0}) != amdFileTypeNone;
}

int16_t amdAudioFileType(const NMBStringRef& path) noexcept
{
    const NMBStringRef name = utCopyLastPathComponent(path);
    // The first test's names decide whatever the codes say (MPEG audio's, as it happens): most
    // files of a library need no attribute read.
    if (const int16_t byName = amdFileTypeByNameFirst(name); byName != amdFileTypeNone) return byName;
    return amdFileTypeForNameAndCodes(name, amdReadHFSCodes(path));
}

void amdReleaseAudioMetaData(audioRecord* record) noexcept
{
    if (record == nullptr) return;
    for (NMBStringRef* field : {&record->title, &record->artist, &record->album, &record->composer, &record->comment,
             &record->genreText, &record->lyrics, &record->encoder, &record->copyright, &record->albumArtist})
        NMBStringRelease(field);
    if (record->cover.bytes) DisposeHandle(record->cover.bytes);
}

void mp3DisposeTagsData(audioRecord* record) noexcept { amdReleaseAudioMetaData(record); }

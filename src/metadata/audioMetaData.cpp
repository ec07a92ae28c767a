#include "metadata/audioMetaData.h"
#include "foundation/byteOrder.h"
#include "metadata/formatTable.h"

#include "foundation/fileEngine.h"
#include "foundation/platformCalls.h"

#include <string>

namespace {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";

}  // namespace

namespace {

HFSCodes codesOf(const unsigned char* finderInfo, ssize_t length)
{
    HFSCodes codes;
    if (length >= 8) {
        codes.type = bigEndian32(finderInfo);
        codes.creator = bigEndian32(finderInfo + 4);
    }
    return codes;
}

}  // namespace

HFSCodes amdReadHFSCodes(const NMBStringRef& path) noexcept
{
    try {
        std::string bytes;
        if (!NMBStringGetFileSystemPath(path, &bytes) || bytes.empty()) return {};
        unsigned char finderInfo[32] = {};
        return codesOf(
            finderInfo, platformCalls().getxattr(bytes.c_str(), kFinderInfoAttribute, finderInfo, sizeof finderInfo));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

HFSCodes amdReadHFSCodesOfFile(FSIORefNum fork) noexcept
{
    unsigned char finderInfo[32] = {};
    return codesOf(finderInfo, feGetForkAttribute(fork, kFinderInfoAttribute, finderInfo, sizeof finderInfo));
}

int16_t amdAudioFileType(const NMBStringRef& path) noexcept
{
    const NMBStringRef name = utCopyLastPathComponent(path);
    // A name that decides needs no attribute read.
    if (const int16_t byName = amdFileTypeByDecidingName(name); byName != amdFileTypeNone) return byName;
    return amdFileTypeForNameAndCodes(name, amdReadHFSCodes(path));
}

#include "metadata/audioMetaData.h"
#include "foundation/byteOrder.h"

#include "foundation/fileEngine.h"
#include "foundation/platformCalls.h"

#include <string>

namespace {

constexpr const char* kFinderInfoAttribute = "user.com.apple.FinderInfo";
constexpr uint8_t kIgnoreCase = 0;

bool endsWith(const NMBStringRef& name, const char* suffix)
{
    return NMBStringEndsWithCString(name, suffix, kIgnoreCase);
}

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

bool mp3PossibleFile(const NMBStringRef& name, uint32_t type, uint32_t creator) noexcept
{
    if (type == fourCharCode("MPG3") || type == fourCharCode("MP3 ") || type == fourCharCode("MPEG")) return true;
    if (type == fourCharCode("MPG2") && creator == fourCharCode("SJAM")) return true;
    if (type == fourCharCode("PLAY") && creator == fourCharCode("mAmp")) return true;
    if (type == fourCharCode("Mp3 ") && (creator == fourCharCode("Audn") || creator == fourCharCode("TVOD")))
        return true;
    return endsWith(name, ".MP3") || endsWith(name, ".MP2");
}

bool aacPossibleFile(const NMBStringRef& name, uint32_t type, uint32_t creator, bool* isProtected) noexcept
{
    // The creator, not the type, marks protected files and audiobooks.
    const auto holds = [isProtected](bool flag) {
        *isProtected = flag;
        return true;
    };
    if (type == fourCharCode("M4A ")) return holds(false);
    if (creator == fourCharCode("M4P ")) return holds(true);
    if (creator == fourCharCode("M4B ")) return holds(true);
    if (endsWith(name, ".M4A") || endsWith(name, ".aac")) return holds(false);
    if (endsWith(name, ".M4B") || endsWith(name, ".M4P") || endsWith(name, ".M4R")) return holds(true);
    return false;
}

bool aiffPossibleFile(const NMBStringRef& name, uint32_t type) noexcept
{
    return type == fourCharCode("AIFF") || type == fourCharCode("AIFC") || endsWith(name, ".AIFF") ||
        endsWith(name, ".AIF") || endsWith(name, ".AIFC");
}

bool wavePossibleFile(const NMBStringRef& name, uint32_t type) noexcept
{
    return type == fourCharCode("WAVE") || endsWith(name, ".WAVE") || endsWith(name, ".WAV");
}

int16_t amdFileTypeForNameAndCodes(const NMBStringRef& name, HFSCodes codes) noexcept
{
    bool isProtected = false;
    if (mp3PossibleFile(name, codes.type, codes.creator)) return amdFileTypeMP3;
    if (aacPossibleFile(name, codes.type, codes.creator, &isProtected))
        return isProtected ? amdFileTypeProtectedAAC : amdFileTypeAAC;
    if (aiffPossibleFile(name, codes.type)) return amdFileTypeAIFF;
    if (wavePossibleFile(name, codes.type)) return amdFileTypeWAVE;
    return amdFileTypeNone;
}

int16_t amdAudioFileType(const NMBStringRef& path) noexcept
{
    const NMBStringRef name = utCopyLastPathComponent(path);
    // MPEG audio is tested first, and its name decides whatever the codes say: most files of a
    // library need no attribute read.
    if (mp3PossibleFile(name, 0, 0)) return amdFileTypeMP3;
    return amdFileTypeForNameAndCodes(name, amdReadHFSCodes(path));
}

void amdReleaseAudioMetaData(audioTags* record) noexcept
{
    if (record == nullptr) return;
    for (NMBStringRef* field : {&record->mp3SongTitleString, &record->mp3ArtistString, &record->mp3AlbumString,
             &record->mp3ComposerString, &record->mp3CommentString, &record->mp3Genre2String, &record->mp3LyricsString,
             &record->mp3EncoderAppString, &record->mp3CopyrightString, &record->mp3AlbumArtistString})
        NMBStringRelease(field);
    if (record->mp3CoverArt) DisposeHandle(record->mp3CoverArt);
}

void mp3DisposeTagsData(audioTags* record) noexcept { amdReleaseAudioMetaData(record); }

#include "cli/fileReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr const char* kMissing = "missing";
constexpr const char* kNotReadable = "not readable";
constexpr const char* kFolder = "is a folder (use -r to read the files in it)";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kNotAudio = "not a type Tunewell reads";
constexpr const char* kNoMetadata = "no metadata found";

}  // namespace

const char* fileTypeName(int16_t fileType) noexcept
{
    switch (fileType) {
    case amdFileTypeMP3: return "mp3";
    case amdFileTypeAAC: return "aac";
    case amdFileTypeProtectedAAC: return "protected-aac";
    case amdFileTypeWAVE: return "wave";
    case amdFileTypeAIFF: return "aiff";
    default: return "none";
    }
}

std::optional<FileReport> reportFile(const LibraryEntry& entry)
{
    FileReport report;
    report.path = entry.path;
    report.pathString = NMBStringFromFileSystemPath(entry.path);
    report.fileType = amdAudioFileType(report.pathString);
    if (entry.foundInFolder && report.fileType == amdFileTypeNone) return std::nullopt;

    struct stat status { };
    if (stat(entry.path.c_str(), &status) != 0) {
        report.error = errno == EACCES ? kNotReadable : kMissing;
    } else if (S_ISDIR(status.st_mode)) {
        report.error = kFolder;
    } else if (!S_ISREG(status.st_mode)) {
        report.error = kNotRegular;
    } else {
        report.size = static_cast<uint64_t>(status.st_size);
        if (report.fileType == amdFileTypeNone) {
            report.error = kNotAudio;
        } else {
            report.read = amdGetAudioMetaDataForFileOfType(report.pathString, report.fileType, &report.record) == 0;
            // Only a failure needs telling apart: a file we may not open, or one with nothing to read.
            if (!report.read) report.error = access(entry.path.c_str(), R_OK) != 0 ? kNotReadable : kNoMetadata;
        }
    }
    if (!report.read) {
        // What a failed read left behind is never shown.
        amdReleaseAudioMetaData(&report.record);
        report.record = audioTags{};
    }
    report.texts = fileDisplayTexts(report.pathString, report.size, report.fileType, report.read, report.record);
    if (report.record.mp3CoverArt) {
        report.cover = CoverSummary{report.record.mp3CoverArtType, GetHandleSize(report.record.mp3CoverArt),
            pictureDimensions(report.record.mp3CoverArt)};
        DisposeHandle(report.record.mp3CoverArt);
    }
    return report;
}

#include "cli/fileReport.h"

#include "metadata/formatTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr const char* kFolder = "is a folder (use -r to read the files in it)";
constexpr const char* kNotRegular = "not a regular file";
constexpr const char* kNotAudio = "not a type Tunewell reads";
constexpr const char* kNoMetadata = "no metadata found";
constexpr const char* kBrokenLink = "broken symbolic link";

std::string statusProblem(const std::string& path, int error)
{
    struct stat link { };
    if (error == ENOENT && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return kBrokenLink;
    return accessProblem(error);
}

// Its byte count and pixel size are all that is shown of a cover. A name that some row takes has
// its codes read from the open file.
bool readRecord(const NMBStringRef& path, bool named, int16_t* fileType, audioRecord* record, bool allTags)
{
    const amdReadRequest request{.picture = amdPictureHead, .allTags = allTags};
    const int16_t result = named ? amdReadAudioFileNamed(path, fileType, record, request)
                                 : amdGetAudioMetaDataForFileOfType(path, fileType, record, request);
    if (result == 0) return true;
    // What a failed read left behind is never shown.
    amdReleaseAudioMetaData(record);
    *record = audioRecord{};
    return false;
}

// Says what the file is when it is no regular file or cannot be read, and reads it when asked.
void statAndRead(const LibraryEntry& entry, const NMBStringRef& openString, bool readWanted, FileReport* report)
{
    const std::string& pathToOpen = entry.pathToOpen();
    const FileStatus status = entry.status ? *entry.status : feStatItem(pathToOpen);
    if (status.error != 0) {
        report->error = statusProblem(pathToOpen, status.error);
    } else if (S_ISDIR(status.status.st_mode)) {
        report->error = kFolder;
    } else if (!S_ISREG(status.status.st_mode)) {
        report->error = kNotRegular;
    } else {
        report->size = feRegularFileSize(status);
        if (report->fileType == amdFileTypeNone) {
            report->error = kNotAudio;
            return;
        }
        if (readWanted)
            report->read = readRecord(openString, false, &report->fileType, &report->record, report->allTags);
        // Only a failure needs telling apart: a file we may not open, or one with nothing to read.
        if (!report->read) report->error = access(pathToOpen.c_str(), R_OK) != 0 ? accessProblem(errno) : kNoMetadata;
    }
}

}  // namespace

std::string_view fileTypeName(int16_t fileType) noexcept
{
    const amdFormat* format = amdFormatOfType(fileType);
    return format != nullptr ? format->jsonName : "none";
}

std::optional<FileReport> reportFile(const LibraryEntry& entry, bool allTags)
{
    FileReport report;
    report.allTags = allTags;
    report.path = entry.path;
    report.pathString = NMBStringFromFileSystemPath(entry.path);
    if (!entry.problem.empty()) {
        report.error = entry.problem;
        report.problemOnly = true;
        return report;
    }
    const std::string& pathToOpen = entry.pathToOpen();
    const NMBStringRef openString =
        entry.accessPath.empty() ? report.pathString : NMBStringFromFileSystemPath(pathToOpen);
    // A name that some row takes is audio whatever its codes, which the read takes from the open
    // file; any other is audio only by its codes.
    const NMBStringRef name = utCopyLastPathComponent(openString);
    report.fileType = amdFileTypeForNameAndCodes(name, HFSCodes{});
    const bool named = report.fileType != amdFileTypeNone;
    if (!named) report.fileType = amdFileTypeForNameAndCodes(name, amdReadHFSCodes(openString));
    if (entry.foundInFolder && report.fileType == amdFileTypeNone) return std::nullopt;

    // An audio file that its folder lists as regular, or that is named without a stat made, goes
    // straight to its reader, whose own fstat gives the size; every other file, and a failed read,
    // is stat'ed to say what it is.
    const bool readFirst = report.fileType != amdFileTypeNone && (entry.regularFile || !entry.status);
    if (readFirst) report.read = readRecord(openString, named, &report.fileType, &report.record, allTags);
    if (report.read) {
        report.size = report.record.fileSize;
    } else {
        statAndRead(entry, openString, !readFirst, &report);
    }
    report.texts = fileDisplayTexts(report.pathString, report.size, report.fileType, report.read, report.record);
    if (report.record.cover.bytes) {
        report.cover = CoverSummary{
            report.record.cover.format, pictureByteCount(report.record), pictureDimensions(report.record.cover.bytes)};
        DisposeHandle(report.record.cover.bytes);
    }
    return report;
}

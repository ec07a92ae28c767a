#pragma once
// What a run reports for one file: its record, the window's texts for it, and why it could not
// be read when it could not.

#include "cli/analysisReport.h"
#include "cli/libraryWalk.h"
#include "display/fileDisplay.h"
#include "metadata/audioMetaData.h"
#include "metadata/tags/pictures.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CoverSummary {
    uint32_t formatCode = 0;  // cover.format
    uint64_t bytes = 0;
    std::optional<PictureDimensions> dimensions;
};

struct FileReport {
    std::string path;  // file-system bytes, as given or as found
    NMBStringRef pathString;
    std::optional<uint64_t> size;  // regular files only
    int16_t fileType = amdFileTypeNone;
    bool read = false;
    bool allTags = false;  // every tag item was asked for: the report lists them, its chapters too
    audioRecord record;    // an empty record unless read; its picture is dropped once summarised
    std::optional<CoverSummary> cover;
    FileDisplayTexts texts;
    std::string error;                       // why it could not be read; empty when read
    bool problemOnly = false;                // a folder or list that could not be read: no file to show
    std::optional<AnalysisReport> analysis;  // with --analyze or a spectrogram asked for
};

// Reads one file; nothing for a file found in a folder that is not audio. Opens it read-only and
// writes nothing anywhere. The entry's stat serves when the walk made one, and the reader's when
// the folder's listing told a regular file; otherwise this makes the one stat of the file.
// With allTags the record holds every tag item as stored.
std::optional<FileReport> reportFile(const LibraryEntry& entry, bool allTags = false);

// The format's name ("mp3", "protected-aac"), or "none".
std::string_view fileTypeName(int16_t fileType) noexcept;

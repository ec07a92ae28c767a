#pragma once
// Every file type Tunewell reads, in one table: how a path is classed by its name and HFS codes,
// which reader reads it, and the names, suffixes and MIME types that the display, the rename
// proposals, the command line and the desktop files use. A new format is a reader and a row.

#include "foundation/stringEngine.h"
#include "metadata/audioRecord.h"
#include "metadata/fileTypes.h"
#include "metadata/readRequest.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The HFS type and creator codes that files copied from a Mac keep in an extended attribute;
// 0 and 0 when there are none.
struct HFSCodes {
    uint32_t type = 0;
    uint32_t creator = 0;
};

// Reads the file into a record the caller has cleared; false when the file cannot be read.
using amdReader = bool (*)(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept;

// A pair of HFS codes that classes a file whatever its name; 0 stands for any code.
struct amdHFSCodeRule {
    uint32_t type = 0;
    uint32_t creator = 0;
};

// A kind of tag that a format's files carry, by its amdTag code.
struct amdTagKind {
    uint16_t code = amdTagNone;
    std::string_view displayName;  // the window's "Tag" field: "ID3v2.3", "MP4"
    std::string_view jsonName;     // tunewell-info's tag_format: "id3v2.3", "mp4"
    uint16_t jsonVersion = 0;      // tunewell-info's tag_version: an ID3 tag's version code, else 0
};

struct amdFormat {
    int16_t fileType = amdFileTypeNone;
    std::string_view jsonName;    // tunewell-info's type: "mp3", "protected-aac"
    std::string_view readerName;  // rows of one reader share it; its fuzz target's name
    amdReader read = nullptr;
    std::span<const amdHFSCodeRule> codes;
    std::span<const std::string_view> suffixes;   // lower case, no dot: the names the type test takes
    std::span<const std::string_view> mimeTypes;  // shared-mime-info's names, for the desktop files
    // The rename keeps the file's own suffix when it is one of these, else gives the first.
    std::span<const std::string_view> renameSuffixes;
    std::span<const amdTagKind> tagKinds;  // the kinds this format brought; other rows may use them
    // A name with one of its suffixes is of this type whatever the HFS codes say, so the type
    // test reads no attribute for it.
    bool nameDecides = false;
    bool fillsMpegPart = false;  // its records carry the record's MPEG part, which tunewell-info reports
};

// The rows in the order the type test tries them. Consecutive rows of one reader are one test:
// the codes of every row first, then the names.
std::span<const amdFormat> amdFormats() noexcept;

// The row of a file type; null for amdFileTypeNone and any code no row has.
const amdFormat* amdFormatOfType(int16_t fileType) noexcept;
// The first row of a reader; null when none has that name.
const amdFormat* amdFormatOfReader(std::string_view readerName) noexcept;
// The kind of a tag code; null for amdTagNone and codes no row names.
const amdTagKind* amdTagKindOf(uint16_t tagCode) noexcept;

// The file type of a name with the given codes: a name that decides, else the rows' tests in the
// table's order.
int16_t amdFileTypeForNameAndCodes(const NMBStringRef& name, HFSCodes codes) noexcept;

// The type of the first row whose name decides (nameDecides) that the name ends with; none when
// no such row takes it.
int16_t amdFileTypeByDecidingName(const NMBStringRef& name) noexcept;

// The suffix for a file of the type renamed, without its dot: the file's own when the row keeps
// it, else the row's first; "" for a type without a row.
std::string_view amdRenameSuffix(const NMBStringRef& fileName, int16_t fileType) noexcept;

// Tests only: while it lives, this thread's table is the built-in one with the row added at the
// end, as a new format's row would be.
class ScopedExtraFormat {
public:
    explicit ScopedExtraFormat(const amdFormat& row);
    ~ScopedExtraFormat();
    ScopedExtraFormat(const ScopedExtraFormat&) = delete;
    ScopedExtraFormat& operator=(const ScopedExtraFormat&) = delete;

private:
    std::vector<amdFormat> rows_;
    const std::vector<amdFormat>* previous_;
};

#pragma once
// File access by path and by fork: a fork reference is a small non-zero handle for a descriptor
// opened read-only. Results are 16-bit codes, 0 for success.

#include "foundation/stringEngine.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

using OSErr = int16_t;
using FSIORefNum = int16_t;

// The codes this layer answers with; errors of the system map onto the nearest of them.
enum : OSErr {
    noErr = 0,
    ioErr = -36,
    bdNamErr = -37,  // a name that cannot be a leaf name
    eofErr = -39,    // the read reaches past the end of the file
    fnfErr = -43,    // no such item
    wPrErr = -44,    // read-only volume
    dupFNErr = -48,  // the name is taken
    paramErr = -50,
    permErr = -54,
    memFullErr = -108,
    feShortReadErr = -192,  // fewer bytes than asked, without an error and before the end
};

// An existing item, by path.
struct FSRef {
    std::string path;  // file system bytes
};

OSErr feResultFromErrno(int error) noexcept;

OSErr feMakeFSRefFromPath(const NMBStringRef& path, FSRef* ref) noexcept;
// Always read-only: nothing in this program writes into a file it reads. 0 when it cannot be opened.
FSIORefNum feOpenExistingDataFile(const NMBStringRef& path, uint8_t writeFlag) noexcept;
OSErr feGetEOF(FSIORefNum fork, uint64_t* size) noexcept;
OSErr feReadFromFile(FSIORefNum fork, uint64_t position, uint32_t count, void* destination) noexcept;
OSErr feCloseFork(FSIORefNum fork) noexcept;
// The value of the open file's extended attribute name, at most size bytes of it: its length, or
// -1 when the file has no such attribute or it cannot be read.
ssize_t feGetForkAttribute(FSIORefNum fork, const char* name, void* value, size_t size) noexcept;

// Gives the item a new leaf name in its own folder. Never replaces an existing item. A name that
// is empty, "." or "..", or holds "/" or a zero, is refused; one longer than 255 bytes of UTF-8
// is cut to the longest prefix of whole characters that fits.
OSErr feRenameFolder(const FSRef& item, const NMBStringRef& newName, FSRef* renamed) noexcept;

// What a stat of an item says: error is its errno, 0 when it succeeded.
struct feItemStatus {
    int error = 0;
    struct stat status { };
};

// A stat of the item at the path (file-system bytes), a symbolic link followed.
feItemStatus feStatItem(const std::string& fileSystemPath) noexcept;
// The size of a regular file; nothing for a folder, any other kind of item, or a failed stat.
std::optional<uint64_t> feRegularFileSize(const feItemStatus& item) noexcept;
// The same for the item at the path, a symbolic link followed.
std::optional<uint64_t> feRegularFileSize(const NMBStringRef& path) noexcept;

// The last path component, a trailing slash not counted ("/a/b/" gives "b", "/" gives "/").
NMBStringRef utCopyLastPathComponent(const NMBStringRef& path) noexcept;

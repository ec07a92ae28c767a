#pragma once
// What the window asks the file system about the file it shows.

#include "foundation/stringEngine.h"

#include <cstdint>

// What tells that a file changed on disk, from one stat: saving in a tag editor changes the
// modification time, and saving by replacing the file also changes the inode.
struct FileStamp {
    int error = 0;  // errno of the stat; 0 when the item exists
    bool regular = false;
    bool folder = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // nanoseconds
    int64_t changed = 0;   // nanoseconds
    bool operator==(const FileStamp&) const = default;
};
// A symbolic link is followed.
FileStamp fileStampOf(const NMBStringRef& path);

// errno of a check that the process may read the path; 0 when it may.
int readAccessError(const NMBStringRef& path);

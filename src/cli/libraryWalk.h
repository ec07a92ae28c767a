#pragma once
// The files a run looks at, in the order they are reported: the arguments as given, the paths
// read from standard input for "-", and, for folders with -r, the files below them sorted by
// path. Entries are handed out as the walk finds them, so that reading starts at once. Which of
// the files found are audio is decided when each is read, so that the type tests run in parallel
// too.

#include "foundation/fileEngine.h"

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An open folder, closed with its owner; -1 when the open failed. Files too deep for a path
// string are reached through one.
class FolderDescriptor {
public:
    explicit FolderDescriptor(int descriptor) noexcept : descriptor_(descriptor) { }
    ~FolderDescriptor();
    FolderDescriptor(const FolderDescriptor&) = delete;
    FolderDescriptor& operator=(const FolderDescriptor&) = delete;
    int get() const noexcept { return descriptor_; }

private:
    int descriptor_;
};

// A stat already made of the file.
using FileStatus = feItemStatus;

struct LibraryEntry {
    std::string path{};                  // file-system bytes, as given or as walked; what the output shows
    bool foundInFolder = false;          // reported only when it is audio; a named file always is
    std::optional<FileStatus> status{};  // when the walk has made the file's one stat already
    bool regularFile = false;  // the folder's listing says so, and no stat was made: the read's own gives the size
    // For a path of PATH_MAX bytes or more: a short path that opens the same file through its
    // folder's descriptor, which the entry keeps open.
    std::string accessPath{};
    std::shared_ptr<const FolderDescriptor> folder{};
    // A folder that could not be walked or a list that could not be read: why. Nothing to read.
    std::string problem{};

    const std::string& pathToOpen() const { return accessPath.empty() ? path : accessPath; }
};

struct WalkOptions {
    bool recursive = false;      // walk folders; otherwise they are reported like any file
    bool nullSeparated = false;  // "-" reads paths ending in NUL instead of in a line break
};

// Hands every entry to emit, in the order of the output, and stops early when emit answers
// false; moreAtOnce tells that the next entry follows without a system call. Inside a walk, links
// to files are followed and links to folders are not.
using EmitEntry = std::function<bool(LibraryEntry&& entry, bool moreAtOnce)>;
void walkArguments(
    const std::vector<std::string>& arguments, const WalkOptions& options, std::FILE* pathList, const EmitEntry& emit);

// The same, gathered.
std::vector<LibraryEntry> expandArguments(
    const std::vector<std::string>& arguments, const WalkOptions& options, std::FILE* pathList = stdin);

// "missing", "symbolic link loop", "not readable: Permission denied" and the like, for an errno.
std::string accessProblem(int error);

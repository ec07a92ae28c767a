#include "cli/libraryWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kDirectoryBufferBytes = 32 * 1024;
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// No path that the system opens by name is longer.
constexpr size_t kLongestListedPath = PATH_MAX;

struct Found {
    std::string key;  // the name, with a slash after a folder's, so that the order is the paths' order
    bool folder = false;
    bool regularFile = false;  // listed as one, without a stat
    std::optional<FileStatus> status;
    std::string_view name() const { return folder ? std::string_view(key).substr(0, key.size() - 1) : key; }
};

// Folders to descend into and files to test; links to folders, dangling links and devices are
// left out. A link's target is stat'ed here, and that stat serves the report.
bool classify(int folder, const char* name, unsigned char type, Found* found)
{
    if (type == DT_DIR) {
        found->folder = true;
        return true;
    }
    if (type == DT_REG) {
        found->regularFile = true;
        return true;
    }
    FileStatus status;
    if (type != DT_LNK) {
        if (fstatat(folder, name, &status.status, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(status.status.st_mode)) {
            found->folder = true;
            return true;
        }
        if (S_ISREG(status.status.st_mode)) {
            found->status = status;
            return true;
        }
        if (!S_ISLNK(status.status.st_mode)) return false;
    }
    if (fstatat(folder, name, &status.status, 0) != 0 || !S_ISREG(status.status.st_mode)) return false;
    found->status = status;
    return true;
}

// The entries of a folder, sorted; false with errno set when the folder cannot be listed. buffer
// holds kDirectoryBufferBytes.
bool listFolder(int folder, char* buffer, std::vector<Found>* entries)
{
    for (;;) {
        const ssize_t filled = getdents64(folder, buffer, kDirectoryBufferBytes);
        if (filled < 0) return false;
        if (filled == 0) break;
        for (size_t offset = 0; offset < static_cast<size_t>(filled);) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            Found found;
            if (!classify(folder, name, entry->d_type, &found)) continue;
            found.key = name;
            if (found.folder) found.key.push_back('/');
            entries->push_back(std::move(found));
        }
    }
    std::sort(entries->begin(), entries->end(), [](const Found& a, const Found& b) { return a.key < b.key; });
    return true;
}

enum class ListRead { path, tooLong, end };

// The next path of a list, without its separator. Only the first kLongestListedPath bytes of a
// line are ever kept, however long it is.
ListRead readListPath(std::FILE* list, int separator, std::string* path)
{
    path->clear();
    bool tooLong = false;
    bool anything = false;
    for (int c = getc_unlocked(list); c != EOF; c = getc_unlocked(list)) {
        anything = true;
        if (c == separator) break;
        if (path->size() < kLongestListedPath)
            path->push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!anything) return ListRead::end;
    return tooLong ? ListRead::tooLong : ListRead::path;
}

class Walk {
public:
    Walk(const WalkOptions& options, std::FILE* pathList, const EmitEntry& emit)
        : options_(options), pathList_(pathList), emit_(emit)
    {
    }

    bool argument(const std::string& argument)
    {
        if (argument == "-") return pathsFromList();
        if (!options_.recursive) return emit_(LibraryEntry{.path = argument}, false);
        const FileStatus status = feStatItem(argument);
        if (status.error != 0 || !S_ISDIR(status.status.st_mode))
            return emit_(LibraryEntry{.path = argument, .status = status}, false);
        const FolderDescriptor folder(open(argument.c_str(), kFolderOpenFlags));
        if (folder.get() < 0) return problem(argument, errno);
        std::string path = argument;
        return walkFolder(folder.get(), &path);
    }

private:
    bool problem(const std::string& path, int error)
    {
        return emit_(LibraryEntry{.path = path, .problem = accessProblem(error)}, false);
    }

    // Paths one per line, or ending in NUL; each is taken as if it were an argument. A path longer
    // than a path can be is said and skipped, without being held.
    bool pathsFromList()
    {
        const int separator = options_.nullSeparated ? '\0' : '\n';
        const char* const unit = options_.nullSeparated ? "entry " : "line ";
        std::string path;
        for (size_t number = 1;; ++number) {
            errno = 0;
            const ListRead read = readListPath(pathList_, separator, &path);
            if (read == ListRead::end) break;
            if (read == ListRead::tooLong) {
                if (!emit_(LibraryEntry{.path = "-",
                               .problem = unit + std::to_string(number) + ": longer than " +
                                   std::to_string(kLongestListedPath) + " bytes, the longest path there is"},
                        false))
                    return false;
                continue;
            }
            if (path.empty()) continue;
            if (!argument(path)) return false;
        }
        if (std::ferror(pathList_) != 0)
            return emit_(
                LibraryEntry{.path = "-", .problem = std::string("read error: ") + std::strerror(errno)}, false);
        return true;
    }

    // path holds the folder's path and is restored on return.
    bool walkFolder(int folder, std::string* path)
    {
        std::vector<Found> entries;
        if (!listFolder(folder, directoryBuffer_.get(), &entries)) return problem(*path, errno);
        if (path->empty() || path->back() != '/') path->push_back('/');
        const size_t base = path->size();
        std::shared_ptr<const FolderDescriptor> kept;
        for (size_t i = 0; i < entries.size(); ++i) {
            Found& found = entries[i];
            const bool fileFollows = i + 1 < entries.size() && !entries[i + 1].folder;
            path->resize(base);
            path->append(found.name());
            // The path ends in the name; it changes only once a folder's walk has used it.
            const char* const name = path->c_str() + base;
            if (found.folder) {
                const FolderDescriptor child(openat(folder, name, kFolderOpenFlags | O_NOFOLLOW));
                if (child.get() < 0) {
                    if (!problem(*path, errno)) return false;
                    continue;
                }
                if (!walkFolder(child.get(), path)) return false;
                continue;
            }
            LibraryEntry entry{.path = *path,
                .foundInFolder = true,
                .status = std::move(found.status),
                .regularFile = found.regularFile};
            if (path->size() >= PATH_MAX) {
                // Too long to open by name: the file is reached through a copy of its folder's descriptor.
                if (!kept) {
                    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
                    if (copy < 0) {
                        if (!problem(*path, errno)) return false;
                        continue;
                    }
                    kept = std::make_shared<const FolderDescriptor>(copy);
                }
                entry.accessPath = "/proc/self/fd/" + std::to_string(kept->get()) + "/" + name;
                entry.folder = kept;
            }
            if (!emit_(std::move(entry), fileFollows)) return false;
        }
        path->resize(base);
        return true;
    }

    const WalkOptions& options_;
    std::FILE* pathList_;
    const EmitEntry& emit_;
    // Each folder is listed whole before the walk goes down into it: one buffer serves them all.
    const std::unique_ptr<char[]> directoryBuffer_{new char[kDirectoryBufferBytes]};
};

}  // namespace

FolderDescriptor::~FolderDescriptor()
{
    if (descriptor_ >= 0) close(descriptor_);
}

std::string accessProblem(int error)
{
    switch (error) {
    case ENOENT: return "missing";
    case ELOOP: return "symbolic link loop";
    default: return std::string("not readable: ") + std::strerror(error);
    }
}

void walkArguments(
    const std::vector<std::string>& arguments, const WalkOptions& options, std::FILE* pathList, const EmitEntry& emit)
{
    Walk walk(options, pathList, emit);
    for (const std::string& argument : arguments)
        if (!walk.argument(argument)) return;
}

std::vector<LibraryEntry> expandArguments(
    const std::vector<std::string>& arguments, const WalkOptions& options, std::FILE* pathList)
{
    std::vector<LibraryEntry> entries;
    walkArguments(arguments, options, pathList, [&](LibraryEntry&& entry, bool) {
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

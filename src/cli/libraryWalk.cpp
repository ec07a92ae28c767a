#include "cli/libraryWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

std::string joinPath(const std::string& folder, const char* name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path.append(name);
}

// Whether the entry is a folder to descend into, a file to test, or neither (a link to a folder,
// a dangling link, a device).
enum class EntryKind { folder, file, other };

EntryKind kindOf(const std::string& path, unsigned char type)
{
    if (type == DT_DIR) return EntryKind::folder;
    if (type == DT_REG) return EntryKind::file;
    if (type == DT_LNK) {
        struct stat target { };
        return stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? EntryKind::file : EntryKind::other;
    }
    struct stat status { };
    if (lstat(path.c_str(), &status) != 0) return EntryKind::other;
    if (S_ISDIR(status.st_mode)) return EntryKind::folder;
    if (S_ISREG(status.st_mode)) return EntryKind::file;
    if (S_ISLNK(status.st_mode)) return kindOf(path, DT_LNK);
    return EntryKind::other;
}

void walkFolder(const std::string& folder, std::vector<LibraryEntry>* found, std::vector<WalkProblem>* problems)
{
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(folder.c_str()));
    if (!directory) {
        problems->push_back({folder, std::strerror(errno)});
        return;
    }
    while (const dirent* entry = readdir(directory.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const std::string path = joinPath(folder, entry->d_name);
        switch (kindOf(path, entry->d_type)) {
        case EntryKind::folder: walkFolder(path, found, problems); break;
        case EntryKind::file: found->push_back({path, true}); break;
        case EntryKind::other: break;
        }
    }
}

}  // namespace

std::vector<LibraryEntry> expandArguments(
    const std::vector<std::string>& arguments, bool recursive, std::vector<WalkProblem>* problems)
{
    std::vector<LibraryEntry> entries;
    for (const std::string& argument : arguments) {
        struct stat status { };
        if (recursive && stat(argument.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            std::vector<LibraryEntry> found;
            walkFolder(argument, &found, problems);
            std::sort(found.begin(), found.end(),
                [](const LibraryEntry& a, const LibraryEntry& b) { return a.path < b.path; });
            std::move(found.begin(), found.end(), std::back_inserter(entries));
        } else {
            entries.push_back({argument, false});
        }
    }
    return entries;
}

#include "app/platform/fileAttributes.h"

#include "foundation/fileEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {
int64_t nanoseconds(const timespec& time) { return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec; }
}  // namespace

FileStamp fileStampOf(const NMBStringRef& path)
{
    FileStamp stamp;
    std::string bytes;
    if (!NMBStringGetFileSystemPath(path, &bytes)) {
        stamp.error = ENOENT;
        return stamp;
    }
    const feItemStatus item = feStatItem(bytes);
    if (item.error != 0) {
        stamp.error = item.error;
        return stamp;
    }
    stamp.regular = S_ISREG(item.status.st_mode);
    stamp.folder = S_ISDIR(item.status.st_mode);
    stamp.device = static_cast<uint64_t>(item.status.st_dev);
    stamp.inode = static_cast<uint64_t>(item.status.st_ino);
    stamp.size = static_cast<uint64_t>(item.status.st_size);
    stamp.modified = nanoseconds(item.status.st_mtim);
    stamp.changed = nanoseconds(item.status.st_ctim);
    return stamp;
}

int readAccessError(const NMBStringRef& path)
{
    std::string bytes;
    if (!NMBStringGetFileSystemPath(path, &bytes)) return ENOENT;
    return access(bytes.c_str(), R_OK) == 0 ? 0 : errno;
}

#include "app/platform/fileAttributes.h"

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
    struct stat status { };
    if (stat(bytes.c_str(), &status) != 0) {
        stamp.error = errno == 0 ? ENOENT : errno;
        return stamp;
    }
    stamp.regular = S_ISREG(status.st_mode);
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    return stamp;
}

int readAccessError(const NMBStringRef& path)
{
    std::string bytes;
    if (!NMBStringGetFileSystemPath(path, &bytes)) return ENOENT;
    return access(bytes.c_str(), R_OK) == 0 ? 0 : errno;
}

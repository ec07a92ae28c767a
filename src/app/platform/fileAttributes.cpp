#include "app/platform/fileAttributes.h"

#include <sys/stat.h>

#include <string>

std::optional<uint64_t> regularFileSize(const NMBStringRef& path)
{
    std::string bytes;
    if (!NMBStringGetFileSystemPath(path, &bytes)) return std::nullopt;
    struct stat status { };
    if (stat(bytes.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(status.st_size);
}

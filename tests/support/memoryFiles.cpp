#include "support/memoryFiles.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local MemoryFiles* tActive = nullptr;
constexpr const char* kPrefix = "/memory/";
}  // namespace

MemoryFiles::MemoryFiles() : calls_(realPlatformCalls())
{
    calls_.open = &MemoryFiles::open;
    calls_.pread = &MemoryFiles::pread;
    calls_.fstat = &MemoryFiles::fstat;
    calls_.close = &MemoryFiles::close;
    calls_.getxattr = &MemoryFiles::getxattr;
    calls_.fgetxattr = &MemoryFiles::fgetxattr;
    calls_.fadvise = [](int, off_t, off_t, int) { return 0; };  // advice about no real file
    tActive = this;
    scope_ = new ScopedPlatformCalls(&calls_);
}

MemoryFiles::~MemoryFiles()
{
    delete scope_;
    tActive = nullptr;
}

NMBStringRef MemoryFiles::add(const std::string& name, std::vector<uint8_t> bytes)
{
    files_[kPrefix + name] = File{std::move(bytes)};
    return NMBStringFromFileSystemPath(kPrefix + name);
}

void MemoryFiles::replace(const std::string& name, std::vector<uint8_t> bytes)
{
    files_[kPrefix + name] = File{std::move(bytes)};
}

void MemoryFiles::cutAt(const std::string& name, size_t length) { files_[kPrefix + name].visible = length; }

void MemoryFiles::failRead(int number, int error)
{
    failNumber_ = number;
    failError_ = error;
}

void MemoryFiles::resetCounts()
{
    reads_ = 0;
    bytesRead_ = 0;
}

int MemoryFiles::open(const char* path, int flags)
{
    MemoryFiles& self = *tActive;
    const auto file = self.files_.find(path);
    if (file == self.files_.end()) {
        if (std::strncmp(path, kPrefix, std::strlen(kPrefix)) == 0) {
            errno = ENOENT;
            return -1;
        }
        return realPlatformCalls().open(path, flags);
    }
    const int fd = self.nextDescriptor_++;
    self.open_[fd] = &file->second;
    return fd;
}

ssize_t MemoryFiles::pread(int fd, void* buffer, size_t count, off_t offset)
{
    MemoryFiles& self = *tActive;
    const auto file = self.open_.find(fd);
    if (file == self.open_.end()) return realPlatformCalls().pread(fd, buffer, count, offset);
    if (++self.reads_ == self.failNumber_) {
        errno = self.failError_;
        return -1;
    }
    const File& stored = *file->second;
    if (offset < 0) {
        errno = EINVAL;
        return -1;
    }
    const auto start = static_cast<size_t>(offset);
    if (start >= stored.size()) return 0;
    const size_t delivered = std::min(count, stored.size() - start);
    std::memcpy(buffer, stored.bytes.data() + start, delivered);
    self.bytesRead_ += delivered;
    return static_cast<ssize_t>(delivered);
}

int MemoryFiles::fstat(int fd, struct stat* status)
{
    MemoryFiles& self = *tActive;
    const auto file = self.open_.find(fd);
    if (file == self.open_.end()) return realPlatformCalls().fstat(fd, status);
    *status = {};
    status->st_mode = S_IFREG | 0644;
    status->st_size = static_cast<off_t>(file->second->size());
    return 0;
}

int MemoryFiles::close(int fd)
{
    MemoryFiles& self = *tActive;
    if (self.open_.erase(fd) == 1) return 0;
    return realPlatformCalls().close(fd);
}

ssize_t MemoryFiles::fgetxattr(int fd, const char* name, void* value, size_t size)
{
    if (tActive->open_.count(fd) == 1) {
        errno = ENODATA;
        return -1;
    }
    return realPlatformCalls().fgetxattr(fd, name, value, size);
}

ssize_t MemoryFiles::getxattr(const char* path, const char* name, void* value, size_t size)
{
    if (std::strncmp(path, kPrefix, std::strlen(kPrefix)) == 0) {
        errno = ENODATA;
        return -1;
    }
    return realPlatformCalls().getxattr(path, name, value, size);
}

#pragma once
// The one seam through which the core reaches the operating system, so that tests can make a
// call fail, come back short or be interrupted. Each thread uses the real calls unless it has
// installed others.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

struct PlatformCalls {
    int (*open)(const char* path, int flags);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    int (*fstat)(int fd, struct stat* status);
    int (*lstat)(const char* path, struct stat* status);
    int (*stat)(const char* path, struct stat* status);
    int (*close)(int fd);
    ssize_t (*getxattr)(const char* path, const char* name, void* value, size_t size);
    int (*renameat2)(int oldDirectory, const char* oldName, int newDirectory, const char* newName, unsigned flags);
    int (*linkat)(int oldDirectory, const char* oldName, int newDirectory, const char* newName, int flags);
    int (*unlinkat)(int directory, const char* name, int flags);
    int (*fadvise)(int fd, off_t offset, off_t length, int advice);
    ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size);
};

const PlatformCalls& realPlatformCalls() noexcept;
// The calls of the current thread.
const PlatformCalls& platformCalls() noexcept;

// Installs other calls for the current thread while it lives; for tests and benchmarks.
class ScopedPlatformCalls {
public:
    explicit ScopedPlatformCalls(const PlatformCalls* calls) noexcept;
    ~ScopedPlatformCalls();
    ScopedPlatformCalls(const ScopedPlatformCalls&) = delete;
    ScopedPlatformCalls& operator=(const ScopedPlatformCalls&) = delete;

private:
    const PlatformCalls* previous_;
};

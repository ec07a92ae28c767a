#include "foundation/platformCalls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int realOpen(const char* path, int flags) { return ::open(path, flags); }
int realRenameat2(int oldDirectory, const char* oldName, int newDirectory, const char* newName, unsigned flags)
{
    return ::renameat2(oldDirectory, oldName, newDirectory, newName, flags);
}

constexpr PlatformCalls kRealCalls = {
    realOpen,
    ::pread,
    ::fstat,
    ::lstat,
    ::stat,
    ::close,
    ::getxattr,
    realRenameat2,
    ::linkat,
    ::unlinkat,
    ::posix_fadvise,
    ::fgetxattr,
};

thread_local const PlatformCalls* tCurrentCalls = nullptr;

}  // namespace

const PlatformCalls& realPlatformCalls() noexcept { return kRealCalls; }

const PlatformCalls& platformCalls() noexcept { return tCurrentCalls != nullptr ? *tCurrentCalls : kRealCalls; }

ScopedPlatformCalls::ScopedPlatformCalls(const PlatformCalls* calls) noexcept : previous_(tCurrentCalls)
{
    tCurrentCalls = calls;
}

ScopedPlatformCalls::~ScopedPlatformCalls() { tCurrentCalls = previous_; }

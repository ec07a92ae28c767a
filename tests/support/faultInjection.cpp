/*
 * Routes the thread's open, pread and close through counting versions that pass on to the real
 * calls, apart from reads chosen to fail. The static functions find their object through tActive,
 * so a thread can have only one FaultyPlatform at a time.
 */
#include "support/faultInjection.h"

#include <cerrno>

namespace {
thread_local FaultyPlatform* tActive = nullptr;
}

FaultyPlatform::FaultyPlatform() : calls_(realPlatformCalls())
{
    calls_.open = &FaultyPlatform::open;
    calls_.pread = &FaultyPlatform::pread;
    calls_.close = &FaultyPlatform::close;
    tActive = this;
    scope_ = new ScopedPlatformCalls(&calls_);
}

FaultyPlatform::~FaultyPlatform()
{
    // The calls are uninstalled before tActive is cleared, since the static functions dereference
    // it.
    delete scope_;
    tActive = nullptr;
}

void FaultyPlatform::failRead(int number, int error)
{
    failNumber_ = number;
    failError_ = error;
}

void FaultyPlatform::shortenRead(int number, size_t deliveredBytes)
{
    shortNumber_ = number;
    shortBytes_ = deliveredBytes;
}

void FaultyPlatform::interruptRead(int number) { interruptNumber_ = number; }

int FaultyPlatform::open(const char* path, int flags)
{
    const int fd = realPlatformCalls().open(path, flags);
    if (fd >= 0) ++tActive->opens_;
    return fd;
}

int FaultyPlatform::close(int fd)
{
    ++tActive->closes_;
    return realPlatformCalls().close(fd);
}

ssize_t FaultyPlatform::pread(int fd, void* buffer, size_t count, off_t offset)
{
    FaultyPlatform& self = *tActive;
    // Failed and interrupted reads use up a number too, so a retry after EINTR is the next one.
    // Numbers start at 1, so the default 0 matches no read.
    const int number = ++self.reads_;
    if (number == self.interruptNumber_) {
        errno = EINTR;
        return -1;
    }
    if (number == self.failNumber_) {
        errno = self.failError_;
        return -1;
    }
    if (number == self.shortNumber_ && self.shortBytes_ < count) count = self.shortBytes_;
    const ssize_t got = realPlatformCalls().pread(fd, buffer, count, offset);
    if (got > 0) self.bytesRead_ += static_cast<uint64_t>(got);
    return got;
}

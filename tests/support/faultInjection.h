#pragma once
// Platform calls for the current thread that count what the code asks of the system and fail,
// shorten or interrupt the n-th read on request. Installed for the object's lifetime.

#include "foundation/platformCalls.h"

#include <cstdint>

class FaultyPlatform {
public:
    FaultyPlatform();
    ~FaultyPlatform();
    FaultyPlatform(const FaultyPlatform&) = delete;
    FaultyPlatform& operator=(const FaultyPlatform&) = delete;

    // Reads are numbered from 1.
    void failRead(int number, int error);
    void shortenRead(int number, size_t deliveredBytes);
    void interruptRead(int number);

    int reads() const { return reads_; }
    uint64_t bytesRead() const { return bytesRead_; }
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    int openDescriptors() const { return opens_ - closes_; }

private:
    static int open(const char* path, int flags);
    static ssize_t pread(int fd, void* buffer, size_t count, off_t offset);
    static int close(int fd);

    PlatformCalls calls_;
    ScopedPlatformCalls* scope_ = nullptr;
    int reads_ = 0;
    uint64_t bytesRead_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    int failNumber_ = 0;
    int failError_ = 0;
    int shortNumber_ = 0;
    size_t shortBytes_ = 0;
    int interruptNumber_ = 0;
};

#pragma once
// Files held in memory and served through the platform seam of the current thread, so that a
// test can read thousands of variants of a file (every truncation, flipped bytes, a failing n-th
// read) without touching the disk. Other paths go to the real file system.

#include "foundation/platformCalls.h"
#include "foundation/stringEngine.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MemoryFiles {
public:
    MemoryFiles();
    ~MemoryFiles();
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    // Holds the bytes under a path of the form /memory/<name> and returns that path.
    NMBStringRef add(const std::string& name, std::vector<uint8_t> bytes);
    void replace(const std::string& name, std::vector<uint8_t> bytes);
    // The file appears cut after its first length bytes, without a copy; SIZE_MAX shows it whole.
    void cutAt(const std::string& name, size_t length);

    // Reads are numbered from 1 since the last resetCounts; 0 fails none.
    void failRead(int number, int error);
    void resetCounts();

    int reads() const { return reads_; }
    uint64_t bytesRead() const { return bytesRead_; }
    int openDescriptors() const { return static_cast<int>(open_.size()); }

private:
    static int open(const char* path, int flags);
    static ssize_t pread(int fd, void* buffer, size_t count, off_t offset);
    static int fstat(int fd, struct stat* status);
    static int close(int fd);
    static ssize_t getxattr(const char* path, const char* name, void* value, size_t size);
    static ssize_t fgetxattr(int fd, const char* name, void* value, size_t size);

    PlatformCalls calls_;
    ScopedPlatformCalls* scope_ = nullptr;
    struct File {
        std::vector<uint8_t> bytes;
        size_t visible = SIZE_MAX;
        size_t size() const { return std::min(bytes.size(), visible); }
    };
    std::map<std::string, File> files_;
    std::map<int, const File*> open_;
    int nextDescriptor_ = 30000;
    int reads_ = 0;
    uint64_t bytesRead_ = 0;
    int failNumber_ = 0;
    int failError_ = 0;
};

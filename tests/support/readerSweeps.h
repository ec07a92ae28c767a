#pragma once
// Bad-input families run against a reader: the file cut at every length, bytes flipped at a
// sample of positions, and the n-th platform read failing. Every outcome must be a plain true or
// false with no descriptor left open; under the sanitizer build the sweeps also show that no read
// strays outside a buffer and nothing leaks.

#include "metadata/audioMetaData.h"
#include "support/byteBuilders.h"

#include <concepts>
#include <functional>
#include <string>
#include <utility>

// A reader called with the default request: a reader's entry as it is, or any callable of path
// and record.
class FileReader {
public:
    using Entry = bool (*)(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept;
    FileReader(Entry entry)
        : call_(
              [entry](const NMBStringRef& path, audioRecord* record) { return entry(path, record, amdReadRequest{}); })
    {
    }
    template <class Call>
    requires std::invocable<Call, const NMBStringRef&, audioRecord*> FileReader(Call call) : call_(std::move(call)) { }

    bool operator()(const NMBStringRef& path, audioRecord* record) const { return call_(path, record); }

private:
    std::function<bool(const NMBStringRef& path, audioRecord* record)> call_;
};

// One read of the bytes as a file of that name, served from memory; it also checks that the read
// left nothing open.
struct MemoryRead {
    bool read = false;
    audioRecord record;
    int platformReads = 0;
    uint64_t platformBytes = 0;
};
MemoryRead readFromMemory(const std::string& name, const Bytes& file, const FileReader& reader);

struct SweepOptions {
    uint32_t cacheCapacity = 65536;  // the readers' window; smaller ones cross more boundaries
    size_t flippedPositions = 1500;  // how many positions the flip sweep samples
};

void expectCleanReadsOfEveryTruncation(const Bytes& file, const FileReader& read, SweepOptions options = {});
void expectCleanReadsWithFlippedBytes(const Bytes& file, const FileReader& read, SweepOptions options = {});
void expectCleanReadsWhenTheNthReadFails(const Bytes& file, const FileReader& read, SweepOptions options = {});

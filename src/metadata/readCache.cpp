#include "metadata/readCache.h"

#include "foundation/byteOrder.h"

#include <algorithm>
#include <new>

namespace {
thread_local uint32_t tReaderCapacity = kReaderCacheCapacity;
}

uint32_t rcReaderCapacity() noexcept { return tReaderCapacity; }

ScopedReaderCacheCapacity::ScopedReaderCacheCapacity(uint32_t capacity) noexcept : previous_(tReaderCapacity)
{
    tReaderCapacity = capacity;
}

ScopedReaderCacheCapacity::~ScopedReaderCacheCapacity() { tReaderCapacity = previous_; }

readCache::~readCache()
{
    if (forkRef != 0 || buffer != nullptr) rcCloseCacheAndFile(this);
}

OSErr rcOpenCache(readCache* cache, FSIORefNum fork, uint32_t capacityWanted) noexcept
{
    // The fork first, so that closing closes it even when the open fails.
    cache->forkRef = fork;
    cache->buffer.reset();
    cache->capacity = 0;
    cache->windowStart = 0;
    cache->valid = 0;
    cache->fileSize = 0;
    const OSErr sizeResult = feGetEOF(fork, &cache->fileSize);
    if (sizeResult != noErr) return sizeResult;

    cache->capacity = cache->fileSize >= (uint64_t{1} << 32)
        ? capacityWanted
        : static_cast<uint32_t>(std::min<uint64_t>(cache->fileSize, capacityWanted));
    // An empty file still gets a buffer, so that the cache counts as open.
    cache->buffer.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(cache->capacity, 1)]);
    if (cache->buffer == nullptr) {
        cache->capacity = 0;
        return rcNoBufferErr;
    }
    cache->valid = static_cast<uint32_t>(std::min<uint64_t>(cache->capacity, cache->fileSize));
    if (cache->valid == 0) return noErr;
    const OSErr readResult = feReadFromFile(fork, 0, cache->valid, cache->buffer.get());
    if (readResult != noErr) cache->valid = 0;
    return readResult;
}

OSErr rcReadFromCacheSlowPath(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (cache->buffer == nullptr) return rcNoBufferErr;
    if (count > cache->capacity) return feReadFromFile(cache->forkRef, position, count, destination);

    const bool hit = position >= cache->windowStart && count <= cache->valid &&
        position - cache->windowStart <= cache->valid - count;
    if (!hit) {
        cache->windowStart = position;
        if (position >= cache->fileSize) {
            cache->valid = 0;
            return count == 0 && position == cache->fileSize ? noErr : eofErr;
        }
        cache->valid = static_cast<uint32_t>(std::min<uint64_t>(cache->capacity, cache->fileSize - position));
        const OSErr readResult = feReadFromFile(cache->forkRef, position, cache->valid, cache->buffer.get());
        if (readResult != noErr) {
            // Never serve later reads from a buffer that was not filled.
            cache->valid = 0;
            return readResult;
        }
        if (count > cache->valid) return eofErr;
    }
    const uint64_t offset = position - cache->windowStart;
    if (offset > cache->valid) return rcOutsideWindowErr;
    if (count > 0) std::memmove(destination, cache->buffer.get() + offset, count);
    return noErr;
}

Handle rcReadBlockFromCache(readCache* cache, uint64_t position, uint32_t count) noexcept
{
    if (position > cache->fileSize || count > cache->fileSize - position) return std::nullopt;
    Handle block = NewHandleClear(count);
    if (!block) return std::nullopt;
    if (rcReadFromCache(cache, position, count, block->data()) != noErr) return std::nullopt;
    return block;
}

OSErr rcReadUInt32FromCache(readCache* cache, uint64_t position, uint16_t byteOrder, uint32_t* result) noexcept
{
    uint8_t bytes[4];
    const OSErr readResult = rcReadFromCache(cache, position, 4, bytes);
    if (readResult != noErr) return readResult;
    if (byteOrder == rcBigEndian) {
        *result = bigEndian32(bytes);
    } else if (byteOrder == rcLittleEndian) {
        *result = littleEndian32(bytes);
    }
    return noErr;
}

OSErr rcCloseCacheAndFile(readCache* cache) noexcept
{
    cache->buffer.reset();
    cache->capacity = 0;
    cache->windowStart = 0;
    cache->valid = 0;
    cache->fileSize = 0;
    const FSIORefNum fork = cache->forkRef;
    cache->forkRef = 0;
    if (fork == 0) return noErr;
    return feCloseFork(fork);
}

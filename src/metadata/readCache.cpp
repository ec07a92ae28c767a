#include "metadata/readCache.h"

#include "foundation/byteOrder.h"

#include <algorithm>
#include <new>

namespace {

thread_local uint32_t tReaderCapacity = kReaderCacheCapacity;

// No buffer, no window, no file: what a cache is before it opens and after it closes.
void emptyCache(readCache* cache)
{
    cache->buffer.reset();
    cache->head.reset();
    cache->headValid = 0;
    cache->capacity = 0;
    cache->windowStart = 0;
    cache->valid = 0;
    cache->fileSize = 0;
}

}  // namespace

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
    emptyCache(cache);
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
    // A file the window holds is read whole; of a larger one the first read takes what a reader
    // usually needs at the start.
    cache->valid = cache->fileSize <= cache->capacity ? static_cast<uint32_t>(cache->fileSize)
                                                      : std::min(cache->capacity, kReaderFirstWindow);
    if (cache->valid == 0) return noErr;
    const OSErr readResult = feReadFromFile(fork, 0, cache->valid, cache->buffer.get());
    if (readResult != noErr) cache->valid = 0;
    return readResult;
}

namespace {

// The window is about to leave the start of the file: its bytes become the head, and the window
// gets a buffer of its own. Without memory for one, the cache goes on without a head.
void keepHead(readCache* cache) noexcept
{
    if (cache->head != nullptr || cache->windowStart != 0 || cache->valid == 0) return;
    std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[cache->capacity]);
    if (window == nullptr) return;
    cache->head = std::move(cache->buffer);
    cache->headValid = cache->valid;
    cache->buffer = std::move(window);
}

}  // namespace

OSErr rcReadFromCacheSlowPath(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (cache->buffer == nullptr) return rcNoBufferErr;
    if (const uint8_t* held = rcBytesInCache(cache, position, count)) {
        if (count > 0) std::memmove(destination, held, count);
        return noErr;
    }
    if (count > cache->capacity) return feReadFromFile(cache->forkRef, position, count, destination);

    keepHead(cache);
    // A read that goes on past the window's end is a forward scan, which gets the whole capacity;
    // a jump elsewhere gets a first window again.
    const bool onwards = position >= cache->windowStart && position - cache->windowStart <= cache->valid;
    const uint32_t wanted = onwards ? cache->capacity : std::min(cache->capacity, std::max(count, kReaderFirstWindow));
    cache->windowStart = position;
    if (position >= cache->fileSize) {
        cache->valid = 0;
        return count == 0 && position == cache->fileSize ? noErr : eofErr;
    }
    cache->valid = static_cast<uint32_t>(std::min<uint64_t>(wanted, cache->fileSize - position));
    const OSErr readResult = feReadFromFile(cache->forkRef, position, cache->valid, cache->buffer.get());
    if (readResult != noErr) {
        // Never serve later reads from a buffer that was not filled.
        cache->valid = 0;
        return readResult;
    }
    if (count > cache->valid) return eofErr;
    if (count > 0) std::memmove(destination, cache->buffer.get(), count);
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
    emptyCache(cache);
    const FSIORefNum fork = cache->forkRef;
    cache->forkRef = 0;
    if (fork == 0) return noErr;
    return feCloseFork(fork);
}

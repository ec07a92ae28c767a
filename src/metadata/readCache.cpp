#include "metadata/readCache.h"

#include "foundation/byteOrder.h"

#include <algorithm>
#include <new>

namespace {

thread_local uint32_t tReaderCapacity = kReaderCacheCapacity;

// Copies count bytes at position from the window or the head when they hold them.
bool copyHeld(const readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    const uint8_t* held = rcBytesInCache(cache, position, count);
    if (held == nullptr) return false;
    if (count > 0) std::memmove(destination, held, count);
    return true;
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
    if (forkRef_ != 0 || buffer_ != nullptr) rcCloseCacheAndFile(this);
}

void readCache::empty() noexcept
{
    buffer_.reset();
    head_.reset();
    headValid_ = 0;
    capacity_ = 0;
    windowStart_ = 0;
    valid_ = 0;
    fileSize_ = 0;
}

// Without memory for a buffer of its own, the window goes on without a head.
void readCache::keepHead() noexcept
{
    if (head_ != nullptr || windowStart_ != 0 || valid_ == 0) return;
    std::unique_ptr<uint8_t[]> window(new (std::nothrow) uint8_t[capacity_]);
    if (window == nullptr) return;
    head_ = std::move(buffer_);
    headValid_ = valid_;
    buffer_ = std::move(window);
}

OSErr rcOpenCache(readCache* cache, FSIORefNum fork, uint32_t capacityWanted) noexcept
{
    // The fork first, so that closing closes it even when the open fails.
    cache->forkRef_ = fork;
    cache->empty();
    const OSErr sizeResult = feGetEOF(fork, &cache->fileSize_);
    if (sizeResult != noErr) return sizeResult;

    cache->capacity_ = cache->fileSize_ >= (uint64_t{1} << 32)
        ? capacityWanted
        : static_cast<uint32_t>(std::min<uint64_t>(cache->fileSize_, capacityWanted));
    // An empty file still gets a buffer, so that the cache counts as open.
    cache->buffer_.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(cache->capacity_, 1)]);
    if (cache->buffer_ == nullptr) {
        cache->capacity_ = 0;
        return rcNoBufferErr;
    }
    // A file the window holds is read whole; of a larger one the first read takes what a reader
    // usually needs at the start.
    cache->valid_ = cache->fileSize_ <= cache->capacity_ ? static_cast<uint32_t>(cache->fileSize_)
                                                         : std::min(cache->capacity_, kReaderFirstWindow);
    if (cache->valid_ == 0) return noErr;
    const OSErr readResult = feReadFromFile(fork, 0, cache->valid_, cache->buffer_.get());
    if (readResult != noErr) cache->valid_ = 0;
    return readResult;
}

OSErr readCache::moveWindow(uint64_t position, uint32_t count) noexcept
{
    keepHead();
    // A read that goes on past the window's end is a forward scan, which gets the whole capacity;
    // a jump elsewhere gets a first window again.
    const bool onwards = position >= windowStart_ && position - windowStart_ <= valid_;
    const uint32_t wanted = onwards ? capacity_ : std::min(capacity_, std::max(count, kReaderFirstWindow));
    windowStart_ = position;
    if (position >= fileSize_) {
        valid_ = 0;
        return count == 0 && position == fileSize_ ? noErr : eofErr;
    }
    valid_ = static_cast<uint32_t>(std::min<uint64_t>(wanted, fileSize_ - position));
    const OSErr readResult = feReadFromFile(forkRef_, position, valid_, buffer_.get());
    if (readResult != noErr) {
        // Never serve later reads from a buffer that was not filled.
        valid_ = 0;
        return readResult;
    }
    return count > valid_ ? eofErr : noErr;
}

OSErr rcReadFromCacheSlowPath(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (cache->buffer_ == nullptr) return rcNoBufferErr;
    if (copyHeld(cache, position, count, destination)) return noErr;
    if (count > cache->capacity_) return feReadFromFile(cache->forkRef_, position, count, destination);
    const OSErr moved = cache->moveWindow(position, count);
    if (moved != noErr) return moved;
    if (count > 0) std::memmove(destination, cache->buffer_.get(), count);
    return noErr;
}

const uint8_t* rcReadInPlace(readCache* cache, uint64_t position, uint32_t count) noexcept
{
    if (cache->buffer_ == nullptr) return nullptr;
    if (const uint8_t* held = rcBytesInCache(cache, position, count)) return held;
    if (count > cache->capacity_ || cache->moveWindow(position, count) != noErr) return nullptr;
    return cache->buffer_.get();
}

Handle rcReadBlockFromCache(readCache* cache, uint64_t position, uint32_t count) noexcept
{
    const uint64_t fileSize = rcFileSize(cache);
    if (position > fileSize || count > fileSize - position) return std::nullopt;
    Handle block = NewHandleClear(count);
    if (!block) return std::nullopt;
    if (rcReadFromCache(cache, position, count, block->data()) != noErr) return std::nullopt;
    return block;
}

OSErr rcReadKeepingWindow(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (cache->buffer_ == nullptr) return rcNoBufferErr;
    if (copyHeld(cache, position, count, destination)) return noErr;
    if (position > cache->fileSize_ || count > cache->fileSize_ - position) return eofErr;
    return feReadFromFile(cache->forkRef_, position, count, destination);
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
    cache->empty();
    const FSIORefNum fork = cache->forkRef_;
    cache->forkRef_ = 0;
    if (fork == 0) return noErr;
    return feCloseFork(fork);
}

void rcCloseCacheKeepingFile(readCache* cache) noexcept
{
    cache->empty();
    cache->forkRef_ = 0;
}

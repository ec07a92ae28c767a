#pragma once
// One window of up to capacity bytes over an open fork, read at absolute positions. A read inside
// the window is a copy; any other read moves the window to start at the read's position; a read
// larger than the window goes straight to the file. A file no larger than the capacity is read
// whole at the open; of a larger one the window takes a first few KiB, and the whole capacity
// once reads go on past its end. What the window held at the start of the file stays at hand
// when it moves on: readers come back to a file's first bytes after a jump to its end (an MP3's
// tag after its first frame, an MPEG-4 file's top-level atoms after its 'moov').

#include "foundation/carbonStandIns.h"
#include "foundation/fileEngine.h"
#include "metadata/readRequest.h"

#include <cstdint>
#include <cstring>
#include <memory>

enum : OSErr {
    rcNoBufferErr = -108,  // allocation failed, or the cache was never opened
};

enum : uint16_t {
    rcBigEndian = 7,
    rcLittleEndian = 13,
};

// The capacity every reader asks for, unless a test or fuzzer on this thread chose another with
// ScopedReaderCacheCapacity, so that inputs also cross window boundaries.
inline constexpr uint32_t kReaderCacheCapacity = 65536;
// What a window takes when it opens on a file larger than the cache, or moves by a jump: an ID3
// tag's texts and the first MPEG frames, an MPEG-4 file's 'ftyp' and the start of its 'moov', a
// chunk file's headers. A read that goes on past it grows the window to the whole capacity.
inline constexpr uint32_t kReaderFirstWindow = 8192;
uint32_t rcReaderCapacity() noexcept;

class ScopedReaderCacheCapacity {
public:
    explicit ScopedReaderCacheCapacity(uint32_t capacity) noexcept;
    ~ScopedReaderCacheCapacity();
    ScopedReaderCacheCapacity(const ScopedReaderCacheCapacity&) = delete;
    ScopedReaderCacheCapacity& operator=(const ScopedReaderCacheCapacity&) = delete;

private:
    uint32_t previous_;
};

// The bytes the window holds now, for a scan that reads them in place; count is 0 when it holds
// none. They stay valid until the next read.
struct rcWindowBytes {
    const uint8_t* bytes = nullptr;
    uint64_t start = 0;  // the file position of bytes[0]
    uint32_t count = 0;
};

// Owns its buffer and, from rcOpenCache on, the fork: rcCloseCacheAndFile (or the destructor,
// when nobody called it) frees the one and closes the other. Readers know it by the rc calls
// alone.
class readCache {
public:
    readCache() = default;
    readCache(const readCache&) = delete;
    readCache& operator=(const readCache&) = delete;
    ~readCache();

private:
    friend OSErr rcOpenCache(readCache* cache, FSIORefNum fork, uint32_t capacityWanted) noexcept;
    friend OSErr rcReadFromCacheSlowPath(
        readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept;
    friend OSErr rcReadKeepingWindow(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept;
    friend const uint8_t* rcReadInPlace(readCache* cache, uint64_t position, uint32_t count) noexcept;
    friend OSErr rcCloseCacheAndFile(readCache* cache) noexcept;
    // Frees the buffers and lets go of the fork without closing it: for a file its caller opened.
    void rcCloseCacheKeepingFile(readCache* cache) noexcept;
    friend void rcCloseCacheKeepingFile(readCache* cache) noexcept;
    friend void rcSetRequest(readCache* cache, const amdReadRequest& request) noexcept;
    friend uint64_t rcFileSize(const readCache* cache) noexcept;
    friend uint32_t rcCapacity(const readCache* cache) noexcept;
    friend const amdReadRequest& rcRequest(const readCache* cache) noexcept;
    friend rcWindowBytes rcWindow(const readCache* cache) noexcept;
    friend const uint8_t* rcBytesInWindow(const readCache* cache, uint64_t position, uint32_t count) noexcept;
    friend const uint8_t* rcBytesInCache(const readCache* cache, uint64_t position, uint32_t count) noexcept;

    // No buffer, no window, no file size: before the open and after the close.
    void empty() noexcept;
    // The window is about to leave the start of the file: its bytes become the head.
    void keepHead() noexcept;
    // The window moves to position for a read of count bytes, no more than the capacity.
    OSErr moveWindow(uint64_t position, uint32_t count) noexcept;

    FSIORefNum forkRef_ = 0;
    uint32_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    uint64_t windowStart_ = 0;
    uint32_t valid_ = 0;
    uint64_t fileSize_ = 0;
    // The file's first headValid_ bytes, once the window has left them.
    std::unique_ptr<uint8_t[]> head_;
    uint32_t headValid_ = 0;
    // What the reader's caller asked of this read; readers look at it where they meet a picture.
    amdReadRequest request_;
};

OSErr rcOpenCache(readCache* cache, FSIORefNum fork, uint32_t capacityWanted) noexcept;
OSErr rcReadFromCacheSlowPath(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept;
OSErr rcReadUInt32FromCache(readCache* cache, uint64_t position, uint16_t byteOrder, uint32_t* result) noexcept;
OSErr rcCloseCacheAndFile(readCache* cache) noexcept;

// Reads count bytes at position and leaves the window where it is: from the window or the head
// when they hold the bytes, else straight from the file. For small reads among bytes that a
// reader steps over, which would each fill a window that nothing else reads.
OSErr rcReadKeepingWindow(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept;

// Where the cache holds count bytes at position, read into the window when it does not hold them
// yet (the window moves as for rcReadFromCache); null when the file does not hold them, when count
// is larger than the capacity or when the read fails. For a scan of a block in place, without a
// copy; the pointer holds until the next read.
const uint8_t* rcReadInPlace(readCache* cache, uint64_t position, uint32_t count) noexcept;

// Reads count bytes at position into a new block: null when the file does not hold them (checked
// before anything of that size is allocated), when memory runs out, or when the read fails.
Handle rcReadBlockFromCache(readCache* cache, uint64_t position, uint32_t count) noexcept;

// The size of the file when the cache was opened on it.
inline uint64_t rcFileSize(const readCache* cache) noexcept { return cache->fileSize_; }
// The most the window holds; smaller windows cross boundaries more often.
inline uint32_t rcCapacity(const readCache* cache) noexcept { return cache->capacity_; }
// What the caller of the read wants of the file.
inline const amdReadRequest& rcRequest(const readCache* cache) noexcept { return cache->request_; }
inline void rcSetRequest(readCache* cache, const amdReadRequest& request) noexcept { cache->request_ = request; }

inline rcWindowBytes rcWindow(const readCache* cache) noexcept
{
    if (cache->buffer_ == nullptr) return {};
    return {cache->buffer_.get(), cache->windowStart_, cache->valid_};
}

// Where the window holds count bytes at position; null when it does not.
inline const uint8_t* rcBytesInWindow(const readCache* cache, uint64_t position, uint32_t count) noexcept
{
    if (cache->buffer_ != nullptr && count <= cache->valid_ && position >= cache->windowStart_ &&
        position - cache->windowStart_ <= cache->valid_ - count)
        return cache->buffer_.get() + (position - cache->windowStart_);
    return nullptr;
}

// Where the cache already holds count bytes at position, in the window or the head; null when it
// does not. The pointer holds until the next read.
inline const uint8_t* rcBytesInCache(const readCache* cache, uint64_t position, uint32_t count) noexcept
{
    if (const uint8_t* held = rcBytesInWindow(cache, position, count)) return held;
    if (cache->head_ != nullptr && position <= cache->headValid_ && count <= cache->headValid_ - position)
        return cache->head_.get() + position;
    return nullptr;
}

// The hit is inline: a frame search makes one such read per byte of the file.
inline OSErr rcReadFromCache(readCache* cache, uint64_t position, uint32_t count, void* destination) noexcept
{
    if (const uint8_t* held = rcBytesInWindow(cache, position, count)) {
        if (count > 0) std::memmove(destination, held, count);
        return noErr;
    }
    return rcReadFromCacheSlowPath(cache, position, count, destination);
}

#include "metadata/mp4/aacAtoms.h"

#include "foundation/byteOrder.h"

#include <algorithm>

namespace {

constexpr OSErr kAtomNotFound = -1;
constexpr uint32_t kLargeSizeCode = 1;
constexpr uint32_t kMeta = fourCharCode("meta");
constexpr uint32_t kFullAtomFields = 4;  // version and flags
static_assert(sizeof(QTAtomHeader) == kAtomHeaderLength);

}  // namespace

void aacSwapAtom(QTAtomHeader* header) noexcept
{
    header->size = fromStoredBigEndian(header->size);
    header->type = fromStoredBigEndian(header->type);
}

OSErr aacReadAtomHeader(readCache* cache, uint64_t position, QTAtomHeader* header) noexcept
{
    const OSErr result = rcReadFromCache(cache, position, kAtomHeaderLength, header);
    if (result == noErr) aacSwapAtom(header);
    return result;
}

OSErr aacAtomSize(
    readCache* cache, uint64_t position, const QTAtomHeader& header, uint64_t* size, uint32_t* headerLength) noexcept
{
    *size = header.size;
    *headerLength = kAtomHeaderLength;
    if (header.size != kLargeSizeCode) return noErr;
    uint8_t bytes[8];
    const OSErr result = rcReadFromCache(cache, position + kAtomHeaderLength, sizeof bytes, bytes);
    if (result != noErr) return result;
    *size = bigEndian64(bytes);
    *headerLength = kLargeAtomHeaderLength;
    return noErr;
}

bool aacSpanOfAtom(
    readCache* cache, uint64_t start, const QTAtomHeader& header, uint64_t limit, AtomSpan* span) noexcept
{
    limit = std::min(limit, rcFileSize(cache));
    uint64_t size = 0;
    uint32_t headerLength = 0;
    if (aacAtomSize(cache, start, header, &size, &headerLength) != noErr) return false;
    if (start >= limit || limit - start < headerLength) return false;
    if (header.size != 0 && size < headerLength) return false;  // cannot hold its own header
    span->start = start;
    span->body = start + headerLength;
    span->end = header.size == 0 || size > limit - start ? limit : start + size;
    return true;
}

bool aacAtomAt(readCache* cache, uint64_t start, uint64_t limit, QTAtomHeader* header, AtomSpan* span) noexcept
{
    if (start >= limit || limit - start < kAtomHeaderLength) return false;
    return aacReadAtomHeader(cache, start, header) == noErr && aacSpanOfAtom(cache, start, *header, limit, span);
}

OSErr findQTAtom(uint32_t type, uint64_t* position, uint64_t limit, readCache* cache, QTAtomHeader* header) noexcept
{
    // Nothing is followed past the end of the file, whatever limit the caller gives.
    const uint64_t end = std::min(limit, rcFileSize(cache));
    for (uint32_t visited = 0; visited < kMaxAtomsPerSearch; ++visited) {
        if (*position >= limit || limit - *position < kAtomHeaderLength) return kAtomNotFound;
        const OSErr headerResult = aacReadAtomHeader(cache, *position, header);
        if (headerResult != noErr) return headerResult;
        if (header->type == type) return noErr;
        uint64_t size = 0;
        uint32_t headerLength = 0;
        const OSErr sizeResult = aacAtomSize(cache, *position, *header, &size, &headerLength);
        if (sizeResult != noErr) return sizeResult;
        if (size < headerLength) return kAtomNotFound;  // 0 ends the chain; others cannot hold their header
        // By subtraction, so that no size can overflow the position.
        if (*position >= end || size >= end - *position) return kAtomNotFound;
        *position += size;
    }
    return kAtomNotFound;
}

bool aacFindChild(readCache* cache, const AtomSpan& parent, uint32_t type, AtomSpan* child) noexcept
{
    uint64_t position = parent.body;
    QTAtomHeader header;
    return findQTAtom(type, &position, parent.end, cache, &header) == noErr &&
        aacSpanOfAtom(cache, position, header, parent.end, child);
}

bool aacFindPath(
    readCache* cache, const AtomSpan& parent, std::initializer_list<uint32_t> path, AtomSpan* found) noexcept
{
    AtomSpan span = parent;
    for (const uint32_t type : path) {
        AtomSpan child;
        if (!aacFindChild(cache, span, type, &child)) return false;
        if (type == kMeta) {
            if (child.end - child.body < kFullAtomFields) return false;
            child.body += kFullAtomFields;
        }
        span = child;
    }
    *found = span;
    return true;
}

bool aacReadInSpan(readCache* cache, const AtomSpan& span, uint64_t offset, uint32_t count, uint8_t* bytes) noexcept
{
    const uint64_t bodyLength = span.end - span.body;
    if (offset > bodyLength || count > bodyLength - offset) return false;
    return rcReadFromCache(cache, span.body + offset, count, bytes) == noErr;
}

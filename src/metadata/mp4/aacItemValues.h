#pragma once
// The children of one metadata item: its 'data' atoms (value type, locale, value), and the
// 'mean' and 'name' of a freeform item; their values as text, as numbers, and as stored.

#include "foundation/byteOrder.h"
#include "metadata/mp4/aacAtoms.h"

#include <algorithm>
#include <cstdint>
#include <optional>

// The well-known value types that writers give a 'data' atom.
enum : uint32_t {
    aacValueImplicit = 0,  // by the item's type: 'trkn', 'disk', 'gnre'
    aacValueUtf8 = 1,
    aacValueUtf16 = 2,  // big-endian
    aacValueJpeg = 13,
    aacValuePng = 14,
    aacValueSigned = 21,    // big-endian, 1 to 8 bytes
    aacValueUnsigned = 22,  // likewise
    aacValueBmp = 27,
};

struct ItemChild {
    uint32_t type = 0;       // 'data', 'mean', 'name' …
    uint64_t body = 0;       // the value: behind value type and locale, or behind version and flags
    uint32_t length = 0;     // bytes of it
    uint32_t valueType = 0;  // 'data' only
};

// An item holds a handful of values; a list of pictures can hold more, but not without end.
inline constexpr uint32_t kMaxChildrenPerItem = 1024;

// The child atoms of the item of itemSize bytes at item, in order, each to each(const ItemChild&),
// which answers false to stop. A child that cannot hold its fields or runs past the item ends
// the walk; false then, or when a read fails.
template <class Each> bool aacForEachItemChild(readCache* cache, uint64_t item, uint32_t itemSize, Each&& each)
{
    constexpr uint32_t kDataFields = 16;             // header, value type, locale
    constexpr uint32_t kOtherFields = 12;            // header, version and flags
    if (itemSize < kAtomHeaderLength) return false;  // not even its own header
    uint32_t offset = kAtomHeaderLength;
    for (uint32_t children = 0; children < kMaxChildrenPerItem && itemSize - offset >= kAtomHeaderLength; ++children) {
        uint8_t fields[kDataFields];
        const uint32_t readable = std::min(itemSize - offset, kDataFields);
        if (rcReadFromCache(cache, item + offset, readable, fields) != noErr) return false;
        const uint32_t size = bigEndian32(fields);
        ItemChild child;
        child.type = bigEndian32(fields + 4);
        const uint32_t headLength = child.type == fourCharCode("data") ? kDataFields : kOtherFields;
        if (size < headLength || size > itemSize - offset) return false;  // and so readable >= headLength
        if (child.type == fourCharCode("data")) child.valueType = bigEndian32(fields + 8) & 0xFFFFFFu;
        child.body = item + offset + headLength;
        child.length = size - headLength;
        if (!each(child)) return true;
        offset += size;
    }
    return true;
}

// A text value: UTF-8 (and what a writer left untyped), or UTF-16; null for other types, for a
// value that cannot be read, and past maxBytes.
NMBStringRef aacChildText(readCache* cache, const ItemChild& child, uint32_t maxBytes) noexcept;

// An integer value of 1 to 8 bytes, signed for type 21, unsigned for 22 and untyped ones.
std::optional<int64_t> aacChildInteger(readCache* cache, const ItemChild& child) noexcept;

// The value as the list of every tag shows it: texts and numbers as they read, 'trkn' and
// 'disk' as "3/12", anything else as "<N bytes>".
NMBStringRef aacChildAsStored(readCache* cache, uint32_t itemType, const ItemChild& child) noexcept;

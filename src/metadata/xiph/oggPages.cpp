#include "metadata/xiph/oggPages.h"

#include "foundation/byteOrder.h"
#include "metadata/readCache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string.h>  // memrchr

namespace {

constexpr size_t kCrcOffset = 22;
// Each capture pattern in the tail costs a checksum over up to a page: audio bytes that repeat
// the pattern must not make the search quadratic.
constexpr uint32_t kMaxTailCandidates = 256;

// Tables for sixteen bytes at a time: table k gives a byte's remainder followed by k zero bytes,
// since a page's body is most of what a read of the file costs.
constexpr std::array<std::array<uint32_t, 256>, 16> kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, 16> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i) tables[k][i] = tables[k - 1][i] << 8 ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}();

// The remainder after four bytes held in word (first byte highest) when table offset counts the
// bytes that follow them.
inline uint32_t crcWord(uint32_t word, size_t offset)
{
    const auto& t = kCrcTables;
    return t[offset + 3][word >> 24] ^ t[offset + 2][word >> 16 & 0xFF] ^ t[offset + 1][word >> 8 & 0xFF] ^
        t[offset][word & 0xFF];
}

uint32_t crcOf(uint32_t crc, const uint8_t* bytes, size_t count)
{
    size_t i = 0;
    for (; count - i >= 16; i += 16)
        crc = crcWord(crc ^ bigEndian32(bytes + i), 12) ^ crcWord(bigEndian32(bytes + i + 4), 8) ^
            crcWord(bigEndian32(bytes + i + 8), 4) ^ crcWord(bigEndian32(bytes + i + 12), 0);
    for (; count - i >= 4; i += 4) crc = crcWord(crc ^ bigEndian32(bytes + i), 0);
    for (; i < count; ++i) crc = crc << 8 ^ kCrcTables[0][(crc >> 24 ^ bytes[i]) & 0xFF];
    return crc;
}

bool checksumHolds(const uint8_t* bytes, const oggPageView& page)
{
    return oggPageCrc(bytes, page.length) == littleEndian32(bytes + kCrcOffset);
}

// The granule position of the stream's last page in the count bytes that end the file; 0 when no
// page there carries one.
uint64_t lastGranuleIn(readCache* cache, uint32_t serial, uint32_t count, bool* endsInAnotherStream)
{
    bool lastPageSeen = false;
    const uint64_t fileSize = rcFileSize(cache);
    const Handle tail = rcReadBlockFromCache(cache, fileSize - count, count);
    if (!tail || count < kOggPageHeaderLength) return 0;
    const uint8_t* bytes = tail->data();
    uint32_t candidates = 0;
    // memrchr jumps to each 'O' at the speed of the C library, not a byte at a time.
    for (size_t end = count - kOggPageHeaderLength + 1; end > 0 && candidates < kMaxTailCandidates;) {
        const void* found = memrchr(bytes, 'O', end);
        if (found == nullptr) break;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
        end = at;
        if (std::memcmp(bytes + at, "OggS", 4) != 0) continue;
        ++candidates;
        oggPageView page;
        // Positions are signed: -1 marks a page on which no packet ends, and no other negative is one.
        // The header rules a candidate out before its checksum costs a pass over its body.
        if (!oggPageHeaderAt(bytes + at, count - at, &page)) continue;
        if (page.serial != serial) {
            // The last whole page of the file, when it is another stream's: the file is chained.
            if (!lastPageSeen && endsInAnotherStream != nullptr && checksumHolds(bytes + at, page)) {
                lastPageSeen = true;
                *endsInAnotherStream = true;
            }
            continue;
        }
        if (page.granule < kOggFirstNegativeGranule && checksumHolds(bytes + at, page)) return page.granule;
    }
    return 0;
}

}  // namespace

uint32_t oggPageCrc(const uint8_t* page, size_t count) noexcept
{
    constexpr uint8_t kZeros[4] = {};
    const size_t head = std::min(count, kCrcOffset);
    uint32_t crc = crcOf(0, page, head);
    // The checksum field itself counts as zeros.
    crc = crcOf(crc, kZeros, std::min(count, kCrcOffset + 4) - head);
    return count > kCrcOffset + 4 ? crcOf(crc, page + kCrcOffset + 4, count - kCrcOffset - 4) : crc;
}

// The page whose header lies at bytes, when count bytes hold all of it; its checksum is not
// checked.
bool oggPageHeaderAt(const uint8_t* bytes, size_t count, oggPageView* page) noexcept
{
    if (count < kOggPageHeaderLength || std::memcmp(bytes, "OggS", 4) != 0 || bytes[4] != 0) return false;
    const uint8_t segments = bytes[26];
    if (count - kOggPageHeaderLength < segments) return false;
    size_t bodySize = 0;
    for (size_t i = 0; i < segments; ++i) bodySize += bytes[kOggPageHeaderLength + i];
    if (count - kOggPageHeaderLength - segments < bodySize) return false;
    const size_t length = kOggPageHeaderLength + segments + bodySize;
    page->type = bytes[5];
    page->granule = uint64_t{littleEndian32(bytes + 6)} | uint64_t{littleEndian32(bytes + 10)} << 32;
    page->serial = littleEndian32(bytes + 14);
    page->sequence = littleEndian32(bytes + 18);
    page->segments = segments;
    page->lacing = bytes + kOggPageHeaderLength;
    page->body = page->lacing + segments;
    page->length = length;
    return true;
}

// The page whose header lies at bytes, when count bytes hold all of it and its checksum holds.
bool oggPageAt(const uint8_t* bytes, size_t count, oggPageView* page) noexcept
{
    return oggPageHeaderAt(bytes, count, page) && checksumHolds(bytes, *page);
}

// Reads the page at position through the cache into buffer; false at the end of the file, or
// where no whole page with a good checksum is.
bool oggReadPage(readCache* cache, uint64_t position, std::vector<uint8_t>* buffer, oggPageView* page, bool keepWindow)
{
    const uint64_t fileSize = rcFileSize(cache);
    if (position >= fileSize || fileSize - position < kOggPageHeaderLength) return false;
    uint8_t header[kOggPageHeaderLength];
    if (rcReadFromCache(cache, position, sizeof header, header) != noErr) return false;
    const uint64_t lacingEnd = kOggPageHeaderLength + uint64_t{header[26]};
    if (fileSize - position < lacingEnd) return false;
    buffer->resize(kOggPageHeaderLength + header[26]);
    if (rcReadFromCache(cache, position, static_cast<uint32_t>(buffer->size()), buffer->data()) != noErr) return false;
    uint64_t length = lacingEnd;
    for (size_t i = kOggPageHeaderLength; i < lacingEnd; ++i) length += (*buffer)[i];
    if (fileSize - position < length) return false;
    buffer->resize(static_cast<size_t>(length));
    const auto count = static_cast<uint32_t>(length);
    const OSErr read = keepWindow ? rcReadKeepingWindow(cache, position, count, buffer->data())
                                  : rcReadFromCache(cache, position, count, buffer->data());
    if (read != noErr) return false;
    return oggPageAt(buffer->data(), buffer->size(), page);
}

// The last page is most often a short one, so a short tail is read first. The search goes back
// from the end, so a page it finds there is the one the longest tail gives too.
uint64_t oggLastGranule(readCache* cache, uint32_t serial, bool* endsInAnotherStream) noexcept
{
    if (endsInAnotherStream != nullptr) *endsInAnotherStream = false;
    constexpr uint32_t kFirstTail = 8192;
    const uint64_t fileSize = rcFileSize(cache);
    const uint32_t longest = static_cast<uint32_t>(std::min<uint64_t>(fileSize, kOggMaxPageSize));
    if (longest > kFirstTail) {
        if (const uint64_t granule = lastGranuleIn(cache, serial, kFirstTail, endsInAnotherStream); granule != 0)
            return granule;
    }
    return lastGranuleIn(cache, serial, longest, endsInAnotherStream);
}

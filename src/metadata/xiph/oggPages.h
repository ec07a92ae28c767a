#pragma once
// Ogg pages: the page header, its checksum, reading a page through the read cache, and the search
// of a file's tail for a stream's last granule position.

#include "metadata/readCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The largest page the format allows: header, 255 lacing values, 255 segments of 255 bytes.
inline constexpr uint32_t kOggMaxPageSize = 27 + 255 + 255 * 255;
inline constexpr size_t kOggPageHeaderLength = 27;
// Header type flags.
inline constexpr uint8_t kOggContinuedPacket = 0x01;
inline constexpr uint8_t kOggFirstPage = 0x02;
inline constexpr uint8_t kOggLastPage = 0x04;
// A granule position from here up stands for none (-1: no packet ends on the page).
inline constexpr uint64_t kOggFirstNegativeGranule = uint64_t{1} << 63;

struct oggPageView {
    uint8_t type = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    uint32_t sequence = 0;
    uint8_t segments = 0;
    const uint8_t* lacing = nullptr;  // into the page's bytes
    const uint8_t* body = nullptr;
    size_t length = 0;  // header, lacing values and body
};

// The page checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with its
// checksum field read as zero.
uint32_t oggPageCrc(const uint8_t* page, size_t count) noexcept;

// The page whose header lies at bytes, when count bytes hold all of it; its checksum is not
// checked.
bool oggPageHeaderAt(const uint8_t* bytes, size_t count, oggPageView* page) noexcept;
// The same, when its checksum holds too.
bool oggPageAt(const uint8_t* bytes, size_t count, oggPageView* page) noexcept;

// Reads the page at position through the cache into buffer (which may throw std::bad_alloc);
// false at the end of the file, or where no whole page with a good checksum is. With keepWindow, a
// page that runs past the window is read beside it rather than fill it anew.
bool oggReadPage(
    readCache* cache, uint64_t position, std::vector<uint8_t>* buffer, oggPageView* page, bool keepWindow = false);

// The granule position of the stream's last page, found from the end of the file back; 0 when
// no page of the stream in the last kOggMaxPageSize bytes carries one. *endsInAnotherStream, when
// given, tells whether the file's last page belongs to another stream (a chained file's next link).
uint64_t oggLastGranule(readCache* cache, uint32_t serial, bool* endsInAnotherStream = nullptr) noexcept;

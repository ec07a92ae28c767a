#pragma once
// Numbers from bytes as the formats store them: ID3, MPEG-4 and AIFF most significant byte
// first, RIFF least significant first; four-character codes; and the arithmetic the readers do
// on such numbers.

#include <cstdint>
#include <cstring>

constexpr uint16_t bigEndian16(const uint8_t* b) noexcept { return static_cast<uint16_t>(b[0] << 8 | b[1]); }
constexpr uint32_t bigEndian24(const uint8_t* b) noexcept
{
    return uint32_t{b[0]} << 16 | uint32_t{b[1]} << 8 | uint32_t{b[2]};
}
constexpr uint32_t bigEndian32(const uint8_t* b) noexcept
{
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}
constexpr uint64_t bigEndian64(const uint8_t* b) noexcept
{
    return uint64_t{bigEndian32(b)} << 32 | bigEndian32(b + 4);
}
// ID3v2's sizes: seven bits a byte. The bytes as they are: a top bit that should be clear still counts.
constexpr uint32_t synchsafe32(const uint8_t* b) noexcept
{
    return (uint32_t{b[0]} << 21) + (uint32_t{b[1]} << 14) + (uint32_t{b[2]} << 7) + uint32_t{b[3]};
}
constexpr uint16_t littleEndian16(const uint8_t* b) noexcept { return static_cast<uint16_t>(b[0] | b[1] << 8); }
constexpr uint32_t littleEndian32(const uint8_t* b) noexcept
{
    return uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | uint32_t{b[0]};
}
constexpr uint64_t littleEndian64(const uint8_t* b) noexcept
{
    return uint64_t{littleEndian32(b + 4)} << 32 | littleEndian32(b);
}

// A 32-bit word as it lies in memory holding four bytes in file order, and back: for records
// that keep their numbers big-endian whatever the host.
inline uint32_t fromStoredBigEndian(uint32_t stored) noexcept
{
    uint8_t bytes[4];
    std::memcpy(bytes, &stored, sizeof bytes);
    return bigEndian32(bytes);
}
inline uint32_t toStoredBigEndian(uint32_t value) noexcept
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    uint32_t stored = 0;
    std::memcpy(&stored, bytes, sizeof stored);
    return stored;
}

// value × factor ÷ divisor, truncated, without the product's overflow for a small factor (a
// count of bytes or samples into milliseconds); 0 for a divisor of 0.
constexpr uint64_t scaledQuotient(uint64_t value, uint64_t factor, uint64_t divisor) noexcept
{
    if (divisor == 0) return 0;
    return value / divisor * factor + value % divisor * factor / divisor;
}

// A 64-bit count for a 32-bit field: the largest value where it does not fit.
constexpr uint32_t saturated32(uint64_t value) noexcept
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// Four-character codes: the first character is the most significant byte.
constexpr uint32_t fourCharCode(const char (&code)[5]) noexcept
{
    return static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
        static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
        static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
        static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

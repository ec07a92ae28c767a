#pragma once
// MPEG-4 files and their parts for the tests: atoms with their fields one per line, sample
// entries with their codec boxes, AudioSpecificConfig bits, and reading the bytes back.

#include "metadata/mp4/aacAtoms.h"
#include "metadata/mp4/aacTags.h"
#include "support/byteBuilders.h"
#include "support/memoryFiles.h"
#include "support/readerSweeps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline constexpr uint8_t kStereo = 0;
inline constexpr uint8_t kMono = 3;
inline constexpr uint32_t kUTF8Value = 1;
inline constexpr uint32_t kJPEGValue = 13;

// Item types that begin with the copyright sign, the byte 0xA9.
std::string sign(std::string_view rest);

// 32 bytes, so that a 'moov' right behind it has its 'mvhd' at 40.
Bytes ftyp();

// Version 0: 32-bit times.
Bytes mvhd(uint32_t timeScale, uint32_t duration);

// Version 1: 64-bit times.
Bytes mvhdVersion1(uint32_t timeScale, uint64_t duration);

Bytes handlerAtom(std::string_view handler);

// An item whose value is in its 'data' atom: value type, locale, value.
Bytes item(std::string_view type, const Bytes& value, uint32_t valueType = kUTF8Value);

Bytes textItem(std::string_view type, std::string_view text);

// '----' with its 'mean' and 'name' (each behind version and flags), then a UTF-8 value.
Bytes freeformItem(std::string_view name, std::string_view text, std::string_view mean = "com.apple.iTunes");

Bytes ilst(std::initializer_list<Bytes> items);

// 'udta' > 'meta' (version, flags, a handler) > the list and whatever follows it in 'meta'.
Bytes udta(std::initializer_list<Bytes> metaChildren);

Bytes mdat(size_t soundBytes);

// A movie-first file whose 'mvhd' is at 40, grown to fileSize by a trailing 'mdat'.
Bytes movieFirst(const Bytes& movieHeader, size_t fileSize);

// A movie-first file with 'mdat' atoms of these sizes, headers included, behind the movie.
Bytes movieThenSound(const Bytes& movieHeader, std::initializer_list<uint32_t> mediaSizes);

Bytes taggedFile(std::initializer_list<Bytes> items);

// The bits of an AudioSpecificConfig, most significant first, padded with zeros.
class BitWriter {
public:
    BitWriter& bits(uint64_t value, int count)  // up to 64 bits: a FLAC STREAMINFO field takes 36
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> bit & 1) != 0) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 0x80 >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    const Bytes& get() const { return bytes_; }

private:
    Bytes bytes_;
    unsigned used_ = 0;
};

inline constexpr uint32_t kAACLowComplexity = 2;

inline constexpr uint32_t kIndex44100 = 4;

inline constexpr uint32_t kIndex22050 = 7;

inline constexpr uint32_t kExplicitFrequency = 15;

Bytes audioSpecificConfig(uint32_t objectType, uint32_t frequencyIndex, uint32_t channels, uint32_t frequency = 0);

// HE-AAC signalled by its object type: the core's fields, then the output index and the core type.
Bytes sbrConfig(uint32_t objectType, uint32_t coreIndex, uint32_t channels, uint32_t outputIndex);

// HE-AAC signalled behind an AAC LC configuration: sync word 0x2B7, object type 5, the SBR flag.
Bytes explicitSbrConfig(uint32_t coreIndex, uint32_t channels, uint32_t outputIndex);

// The 'alac' box: version and flags, then the configuration whose 9th byte counts the channels
// and whose last word is the rate.
Bytes alacBox(uint32_t rate, uint8_t channels, uint8_t bitDepth = 16);

// 'dfLa' with a STREAMINFO block: 20 bits of rate, 3 of channels less one, 5 of bits less one.
Bytes dfLaBox(uint32_t rate, uint32_t channels, uint32_t bitsPerSample = 16);

Bytes dOpsBox(uint8_t channels);

// A QuickTime version 2 sound entry: a 64-bit float rate and a 32-bit channel count.
Bytes version2Entry(std::string_view type, double rate, uint32_t channels, uint32_t bitsPerChannel = 16);

// A descriptor whose length takes one byte, or four as some writers write it.
Bytes descriptor(uint8_t tag, const Bytes& body, int lengthBytes = 1);

Bytes esds(const Bytes& config, int lengthBytes = 1, uint8_t streamFlags = 0, const Bytes& flagFields = {});

struct EntryFields {
    uint16_t channels = 2;
    uint32_t sampleRate = 44100u << 16;  // 16.16
    uint16_t version = 0;
    uint16_t sampleSize = 16;  // bits
};

Bytes sampleEntry(std::string_view type, EntryFields fields, const Bytes& children = {});

// Version 0 holds 32-bit times, version 1 64-bit ones.
Bytes mdhd(uint32_t timeScale, uint64_t duration, uint8_t version = 0);

// A track whose media header says nothing unless one is given.
Bytes track(std::string_view handler, const Bytes& entry, const Bytes& mediaHeader = atom("mdhd", Bytes(24)));

Bytes fileWithTracks(std::initializer_list<Bytes> tracks);

MemoryRead readM4A(const Bytes& file);

// A cache over bytes held in memory, for the calls that take one.
class CachedBytes {
public:
    explicit CachedBytes(const Bytes& bytes, uint32_t capacity = kReaderCacheCapacity)
    {
        fork_ = feOpenExistingDataFile(files_.add("atoms", bytes), 0);
        EXPECT_NE(fork_, 0);
        EXPECT_EQ(rcOpenCache(&cache_, fork_, capacity), noErr);
    }
    ~CachedBytes() { rcCloseCacheAndFile(&cache_); }
    CachedBytes(const CachedBytes&) = delete;
    CachedBytes& operator=(const CachedBytes&) = delete;

    readCache* cache() { return &cache_; }
    MemoryFiles& files() { return files_; }

private:
    MemoryFiles files_;
    FSIORefNum fork_ = 0;
    readCache cache_;
};

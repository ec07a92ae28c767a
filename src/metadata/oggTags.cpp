#include "metadata/oggTags.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/flacTags.h"
#include "metadata/vorbisComments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t kPageHeaderLength = 27;
constexpr size_t kCrcOffset = 22;
constexpr uint8_t kContinuedPacket = 0x01;
constexpr uint8_t kFirstPage = 0x02;
constexpr uint64_t kFirstNegativeGranule = uint64_t{1} << 63;
constexpr uint32_t kOpusRate = 48000;
// Each capture pattern in the tail costs a checksum over up to a page: audio bytes that repeat
// the pattern must not make the search quadratic.
constexpr uint32_t kMaxTailCandidates = 256;

// Tables for eight bytes at a time: table k gives a byte's remainder followed by k zero bytes,
// since a page's body is most of what a read of the file costs.
constexpr std::array<std::array<uint32_t, 256>, 8> kCrcTables = [] {
    std::array<std::array<uint32_t, 256>, 8> tables{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        tables[0][i] = crc;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (uint32_t i = 0; i < 256; ++i) tables[k][i] = tables[k - 1][i] << 8 ^ tables[0][tables[k - 1][i] >> 24];
    return tables;
}();

uint32_t crcOf(uint32_t crc, const uint8_t* bytes, size_t count)
{
    const auto& t = kCrcTables;
    size_t i = 0;
    for (; count - i >= 8; i += 8) {
        const uint32_t high = crc ^ bigEndian32(bytes + i);
        const uint32_t low = bigEndian32(bytes + i + 4);
        crc = t[7][high >> 24] ^ t[6][high >> 16 & 0xFF] ^ t[5][high >> 8 & 0xFF] ^ t[4][high & 0xFF] ^
            t[3][low >> 24] ^ t[2][low >> 16 & 0xFF] ^ t[1][low >> 8 & 0xFF] ^ t[0][low & 0xFF];
    }
    for (; i < count; ++i) crc = crc << 8 ^ t[0][(crc >> 24 ^ bytes[i]) & 0xFF];
    return crc;
}

struct Page {
    uint8_t type = 0;
    uint64_t granule = 0;
    uint32_t serial = 0;
    uint8_t segments = 0;
    const uint8_t* lacing = nullptr;  // into the page's bytes
    const uint8_t* body = nullptr;
    size_t length = 0;  // header, lacing values and body
};

// The page whose header lies at bytes, when count bytes hold all of it; its checksum is not
// checked.
bool pageHeaderAt(const uint8_t* bytes, size_t count, Page* page)
{
    if (count < kPageHeaderLength || std::memcmp(bytes, "OggS", 4) != 0 || bytes[4] != 0) return false;
    const uint8_t segments = bytes[26];
    if (count - kPageHeaderLength < segments) return false;
    size_t bodySize = 0;
    for (size_t i = 0; i < segments; ++i) bodySize += bytes[kPageHeaderLength + i];
    if (count - kPageHeaderLength - segments < bodySize) return false;
    const size_t length = kPageHeaderLength + segments + bodySize;
    page->type = bytes[5];
    page->granule = uint64_t{littleEndian32(bytes + 6)} | uint64_t{littleEndian32(bytes + 10)} << 32;
    page->serial = littleEndian32(bytes + 14);
    page->segments = segments;
    page->lacing = bytes + kPageHeaderLength;
    page->body = page->lacing + segments;
    page->length = length;
    return true;
}

bool checksumHolds(const uint8_t* bytes, const Page& page)
{
    return oggPageCrc(bytes, page.length) == littleEndian32(bytes + kCrcOffset);
}

// The page whose header lies at bytes, when count bytes hold all of it and its checksum holds.
bool pageAt(const uint8_t* bytes, size_t count, Page* page)
{
    return pageHeaderAt(bytes, count, page) && checksumHolds(bytes, *page);
}

// Reads the page at position through the cache into buffer; false at the end of the file, or
// where no whole page with a good checksum is.
bool readPage(readCache* cache, uint64_t position, std::vector<uint8_t>* buffer, Page* page)
{
    const uint64_t fileSize = cache->fileSize;
    if (position >= fileSize || fileSize - position < kPageHeaderLength) return false;
    uint8_t header[kPageHeaderLength];
    if (rcReadFromCache(cache, position, sizeof header, header) != noErr) return false;
    const uint64_t lacingEnd = kPageHeaderLength + uint64_t{header[26]};
    if (fileSize - position < lacingEnd) return false;
    buffer->resize(kPageHeaderLength + header[26]);
    if (rcReadFromCache(cache, position, static_cast<uint32_t>(buffer->size()), buffer->data()) != noErr) return false;
    uint64_t length = lacingEnd;
    for (size_t i = kPageHeaderLength; i < lacingEnd; ++i) length += (*buffer)[i];
    if (fileSize - position < length) return false;
    buffer->resize(static_cast<size_t>(length));
    if (rcReadFromCache(cache, position, static_cast<uint32_t>(length), buffer->data()) != noErr) return false;
    return pageAt(buffer->data(), buffer->size(), page);
}

enum class Codec : uint8_t { unknown, vorbis, opus, flac };

// What the header packets said.
struct Stream {
    Codec codec = Codec::unknown;
    uint32_t serial = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t nominalBitRate = 0;  // Vorbis, bit/s
    uint16_t preSkip = 0;         // Opus, samples at 48 kHz
    uint64_t flacSamples = 0;
    uint32_t headerPackets = 0;  // 0 while a FLAC stream has not flagged its last block
    bool headersDone = false;
};

bool startsWith(const std::vector<uint8_t>& packet, size_t offset, const char* text, size_t length)
{
    return packet.size() >= offset + length && std::memcmp(packet.data() + offset, text, length) == 0;
}

bool identify(const std::vector<uint8_t>& packet, Stream* stream)
{
    constexpr size_t kVorbisIdLength = 30;
    constexpr size_t kOpusHeadLength = 19;
    constexpr size_t kFlacMappingLength = 13;  // 0x7F "FLAC", version, header count, "fLaC"
    if (packet.size() >= kVorbisIdLength && packet[0] == 1 && startsWith(packet, 1, "vorbis", 6)) {
        stream->codec = Codec::vorbis;
        stream->channels = packet[11];
        stream->rate = littleEndian32(packet.data() + 12);
        stream->nominalBitRate = littleEndian32(packet.data() + 20);
        stream->headerPackets = 3;
        return stream->rate != 0;
    }
    if (packet.size() >= kOpusHeadLength && startsWith(packet, 0, "OpusHead", 8)) {
        stream->codec = Codec::opus;
        stream->channels = packet[9];
        stream->preSkip = littleEndian16(packet.data() + 10);
        stream->rate = kOpusRate;
        stream->headerPackets = 2;
        return true;
    }
    if (packet.size() >= kFlacMappingLength + kFlacBlockHeaderLength + kFlacStreamInfoLength && packet[0] == 0x7F &&
        startsWith(packet, 1, "FLAC", 4) && startsWith(packet, 9, "fLaC", 4) &&
        (packet[kFlacMappingLength] & 0x7F) == kFlacBlockStreamInfo) {
        uint8_t bytes[kFlacStreamInfoLength];
        std::memcpy(bytes, packet.data() + kFlacMappingLength + kFlacBlockHeaderLength, sizeof bytes);
        const flacStreamInfo info = flacParseStreamInfo(bytes);
        stream->codec = Codec::flac;
        stream->rate = info.sampleRate;
        stream->channels = info.channels;
        stream->bitsPerSample = info.bitsPerSample;
        stream->flacSamples = info.totalSamples;
        const uint16_t more = bigEndian16(packet.data() + 7);
        stream->headerPackets = more == 0 ? 0 : 1u + more;
        return stream->rate != 0;
    }
    return false;
}

void readHeaderPacket(uint32_t index, const std::vector<uint8_t>& packet, Stream* stream, audioTags* record,
    vorbisPictureChoice* pictures)
{
    constexpr size_t kVorbisCommentOffset = 7;  // packet type 3 and "vorbis"
    constexpr size_t kOpusTagsOffset = 8;
    switch (stream->codec) {
    case Codec::vorbis:
        if (index == 1 && packet.size() > kVorbisCommentOffset && packet[0] == 3 && startsWith(packet, 1, "vorbis", 6))
            vorbisReadComments(
                packet.data() + kVorbisCommentOffset, packet.size() - kVorbisCommentOffset, record, pictures);
        break;
    case Codec::opus:
        if (index == 1 && startsWith(packet, 0, "OpusTags", kOpusTagsOffset))
            vorbisReadComments(packet.data() + kOpusTagsOffset, packet.size() - kOpusTagsOffset, record, pictures);
        break;
    case Codec::flac:
        flacReadBlockInMemory(packet.data(), packet.size(), record, pictures);
        if (stream->headerPackets == 0 && !packet.empty() && (packet[0] & 0x80) != 0) stream->headersDone = true;
        break;
    case Codec::unknown: break;
    }
    if (stream->headerPackets != 0 && index + 1 >= stream->headerPackets) stream->headersDone = true;
}

// Whether the bytes of a header packet are wanted: a Vorbis stream's setup packet is not.
bool keepsPacket(const Stream& stream, uint32_t index) { return !(stream.codec == Codec::vorbis && index == 2); }

// Walks the first stream's pages until its header packets are complete; answers where its audio
// pages begin, or 0 when the first packet names no codec the reader knows.
uint64_t readHeaders(readCache* cache, Stream* stream, audioTags* record)
{
    std::vector<uint8_t> pageBytes;
    std::vector<uint8_t> packet;
    vorbisPictureChoice pictures;
    pictures.wanted = cache->request.picture;
    uint32_t index = 0;
    uint64_t position = 0;
    try {
        for (uint32_t pages = 0; pages < kMaxOggHeaderPages && !stream->headersDone; ++pages) {
            Page page;
            if (!readPage(cache, position, &pageBytes, &page)) break;
            position += page.length;
            if (stream->codec == Codec::unknown) {
                // Every stream's first page comes before any other page: the first of them whose
                // packet names a codec the reader knows (not a Skeleton index, say) is the stream.
                if ((page.type & kFirstPage) == 0) return 0;
                stream->serial = page.serial;
                packet.clear();
            } else if (page.serial != stream->serial) {
                continue;  // a page of another stream woven in
            }
            // A packet left open by a page that its successor does not continue is lost.
            if ((page.type & kContinuedPacket) == 0) packet.clear();
            const uint8_t* body = page.body;
            for (size_t s = 0; s < page.segments && !stream->headersDone; ++s) {
                const uint8_t lace = page.lacing[s];
                if (keepsPacket(*stream, index) && packet.size() < kMaxOggCommentPacket)
                    packet.insert(
                        packet.end(), body, body + std::min<size_t>(lace, kMaxOggCommentPacket - packet.size()));
                body += lace;
                if (lace == 255) continue;
                if (index == 0) {
                    if (!identify(packet, stream)) {
                        *stream = Stream{};
                        packet.clear();
                        break;
                    }
                } else {
                    readHeaderPacket(index, packet, stream, record, &pictures);
                }
                ++index;
                packet.clear();
            }
        }
        // A file cut inside a header packet gives what that packet held before the cut.
        if (!stream->headersDone && index > 0 && !packet.empty())
            readHeaderPacket(index, packet, stream, record, &pictures);
    } catch (const std::bad_alloc&) {
        // What was read stands.
    }
    return stream->codec == Codec::unknown ? 0 : position;
}

// The granule position of the stream's last page in the count bytes that end the file; 0 when no
// page there carries one.
uint64_t lastGranuleIn(readCache* cache, uint32_t serial, uint32_t count)
{
    const uint64_t fileSize = cache->fileSize;
    const Handle tail = rcReadBlockFromCache(cache, fileSize - count, count);
    if (!tail || count < kPageHeaderLength) return 0;
    const uint8_t* bytes = tail->data();
    uint32_t candidates = 0;
    for (size_t at = count - kPageHeaderLength + 1; at-- > 0 && candidates < kMaxTailCandidates;) {
        if (bytes[at] != 'O' || std::memcmp(bytes + at, "OggS", 4) != 0) continue;
        ++candidates;
        Page page;
        // Positions are signed: -1 marks a page on which no packet ends, and no other negative is one.
        // The header rules a candidate out before its checksum costs a pass over its body.
        if (pageHeaderAt(bytes + at, count - at, &page) && page.serial == serial &&
            page.granule < kFirstNegativeGranule && checksumHolds(bytes + at, page))
            return page.granule;
    }
    return 0;
}

// The last page is most often a short one, so a short tail is read first. The search goes back
// from the end, so a page it finds there is the one the longest tail gives too.
uint64_t lastGranule(readCache* cache, uint32_t serial)
{
    constexpr uint32_t kFirstTail = 8192;
    const uint64_t fileSize = cache->fileSize;
    const uint32_t longest = static_cast<uint32_t>(std::min<uint64_t>(fileSize, kOggMaxPageSize));
    if (longest > kFirstTail) {
        if (const uint64_t granule = lastGranuleIn(cache, serial, kFirstTail); granule != 0) return granule;
    }
    return lastGranuleIn(cache, serial, longest);
}

void storeStream(const Stream& stream, uint64_t granule, uint64_t streamBytes, audioTags* record)
{
    record->mp3SamplingRate = stream.rate;
    record->mp3ChannelCount = stream.channels;
    record->mp3ChannelMode = amdChannelModeOfCount(stream.channels);
    record->mp3BitsPerSample = stream.bitsPerSample;
    uint64_t samples = granule;
    switch (stream.codec) {
    case Codec::vorbis: record->mp3ContentFileType = amdFileTypeOggVorbis; break;
    case Codec::opus:
        record->mp3ContentFileType = amdFileTypeOpus;
        samples = granule > stream.preSkip ? granule - stream.preSkip : 0;
        break;
    case Codec::flac:
        record->mp3ContentFileType = amdFileTypeOggFLAC;
        if (samples == 0) samples = stream.flacSamples;
        break;
    case Codec::unknown: break;
    }
    flacStoreLength(record, samples, stream.rate, streamBytes);
    if (record->mp3BitRate == 0 && stream.nominalBitRate != 0 && stream.nominalBitRate < 0x80000000u)
        record->mp3BitRate = (stream.nominalBitRate + 500) / 1000;
}

bool readOgg(readCache* cache, audioTags* record)
{
    Stream stream;
    const uint64_t audioStart = readHeaders(cache, &stream, record);
    if (audioStart == 0) return false;
    storeStream(stream, lastGranule(cache, stream.serial), cache->fileSize - audioStart, record);
    return true;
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

bool oggGetFileInfo(const NMBStringRef& path, audioTags* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readOgg(cache, record); });
}

#include "metadata/ape/musepack.h"

#include "foundation/byteOrder.h"
#include "metadata/ape/apeTags.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace {

// The rates of SV7's two-bit and SV8's three-bit index, in both the same.
constexpr uint32_t kRates[] = {44100, 48000, 37800, 32000};
constexpr uint32_t kFrameSamples = 1152;

// SV8: packets of a two-letter key and a size (key and size bytes included) of up to 9 bytes,
// 7 bits a byte, the high bit saying that another follows.
constexpr uint32_t kLongestVarint = 9;
constexpr uint32_t kPacketHeaderMax = 2 + kLongestVarint;
// The stream header comes first; a file whose first packets hold it no further is no stream.
constexpr uint32_t kMaxPacketsBeforeHeader = 16;
constexpr uint32_t kSv8Version = 8;
constexpr uint32_t kHeaderBytesRead = 32;

// A varint at bytes[*at] of the count; false when it runs past them or past kLongestVarint.
bool varint(const uint8_t* bytes, uint32_t count, uint32_t* at, uint64_t* value)
{
    *value = 0;
    for (uint32_t i = 0; i < kLongestVarint && *at < count; ++i) {
        const uint8_t byte = bytes[(*at)++];
        *value = *value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

struct Stream {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint64_t samples = 0;
    recordReplayGain gain;  // the encoder's or a scanner's, stored in the stream
};

// ReplayGain as the stream stores it. SV7: the gain in 1/100 dB and the peak as a 16-bit sample
// value. SV8: the loudness in 1/256 dB, the gain being 64.82 dB less it, and the peak in 1/256 dB
// of a 16-bit sample value. 0 stands for none in both.
constexpr double kGainReference = 64.82;
constexpr double kFullScale = 32768;

std::optional<double> sv7Gain(uint16_t stored)
{
    return stored == 0 ? std::nullopt : std::optional<double>(static_cast<int16_t>(stored) / 100.0);
}
std::optional<double> sv7Peak(uint16_t stored)
{
    return stored == 0 ? std::nullopt : std::optional<double>(stored / kFullScale);
}
std::optional<double> sv8Gain(uint16_t stored)
{
    return stored == 0 ? std::nullopt : std::optional<double>(kGainReference - stored / 256.0);
}
std::optional<double> sv8Peak(uint16_t stored)
{
    return stored == 0 ? std::nullopt : std::optional<double>(std::pow(10.0, stored / 256.0 / 20.0) / kFullScale);
}

// SV8's RG packet: version 1, then title gain and peak, album gain and peak, 16 bits each.
void readSv8Gain(const uint8_t* body, uint32_t count, recordReplayGain* gain)
{
    constexpr uint32_t kGainPacket = 1 + 4 * 2;
    if (count < kGainPacket || body[0] != 1) return;
    gain->trackGainDb = sv8Gain(bigEndian16(body + 1));
    gain->trackPeak = sv8Peak(bigEndian16(body + 3));
    gain->albumGainDb = sv8Gain(bigEndian16(body + 5));
    gain->albumPeak = sv8Peak(bigEndian16(body + 7));
}

bool readSv8(readCache* cache, uint64_t fileSize, Stream* stream)
{
    uint64_t position = 4;
    bool header = false;
    for (uint32_t packets = 0; packets < kMaxPacketsBeforeHeader && fileSize - position >= 3; ++packets) {
        uint8_t head[kPacketHeaderMax];
        const uint32_t held = static_cast<uint32_t>(std::min<uint64_t>(sizeof head, fileSize - position));
        if (rcReadFromCache(cache, position, held, head) != noErr) return false;
        uint32_t at = 2;
        uint64_t size = 0;
        if (head[0] < 'A' || head[0] > 'Z' || head[1] < 'A' || head[1] > 'Z') return false;
        if (!varint(head, held, &at, &size) || size < at || size > fileSize - position) return header;
        if (std::memcmp(head, "RG", 2) == 0) {
            uint8_t body[16] = {};
            const uint32_t bodyLength = static_cast<uint32_t>(std::min<uint64_t>(size - at, sizeof body));
            if (rcReadFromCache(cache, position + at, bodyLength, body) == noErr)
                readSv8Gain(body, bodyLength, &stream->gain);
        } else if (!header && std::memcmp(head, "SH", 2) == 0) {
            uint8_t body[kHeaderBytesRead] = {};
            const uint32_t bodyLength = static_cast<uint32_t>(std::min<uint64_t>(size - at, sizeof body));
            if (rcReadFromCache(cache, position + at, bodyLength, body) != noErr) return false;
            // CRC, version, sample count, silence at the start, then rate and channels.
            uint32_t field = 5;
            uint64_t samples = 0;
            uint64_t silence = 0;
            if (bodyLength < 5 || body[4] != kSv8Version || !varint(body, bodyLength, &field, &samples) ||
                !varint(body, bodyLength, &field, &silence) || bodyLength - field < 2)
                return false;
            const uint32_t rateIndex = body[field] >> 5;
            if (rateIndex >= std::size(kRates)) return false;
            stream->rate = kRates[rateIndex];
            stream->channels = static_cast<uint16_t>((body[field + 1] >> 4) + 1);
            stream->samples = samples > silence ? samples - silence : 0;
            header = true;
        }
        // Past the header packets; the gain comes behind the stream header.
        if (std::memcmp(head, "AP", 2) == 0 || std::memcmp(head, "SE", 2) == 0) return header;
        position += size;
    }
    return header;
}

bool readSv7(readCache* cache, Stream* stream)
{
    uint8_t header[24];
    if (rcReadFromCache(cache, 0, sizeof header, header) != noErr || (header[3] & 0x0F) != 7) return false;
    const uint32_t frames = littleEndian32(header + 4);
    const uint32_t flags = littleEndian32(header + 8);
    const uint32_t gapless = littleEndian32(header + 20);
    // Read as 32-bit words from the high bits down: the gain is the word's high half.
    stream->gain.trackGainDb = sv7Gain(littleEndian16(header + 14));
    stream->gain.trackPeak = sv7Peak(littleEndian16(header + 12));
    stream->gain.albumGainDb = sv7Gain(littleEndian16(header + 18));
    stream->gain.albumPeak = sv7Peak(littleEndian16(header + 16));
    stream->rate = kRates[flags >> 16 & 0x3];
    stream->channels = 2;  // SV7 is stereo only
    // A gapless file says how many samples its last frame holds.
    const uint32_t lastFrame = gapless >> 20 & 0x7FF;
    if (frames == 0) return true;
    stream->samples = (gapless & 0x80000000u) != 0 ? uint64_t{frames - 1} * kFrameSamples + lastFrame
                                                   : uint64_t{frames} * kFrameSamples;
    return true;
}

bool readMusepack(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t magic[4];
    if (rcReadFromCache(cache, 0, sizeof magic, magic) != noErr) return false;
    Stream stream;
    if (std::memcmp(magic, "MPCK", 4) == 0) {
        if (!readSv8(cache, fileSize, &stream)) return false;
    } else if (std::memcmp(magic, "MP+", 3) == 0) {
        if (!readSv7(cache, &stream)) return false;
    } else {
        return false;
    }
    record->sampleRate = stream.rate;
    record->channels = stream.channels;
    record->channelMode = amdChannelModeOfCount(stream.channels);
    record->isVbr = 1;
    record->extras.codec = amdCodecMusepack;
    amdStoreLength(record, stream.samples, stream.rate, apeReadTagBehindAudio(cache, record));
    // A tag's gains are a scanner's later word on the same stream.
    if (!record->extras.replayGain.any()) record->extras.replayGain = stream.gain;
    return true;
}

}  // namespace

bool musepackGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readMusepack(cache, record); });
}

#include "metadata/caf/cafFile.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/codecCodes.h"
#include "metadata/streamLength.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

constexpr uint32_t kFileHeaderLength = 8;    // "caff", version, flags
constexpr uint32_t kChunkHeaderLength = 12;  // type, 64-bit size
constexpr uint32_t kDescLength = 32;
constexpr uint32_t kPaktHeadLength = 24;
constexpr uint32_t kDataEditCount = 4;
constexpr uint64_t kSizeToTheEnd = UINT64_MAX;  // -1: a 'data' chunk still being written
constexpr uint32_t kMaxChunks = 4096;
constexpr uint32_t kMaxChannels = 1024;
constexpr double kMaxRate = 1e7;
// An 'info' chunk larger than this is no list of texts.
constexpr uint64_t kMaxInfoLength = 1 << 20;
constexpr uint32_t kMaxInfoEntries = 1024;
constexpr uint32_t kFormatLinearPcm = fourCharCode("lpcm");
constexpr uint32_t kFormatAlac = fourCharCode("alac");

struct Stream {
    uint32_t rate = 0;
    uint32_t format = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    uint64_t validFrames = 0;
    bool havePakt = false;
    uint64_t dataBytes = 0;
};

bool readDesc(readCache* cache, uint64_t body, uint64_t size, Stream* stream)
{
    uint8_t desc[kDescLength];
    if (size < kDescLength || rcReadFromCache(cache, body, sizeof desc, desc) != noErr) return false;
    const double rate = std::bit_cast<double>(bigEndian64(desc));
    if (!(rate >= 1.0 && rate <= kMaxRate)) return false;
    stream->rate = static_cast<uint32_t>(std::lround(rate));
    stream->format = bigEndian32(desc + 8);
    stream->bytesPerPacket = bigEndian32(desc + 16);
    stream->framesPerPacket = bigEndian32(desc + 20);
    stream->channels = bigEndian32(desc + 24);
    stream->bits = bigEndian32(desc + 28);
    return stream->channels >= 1 && stream->channels <= kMaxChannels;
}

struct InfoRule {
    std::string_view key;
    NMBStringRef audioRecord::*field;
};
constexpr InfoRule kInfoRules[] = {
    {"title", &audioRecord::title},
    {"artist", &audioRecord::artist},
    {"album", &audioRecord::album},
    {"composer", &audioRecord::composer},
    {"genre", &audioRecord::genreText},
    {"comments", &audioRecord::comment},
    {"lyricist", nullptr},
    {"encoding application", &audioRecord::encoder},
    {"copyright", &audioRecord::copyright},
};

// Zero-terminated key and value pairs behind an entry count.
void readInfo(readCache* cache, uint64_t body, uint64_t size, audioRecord* record)
{
    if (size < 4 || size > kMaxInfoLength) return;
    const Handle block = rcReadBlockFromCache(cache, body, static_cast<uint32_t>(size));
    if (!block) return;
    const auto* bytes = reinterpret_cast<const char*>(block->data());
    const std::string_view all(bytes + 4, block->size() - 4);
    const uint32_t entries = std::min(bigEndian32(block->data()), kMaxInfoEntries);
    size_t at = 0;
    bool any = false;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t keyEnd = all.find('\0', at);
        if (keyEnd == std::string_view::npos) break;
        const size_t valueEnd = all.find('\0', keyEnd + 1);
        if (valueEnd == std::string_view::npos) break;
        const std::string_view key = all.substr(at, keyEnd - at);
        const std::string_view value = all.substr(keyEnd + 1, valueEnd - keyEnd - 1);
        at = valueEnd + 1;
        const NMBStringRef text = NMBStringFromUTF8(value.data(), static_cast<int32_t>(value.size()));
        if (text.isNull()) continue;
        any = true;
        if (rcRequest(cache).allTags)
            ttListTagItem(record, NMBStringFromUTF8(key.data(), static_cast<int32_t>(key.size())), text);
        if (key == "tempo") {
            if (const std::optional<double> bpm = ttLeadingNumber(text.view()); bpm && *bpm > 0 && !record->extras.bpm)
                record->extras.bpm = bpm;
            continue;
        }
        if (key == "year" || key == "recorded date") {
            if (record->year == 0) record->year = ttYearOfDate(text);
            continue;
        }
        if (key == "track number") {
            if (record->track == 0) ttDecodeNumberPair(text, &record->track, &record->trackCount);
            continue;
        }
        for (const InfoRule& rule : kInfoRules)
            if (rule.key == key && rule.field != nullptr) ttJoinText(&(record->*rule.field), text);
    }
    if (any) record->tagKind = amdTagCafInfo;
}

bool readCaf(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t header[kFileHeaderLength];
    if (rcReadFromCache(cache, 0, sizeof header, header) != noErr || std::memcmp(header, "caff", 4) != 0 ||
        bigEndian16(header + 4) != 1)
        return false;
    Stream stream;
    bool haveDesc = false;
    uint64_t position = kFileHeaderLength;
    for (uint32_t chunks = 0; chunks < kMaxChunks && fileSize - position >= kChunkHeaderLength; ++chunks) {
        uint8_t chunk[kChunkHeaderLength];
        if (rcReadFromCache(cache, position, sizeof chunk, chunk) != noErr) break;
        const uint64_t body = position + kChunkHeaderLength;
        const uint64_t claimed = bigEndian64(chunk + 4);
        const uint64_t held = std::min(claimed, fileSize - body);
        const uint32_t type = bigEndian32(chunk);
        if (type == fourCharCode("desc")) {
            if (!readDesc(cache, body, held, &stream)) return false;
            haveDesc = true;
        } else if (type == fourCharCode("pakt")) {
            uint8_t pakt[kPaktHeadLength];
            if (held >= kPaktHeadLength && rcReadFromCache(cache, body, sizeof pakt, pakt) == noErr) {
                stream.validFrames = bigEndian64(pakt + 8);
                stream.havePakt = true;
            }
        } else if (type == fourCharCode("data")) {
            stream.dataBytes = held > kDataEditCount ? held - kDataEditCount : 0;
        } else if (type == fourCharCode("info")) {
            readInfo(cache, body, held, record);
        }
        // A chunk that claims more than the file, or runs to the end, is the last.
        if (claimed == kSizeToTheEnd || claimed > fileSize - body) break;
        position = body + claimed;
    }
    if (!haveDesc) return false;

    record->sampleRate = stream.rate;
    record->extras.codec = amdCodecOfFormatCode(stream.format);
    record->channels = static_cast<uint16_t>(stream.channels);
    record->channelMode = amdChannelModeOfCount(stream.channels);
    const bool lossless = stream.format == kFormatLinearPcm || stream.format == kFormatAlac;
    if (lossless && stream.bits != 0) record->bitsPerSample = static_cast<uint16_t>(stream.bits);
    uint64_t frames = stream.validFrames;
    if (!stream.havePakt && stream.bytesPerPacket != 0 && stream.framesPerPacket != 0)
        frames = stream.dataBytes / stream.bytesPerPacket * stream.framesPerPacket;
    amdStoreLength(record, frames, stream.rate, stream.dataBytes);
    return true;
}

}  // namespace

bool cafGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readCaf(cache, record); });
}

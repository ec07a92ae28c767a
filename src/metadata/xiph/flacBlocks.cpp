#include "metadata/xiph/flacBlocks.h"

#include "metadata/tags/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr uint8_t kLastBlockFlag = 0x80;

// CUESHEET: catalog number (128), lead-in (8), flags (1), reserved (258), track count (1); a track:
// offset (8), number (1), ISRC (12), flags (1), reserved (13), index count (1); an index point:
// offset (8), number (1), reserved (3).
constexpr size_t kCueSheetHeader = 128 + 8 + 1 + 258 + 1;
constexpr size_t kCueTrack = 8 + 1 + 12 + 1 + 13 + 1;
constexpr size_t kCueIndex = 8 + 1 + 3;
constexpr uint8_t kLeadOutCd = 170;
constexpr uint8_t kLeadOutOther = 255;

// Milliseconds of samples at rate; null when they do not fit.
std::optional<uint64_t> millisecondsOf(uint64_t samples, uint32_t rate)
{
    const uint64_t seconds = samples / rate;
    if (seconds > UINT64_MAX / 1000 - 1) return std::nullopt;
    return seconds * 1000 + samples % rate * 1000 / rate;
}

}  // namespace

flacBlockHeader flacBlockHeaderOf(const uint8_t* bytes) noexcept
{
    return {(bytes[0] & kLastBlockFlag) != 0, static_cast<uint8_t>(bytes[0] & ~kLastBlockFlag), bigEndian24(bytes + 1)};
}

flacStreamInfo flacParseStreamInfo(const uint8_t (&bytes)[kFlacStreamInfoLength]) noexcept
{
    // Behind the block and frame size bounds: 20 bits of rate, 3 of channels less one, 5 of
    // bits per sample less one, 36 of total samples.
    const uint8_t* b = bytes + 10;
    flacStreamInfo info;
    info.sampleRate = static_cast<uint32_t>(b[0]) << 12 | static_cast<uint32_t>(b[1]) << 4 | b[2] >> 4;
    info.channels = static_cast<uint16_t>(((b[2] >> 1) & 0x07) + 1);
    info.bitsPerSample = static_cast<uint16_t>(((b[2] & 0x01) << 4 | b[3] >> 4) + 1);
    info.totalSamples = static_cast<uint64_t>(b[3] & 0x0F) << 32 | static_cast<uint64_t>(bigEndian32(b + 4));
    return info;
}

void flacStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept
{
    if (record == nullptr || samples == 0 || rate == 0) return;
    // In two parts, so that no sample count a granule position can claim overflows.
    const uint64_t seconds = samples / rate;
    const uint64_t restMs = (samples % rate * 1000 + rate / 2) / rate;
    record->durationMs = seconds > (UINT64_MAX - restMs) / 1000 ? UINT64_MAX : seconds * 1000 + restMs;
    record->durationSeconds = saturated32(seconds);
    const double kbits = static_cast<double>(streamBytes) * 8.0 * rate / static_cast<double>(samples) / 1000.0;
    record->bitRate = static_cast<uint32_t>(std::min(std::round(kbits), double{UINT32_MAX}));
}

void flacReadBlockInMemory(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept
{
    if (bytes == nullptr || count < kFlacBlockHeaderLength) return;
    const flacBlockHeader header = flacBlockHeaderOf(bytes);
    const uint8_t* body = bytes + kFlacBlockHeaderLength;
    const size_t held = std::min<size_t>(header.length, count - kFlacBlockHeaderLength);
    if (header.type == kFlacBlockVorbisComment) vorbisReadComments(body, held, record, pictures);
    if (header.type == kFlacBlockPicture) flacStorePictureBlock(body, held, record, pictures);
}

bool flacParseCueSheet(const uint8_t* body, size_t count, flacCueSheet* sheet) noexcept
{
    if (body == nullptr || sheet == nullptr || count < kCueSheetHeader) return false;
    const size_t tracks = body[kCueSheetHeader - 1];
    flacCueSheet found;
    size_t at = kCueSheetHeader;
    try {
        for (size_t t = 0; t < tracks; ++t) {
            if (count - at < kCueTrack) return false;
            const uint64_t offset = bigEndian64(body + at);
            const uint8_t number = body[at + 8];
            const size_t indexes = body[at + kCueTrack - 1];
            at += kCueTrack;
            if (indexes > (count - at) / kCueIndex) return false;
            std::optional<uint64_t> start;
            for (size_t i = 0; i < indexes; ++i) {
                const uint8_t* point = body + at + i * kCueIndex;
                if (!start || point[8] == 1) start = bigEndian64(point);
                if (point[8] == 1) break;
            }
            at += indexes * kCueIndex;
            if (t + 1 == tracks && (number == kLeadOutCd || number == kLeadOutOther)) {
                found.leadOut = offset;
                found.hasLeadOut = true;
                break;
            }
            // Index offsets count from the track's own.
            const uint64_t relative = start.value_or(0);
            if (relative > UINT64_MAX - offset) continue;
            const uint64_t trackStart = offset + relative;
            if (!found.trackStarts.empty() && trackStart < found.trackStarts.back()) continue;
            found.trackStarts.push_back(trackStart);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    *sheet = std::move(found);
    return true;
}

void flacStoreCueSheet(
    const flacCueSheet& sheet, uint32_t rate, const vorbisPictureChoice& comments, audioRecord* record) noexcept
{
    if (record == nullptr || rate == 0 || sheet.trackStarts.empty()) return;
    std::vector<recordChapter>& chapters = record->extras.chapters;
    if (!chapters.empty() && !comments.chaptersFromCueSheet) return;
    std::vector<recordChapter> tracks;
    try {
        tracks.reserve(sheet.trackStarts.size());
        for (const uint64_t start : sheet.trackStarts) {
            const std::optional<uint64_t> startMs = millisecondsOf(start, rate);
            if (!startMs) break;
            if (!tracks.empty()) tracks.back().endMs = startMs;
            tracks.push_back(recordChapter{*startMs, std::nullopt, {}});
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    if (sheet.hasLeadOut && !tracks.empty() && sheet.leadOut >= sheet.trackStarts[tracks.size() - 1])
        tracks.back().endMs = millisecondsOf(sheet.leadOut, rate);
    if (chapters.size() == tracks.size()) {
        for (size_t i = 0; i < tracks.size(); ++i) tracks[i].title = std::move(chapters[i].title);
    }
    chapters = std::move(tracks);
}

bool flacListPicture(const flacPictureLayout& layout, const flacPictureTexts& texts, std::span<const uint8_t> head,
    audioRecord* record) noexcept
{
    if (record == nullptr) return false;
    if (!amdListPicture(record, static_cast<uint8_t>(std::min<uint32_t>(layout.type, UINT8_MAX)), texts.description,
            head, layout.dataLength, texts.mime))
        return false;
    recordPicture& listed = record->extras.pictures.back();
    if (listed.width == 0 && layout.width != 0 && layout.height != 0) {
        listed.width = layout.width;
        listed.height = layout.height;
    }
    return true;
}

void flacStorePictureBlock(
    const uint8_t* block, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept
{
    const auto read = [&](uint64_t offset, uint32_t n, uint8_t* out) {
        if (offset > count || n > count - offset) return false;
        std::memcpy(out, block + offset, n);
        return true;
    };
    flacPictureLayout layout;
    flacPictureTexts texts;
    if (!flacReadPictureLayout(count, read, &layout) || !flacReadPictureTexts(layout, read, &texts)) return;
    flacListPicture(layout, texts, std::span(block + layout.dataOffset, layout.dataLength), record);
    if (!vorbisWantsPicture(*pictures, layout.type)) return;
    if (layout.dataLength == 0) return;  // no picture, and no bytes to copy
    Handle picture = NewHandleClear(layout.dataLength);
    if (!picture) return;
    std::memcpy(picture->data(), block + layout.dataOffset, layout.dataLength);
    amdKeepWantedPart(&picture, pictures->wanted);
    vorbisStorePicture(record, pictures, layout.type, std::move(picture), layout.dataLength);
}

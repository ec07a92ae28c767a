#include "metadata/xiph/flacBlocks.h"

#include "metadata/tags/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t kLastBlockFlag = 0x80;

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

void flacStorePictureBlock(
    const uint8_t* block, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept
{
    const auto read = [&](uint64_t offset, uint32_t n, uint8_t* out) {
        if (offset > count || n > count - offset) return false;
        std::memcpy(out, block + offset, n);
        return true;
    };
    flacPictureLayout layout;
    if (!flacReadPictureLayout(count, read, &layout) || !vorbisWantsPicture(*pictures, layout.type)) return;
    if (layout.dataLength == 0) return;  // no picture, and no bytes to copy
    Handle picture = NewHandleClear(layout.dataLength);
    if (!picture) return;
    std::memcpy(picture->data(), block + layout.dataOffset, layout.dataLength);
    amdKeepWantedPart(&picture, pictures->wanted);
    vorbisStorePicture(record, pictures, layout.type, std::move(picture), layout.dataLength);
}

#pragma once
// FLAC: the stream data of STREAMINFO and the tags of the Vorbis comment and picture blocks,
// behind an optional leading ID3v2 tag that is stepped over. Ogg FLAC carries the same blocks.

#include "metadata/audioRecord.h"
#include "metadata/readRequest.h"
#include "metadata/xiph/vorbisComments.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kFlacStreamInfoLength = 34;
inline constexpr size_t kFlacBlockHeaderLength = 4;

enum : uint8_t {
    kFlacBlockStreamInfo = 0,
    kFlacBlockVorbisComment = 4,
    kFlacBlockPicture = 6,
    kFlacBlockInvalid = 127,
};

struct flacStreamInfo {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint64_t totalSamples = 0;  // 0 when the encoder did not know it
};

flacStreamInfo flacParseStreamInfo(const uint8_t (&bytes)[kFlacStreamInfoLength]) noexcept;

// Length and bit rate of samples at rate into the record: the exact milliseconds, the whole
// seconds, and the kbit/s that streamBytes make over that time. Unknown lengths leave all three 0.
void flacStoreLength(audioRecord* record, uint64_t samples, uint32_t rate, uint64_t streamBytes) noexcept;

// A metadata block, its 4-byte header first, held in memory: its comments or picture into the
// record. Ogg FLAC hands its header packets over this way.
void flacReadBlockInMemory(
    const uint8_t* bytes, size_t count, audioRecord* record, vorbisPictureChoice* pictures) noexcept;

bool flacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request = {}) noexcept;

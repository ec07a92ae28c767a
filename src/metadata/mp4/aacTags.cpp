#include "metadata/mp4/aacTags.h"

#include "metadata/cachedFileRead.h"
#include "metadata/mp4/aacAdts.h"
#include "metadata/mp4/aacAtoms.h"
#include "metadata/mp4/aacChapters.h"
#include "metadata/mp4/aacItems.h"
#include "metadata/mp4/aacMovie.h"
#include "metadata/mp4/aacSampleEntries.h"

#include <algorithm>

namespace {

constexpr uint32_t kFtyp = fourCharCode("ftyp");
constexpr uint32_t kMoov = fourCharCode("moov");
constexpr uint32_t kMvhd = fourCharCode("mvhd");
constexpr uint32_t kMdhd = fourCharCode("mdhd");
constexpr uint32_t kMeta = fourCharCode("meta");
constexpr uint32_t kIlst = fourCharCode("ilst");

bool runsPastTheEnd(readCache* cache, const AtomSpan& span)
{
    QTAtomHeader header;
    uint64_t size = 0;
    uint32_t headerLength = 0;
    return aacReadAtomHeader(cache, span.start, &header) == noErr &&
        aacAtomSize(cache, span.start, header, &size, &headerLength) == noErr && size > span.end - span.start;
}

// A cut download holds fewer sound bytes than its movie plays: the sample table says how many
// the whole file had, else the writer's average rate over the movie's time, else what is there.
uint64_t uncutSoundBytes(
    readCache* cache, const AtomSpan& mdia, const MovieTimes& times, uint32_t averageBitRate, uint64_t present)
{
    uint64_t table = 0;
    if (aacSampleTableBytes(cache, mdia, &table) && table > present) return table;
    constexpr uint64_t kBitsPerByte = 8;
    if (averageBitRate != 0 && times.timeScale != 0) {
        const uint64_t seconds = aacWholeSeconds(times);
        const uint64_t rest = times.duration % times.timeScale;
        const uint64_t bytesPerSecond = averageBitRate / kBitsPerByte;
        return bytesPerSecond * seconds + bytesPerSecond * rest / times.timeScale;
    }
    return present;
}

bool readMovie(readCache* cache, audioRecord* record)
{
    QTAtomHeader header;
    AtomSpan ftyp, moov, mvhd, ilst;
    if (!aacAtomAt(cache, 0, rcFileSize(cache), &header, &ftyp) || header.type != kFtyp) return false;
    const AtomSpan behindFileType{0, ftyp.end, rcFileSize(cache)};
    if (!aacFindChild(cache, behindFileType, kMoov, &moov) || !aacFindChild(cache, moov, kMvhd, &mvhd)) return false;
    MovieTimes times;
    if (!aacReadTimes(cache, mvhd, &times)) return false;
    record->durationSeconds = aacWholeSeconds(times);
    bool cut = false;
    uint64_t soundBytes = aacSoundBytes(cache, mvhd, &cut);

    // The sound track's media header counts its samples; the movie header stands in without one.
    AtomSpan mdia, mdhd;
    MovieTimes mediaTimes;
    const bool sound = aacFindSoundMedia(cache, moov, &mdia);
    uint32_t averageBitRate = 0;
    if (sound) aacReadSampleDescription(cache, mdia, record, &averageBitRate);
    const bool shortOfHeaders = cut || runsPastTheEnd(cache, moov);
    if (shortOfHeaders && sound) soundBytes = uncutSoundBytes(cache, mdia, times, averageBitRate, soundBytes);
    // A download still under way or cut short: the window says so, the command line does not.
    record->shortOfHeaders = shortOfHeaders;
    // Milliseconds, not whole seconds: a track shorter than a second has a rate too.
    record->bitRate = aacBitRateEstimate(soundBytes, times);
    const bool exact = sound && aacFindChild(cache, mdia, kMdhd, &mdhd) && aacReadTimes(cache, mdhd, &mediaTimes) &&
        mediaTimes.timeScale != 0;
    record->durationMs = aacMilliseconds(exact ? mediaTimes : times);

    // Before the items: the chapter track's tables sit beside the sound track's, which the window
    // still holds, and the reads behind them reach on to the user data at the movie's end.
    AtomSpan udta;
    const bool userData = aacReadChapters(cache, moov, aacMilliseconds(times), record, &udta);
    // A file that nobody tagged has no 'udta', 'meta' or 'ilst': it is read, with no tags.
    uint64_t gaplessSamples = 0;
    if (userData && aacFindPath(cache, udta, {kMeta, kIlst}, &ilst)) aacWalkItems(cache, ilst, record, &gaplessSamples);
    // With the encoder's delay and padding known, the length is what plays between them: the
    // samples that iTunSMPB counts, at the stream's rate.
    if (record->extras.encoderDelay && record->extras.encoderPadding && gaplessSamples != 0)
        record->durationMs = aacMilliseconds({record->sampleRate, gaplessSamples});
    return true;
}

}  // namespace

bool aacGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    // Set before anything can fail: no reader determined the channels yet.
    record->channelMode = kChannelModeUnknown;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) {
        QTAtomHeader first;
        const bool movie = aacReadAtomHeader(cache, 0, &first) == noErr && first.type == kFtyp;
        return movie ? readMovie(cache, record) : aacReadAdtsStream(cache, record);
    });
}

#include "metadata/mp4/aacTags.h"

#include "metadata/cachedFileRead.h"
#include "metadata/mp4/aacAdts.h"
#include "metadata/mp4/aacAtoms.h"
#include "metadata/mp4/aacItems.h"
#include "metadata/mp4/aacMovie.h"
#include "metadata/mp4/aacSampleEntries.h"

namespace {

constexpr uint32_t kFtyp = fourCharCode("ftyp");
constexpr uint32_t kMoov = fourCharCode("moov");
constexpr uint32_t kMvhd = fourCharCode("mvhd");
constexpr uint32_t kMdhd = fourCharCode("mdhd");
constexpr uint32_t kUdta = fourCharCode("udta");
constexpr uint32_t kMeta = fourCharCode("meta");
constexpr uint32_t kIlst = fourCharCode("ilst");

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
    record->bitRate = record->durationSeconds == 0 ? 0 : aacBitRateEstimate(aacSoundBytes(cache, mvhd), times);

    // The sound track's media header counts its samples; the movie header stands in without one.
    AtomSpan mdia, mdhd;
    MovieTimes mediaTimes;
    const bool sound = aacFindSoundMedia(cache, moov, &mdia);
    if (sound) aacReadSampleDescription(cache, mdia, record);
    const bool exact = sound && aacFindChild(cache, mdia, kMdhd, &mdhd) && aacReadTimes(cache, mdhd, &mediaTimes) &&
        mediaTimes.timeScale != 0;
    record->durationMs = aacMilliseconds(exact ? mediaTimes : times);

    // A file that nobody tagged has no 'udta', 'meta' or 'ilst': it is read, with no tags.
    const AtomSpan behindMovieHeader{moov.start, mvhd.end, moov.end};
    if (aacFindPath(cache, behindMovieHeader, {kUdta, kMeta, kIlst}, &ilst)) aacWalkItems(cache, ilst, record);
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

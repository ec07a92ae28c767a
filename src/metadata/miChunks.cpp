/*
 * Gives chunk walkers their common steps: finding where the next chunk starts, reading an ID3 tag
 * or a text out of a chunk body, and carrying duration, sample rate and channel count from a
 * summary to a record. The summary holds its numbers in big-endian byte order, so the setter and
 * the getters convert on the way in and out. Tags gathered in a separate object reach the record
 * through miAdoptChunkTags, which leaves a record alone that already has a tag version.
 */
#include "metadata/miChunks.h"
#include "foundation/byteOrder.h"

#include "metadata/mp3tags.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// A tag text is a line or a page; a chunk that claims more is taken for a damaged one.
constexpr uint32_t kMaxChunkTextBytes = 1 << 20;
constexpr size_t kYearDigits = 4;

// Four printable ASCII bytes, space included, so "fmt " passes. A failed read counts as no
// identifier.
bool holdsChunkIdentifier(readCache* cache, uint64_t position)
{
    uint8_t identifier[4];
    if (rcReadFromCache(cache, position, sizeof identifier, identifier) != noErr) return false;
    return std::all_of(std::begin(identifier), std::end(identifier), [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// The texts that chunk tags can give.
constexpr NMBStringRef audioTags::*kChunkTextFields[] = {&audioTags::mp3SongTitleString, &audioTags::mp3ArtistString,
    &audioTags::mp3AlbumString, &audioTags::mp3ComposerString, &audioTags::mp3CommentString,
    &audioTags::mp3Genre2String, &audioTags::mp3EncoderAppString, &audioTags::mp3CopyrightString};

// A text counts once it is not null, a number once it is not zero.
bool holdsTags(const audioTags& tags)
{
    return std::any_of(std::begin(kChunkTextFields), std::end(kChunkTextFields),
               [&](NMBStringRef audioTags::*field) { return !(tags.*field).isNull(); }) ||
        tags.mp3Year != 0 || tags.mp3TheTrack != 0 || tags.mp3TrackAmount != 0;
}

}  // namespace

void miSetSoundSummary(miSoundSummary* summary, uint32_t duration, uint32_t sampleRate, int32_t channelCount) noexcept
{
    if (summary == nullptr) return;
    summary->duration = toStoredBigEndian(duration);
    summary->sampleRate = toStoredBigEndian(sampleRate);
    summary->channelCount = static_cast<int32_t>(toStoredBigEndian(static_cast<uint32_t>(channelCount)));
}

uint32_t miSummaryDuration(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.duration); }

uint32_t miSummarySampleRate(const miSoundSummary& summary) noexcept { return fromStoredBigEndian(summary.sampleRate); }

int32_t miSummaryChannelCount(const miSoundSummary& summary) noexcept
{
    return static_cast<int32_t>(fromStoredBigEndian(static_cast<uint32_t>(summary.channelCount)));
}

void miCopySoundSummaryToRecord(const miSoundSummary& summary, audioTags* record) noexcept
{
    if (record == nullptr) return;
    record->mp3SongLen = miSummaryDuration(summary);
    record->mp3SamplingRate = miSummarySampleRate(summary);
    record->mp3ChannelMode = amdChannelModeOfCount(miSummaryChannelCount(summary));
}

uint64_t miNextChunkStart(readCache* cache, uint64_t chunkStart, uint32_t bodySize) noexcept
{
    const uint64_t unpadded = chunkStart + kChunkHeaderSize + bodySize;
    if (bodySize % 2 == 0) return unpadded;
    const uint64_t padded = unpadded + 1;
    // Where too little is left for a chunk, the walk ends either way: nothing more is read.
    if (unpadded >= cache->fileSize || cache->fileSize - unpadded <= kChunkHeaderSize) return padded;
    // The pad byte is left out only when the padded position shows no identifier and the unpadded
    // one does; if both or neither look like one, the padded start wins.
    if (!holdsChunkIdentifier(cache, padded) && holdsChunkIdentifier(cache, unpadded)) return unpadded;
    return padded;
}

void miReadId3Chunk(audioTags* record, readCache* cache, uint64_t bodyPosition) noexcept
{
    uint8_t signature[3];
    if (record == nullptr || rcReadFromCache(cache, bodyPosition, sizeof signature, signature) != noErr) return;
    // A body without the signature leaves the record untouched.
    if (std::memcmp(signature, "ID3", sizeof signature) != 0) return;
    // The tag reader moves its own copy of the position, never the walk's.
    uint64_t tagPosition = bodyPosition;
    mp3ReadV2Tags(record, &tagPosition, cache);
}

// Null means too large or unreadable, while a zero-sized chunk gives an empty text.
NMBStringRef miReadChunkText(readCache* cache, uint64_t position, uint32_t size) noexcept
{
    if (size > kMaxChunkTextBytes) return nullptr;
    if (size == 0) return NMBStringFromUTF8("", 0);
    const Handle bytes = rcReadBlockFromCache(cache, position, size);
    if (!bytes) return nullptr;
    const void* end = std::memchr(bytes->data(), 0, bytes->size());
    // The text ends at the first zero byte; without one the whole body counts. The size limit
    // above keeps the length within int32_t.
    const size_t length =
        end == nullptr ? bytes->size() : static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes->data());
    return NMBStringFromUTF8(reinterpret_cast<const char*>(bytes->data()), static_cast<int32_t>(length));
}

// "1999-05-01" gives 1999, while "99" and "May 1999" give 0, since the first four units must be
// digits.
uint16_t miYearOfText(const NMBStringRef& text) noexcept
{
    const std::u16string_view units = text.view();
    if (units.size() < kYearDigits) return 0;
    uint16_t year = 0;
    for (size_t i = 0; i < kYearDigits; ++i) {
        if (units[i] < u'0' || units[i] > u'9') return 0;
        year = static_cast<uint16_t>(year * 10 + (units[i] - u'0'));
    }
    return year;
}

void miAdoptChunkTags(audioTags* record, audioTags* chunkTags, uint16_t tagCode) noexcept
{
    // A record with a tag version keeps its tags, and an empty set never marks a record as tagged.
    if (record == nullptr || record->mp3TagVersion != amdTagNone || !holdsTags(*chunkTags)) return;
    // Each listed text is replaced, even by a null one, and the moves leave chunkTags spent.
    for (NMBStringRef audioTags::*field : kChunkTextFields) record->*field = std::move(chunkTags->*field);
    record->mp3Year = chunkTags->mp3Year;
    record->mp3TheTrack = chunkTags->mp3TheTrack;
    record->mp3TrackAmount = chunkTags->mp3TrackAmount;
    record->mp3TagVersion = tagCode;
}

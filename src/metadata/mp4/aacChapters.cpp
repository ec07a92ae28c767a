#include "metadata/mp4/aacChapters.h"

#include "foundation/byteOrder.h"
#include "metadata/mp4/aacMovie.h"
#include "metadata/tags/chapterList.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kTrak = fourCharCode("trak");
constexpr uint32_t kTkhd = fourCharCode("tkhd");
constexpr uint32_t kTref = fourCharCode("tref");
constexpr uint32_t kChap = fourCharCode("chap");
constexpr uint32_t kMdia = fourCharCode("mdia");
constexpr uint32_t kMdhd = fourCharCode("mdhd");
constexpr uint32_t kHdlr = fourCharCode("hdlr");
constexpr uint32_t kMinf = fourCharCode("minf");
constexpr uint32_t kStbl = fourCharCode("stbl");
constexpr uint32_t kTextHandler = fourCharCode("text");
constexpr uint32_t kUdta = fourCharCode("udta");
constexpr uint32_t kChpl = fourCharCode("chpl");
constexpr uint32_t kFullAtomFields = 4;  // version and flags
constexpr uint64_t kMillisecondsPerSecond = 1000;
// A chapter title is a line; the first bytes of a longer one are shown.
constexpr uint32_t kMaxTitleBytes = 1024;

__extension__ using WideUnsigned = unsigned __int128;

uint64_t millisecondsOf(uint64_t units, uint32_t perSecond)
{
    return static_cast<uint64_t>(static_cast<WideUnsigned>(units) * kMillisecondsPerSecond / perSecond);
}

NMBStringRef titleOf(const uint8_t* bytes, size_t count)
{
    if (count == 0) return {};
    // A text sample's title may be UTF-16 behind its byte-order mark.
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        const size_t units = (count - 2) / 2;
        std::unique_ptr<char16_t[]> text(new (std::nothrow) char16_t[units + 1]);
        if (text == nullptr) return {};
        for (size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(bigEndian16(bytes + 2 + 2 * i));
        return NMBStringFromUTF16(text.get(), static_cast<int32_t>(units));
    }
    return NMBStringFromUTF8(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(count));
}

// A full atom's table: its entry count and where the entries start, when count entries of
// entryLength bytes lie in the atom.
struct Table {
    AtomSpan span;
    uint32_t count = 0;
    uint32_t first = 0;  // offset of the first entry in the body
};

bool readTable(
    readCache* cache, const AtomSpan& parent, uint32_t type, uint32_t headLength, uint32_t entryLength, Table* table)
{
    uint8_t head[12];
    if (!aacFindChild(cache, parent, type, &table->span) || !aacReadInSpan(cache, table->span, 0, headLength, head))
        return false;
    table->count = bigEndian32(head + headLength - 4);
    table->first = headLength;
    const uint64_t room = table->span.end - table->span.body - headLength;
    return uint64_t{table->count} * entryLength <= room;
}

uint32_t trackId(readCache* cache, const AtomSpan& trak)
{
    AtomSpan tkhd;
    uint8_t fields[24];
    if (!aacFindChild(cache, trak, kTkhd, &tkhd) || !aacReadInSpan(cache, tkhd, 0, 1, fields)) return 0;
    const uint32_t at = fields[0] == 1 ? 20 : 12;  // behind 64-bit or 32-bit times
    return aacReadInSpan(cache, tkhd, 0, at + 4, fields) ? bigEndian32(fields + at) : 0;
}

// What one walk over the movie's children finds: the first track that a 'tref'/'chap' names
// (whichever comes first of the two), and the user data. A movie's sample tables run to
// megabytes, and each walk back over them would cost reads.
struct MovieWalk {
    AtomSpan chapterTrak;
    bool chapterTrack = false;
    AtomSpan userData;
    bool userDataFound = false;
};

void walkMovie(readCache* cache, const AtomSpan& moov, MovieWalk* walk)
{
    struct SeenTrack {
        uint32_t id = 0;
        AtomSpan trak;
    };
    constexpr size_t kTracksRemembered = 64;  // before the one that names the chapters
    SeenTrack seen[kTracksRemembered];
    size_t seenCount = 0;
    uint32_t wanted = 0;
    uint64_t position = moov.body;
    for (uint32_t children = 0; children < kMaxAtomsPerSearch && !(walk->chapterTrack && walk->userDataFound);
         ++children) {
        QTAtomHeader header;
        AtomSpan child, chap;
        if (!aacAtomAt(cache, position, moov.end, &header, &child)) return;
        position = child.end;
        if (header.type == kUdta && !walk->userDataFound) {
            walk->userData = child;
            walk->userDataFound = true;
        }
        if (header.type != kTrak || walk->chapterTrack) continue;
        const uint32_t id = trackId(cache, child);
        uint8_t named[4];
        if (wanted == 0 && aacFindPath(cache, child, {kTref, kChap}, &chap) &&
            aacReadInSpan(cache, chap, 0, 4, named)) {
            wanted = bigEndian32(named);
            for (size_t i = 0; i < seenCount && wanted != 0 && !walk->chapterTrack; ++i) {
                walk->chapterTrack = seen[i].id == wanted;
                walk->chapterTrak = seen[i].trak;
            }
        }
        if (wanted != 0 && id == wanted && !walk->chapterTrack) {
            walk->chapterTrak = child;
            walk->chapterTrack = true;
        }
        if (wanted == 0 && seenCount < kTracksRemembered) seen[seenCount++] = {id, child};
    }
}

// Where each of the first `count` samples lies: chunk offsets ('stco' or 'co64'), samples per
// chunk in runs ('stsc'), and each sample's size ('stsz'). One pass over the tables.
struct SamplePlace {
    uint64_t offset = 0;
    uint32_t size = 0;
};

bool placeSamples(readCache* cache, const AtomSpan& stbl, uint32_t count, std::vector<SamplePlace>* places)
{
    Table sizes, runs, offsets;
    bool wide = false;
    uint8_t fields[12];
    if (!aacFindChild(cache, stbl, fourCharCode("stsz"), &sizes.span) ||
        !aacReadInSpan(cache, sizes.span, 0, 12, fields))
        return false;
    const uint32_t oneSize = bigEndian32(fields + 4);
    const uint32_t sizeCount = bigEndian32(fields + 8);
    if (oneSize == 0 && uint64_t{sizeCount} * 4 > sizes.span.end - sizes.span.body - 12) return false;
    if (!readTable(cache, stbl, fourCharCode("stsc"), 8, 12, &runs)) return false;
    if (!readTable(cache, stbl, fourCharCode("stco"), 8, 4, &offsets)) {
        if (!readTable(cache, stbl, fourCharCode("co64"), 8, 8, &offsets)) return false;
        wide = true;
    }
    count = std::min(count, sizeCount);
    uint32_t sample = 0;
    for (uint32_t run = 0; run < runs.count && sample < count; ++run) {
        uint8_t entry[16];
        if (!aacReadInSpan(cache, runs.span, runs.first + uint64_t{run} * 12, 12, entry)) return false;
        const uint32_t firstChunk = bigEndian32(entry);
        const uint32_t perChunk = bigEndian32(entry + 4);
        uint32_t nextFirst = offsets.count + 1;
        if (run + 1 < runs.count) {
            if (!aacReadInSpan(cache, runs.span, runs.first + uint64_t{run + 1} * 12, 4, entry + 12)) return false;
            nextFirst = std::min(bigEndian32(entry + 12), offsets.count + 1);
        }
        if (firstChunk == 0 || perChunk == 0) return false;
        for (uint32_t chunk = firstChunk; chunk < nextFirst && sample < count; ++chunk) {
            uint8_t offset[8];
            const uint32_t width = wide ? 8 : 4;
            if (!aacReadInSpan(cache, offsets.span, offsets.first + uint64_t{chunk - 1} * width, width, offset))
                return false;
            uint64_t position = wide ? bigEndian64(offset) : bigEndian32(offset);
            for (uint32_t i = 0; i < perChunk && sample < count; ++i, ++sample) {
                uint32_t size = oneSize;
                uint8_t sizeBytes[4];
                if (oneSize == 0) {
                    if (!aacReadInSpan(cache, sizes.span, 12 + uint64_t{sample} * 4, 4, sizeBytes)) return false;
                    size = bigEndian32(sizeBytes);
                }
                places->push_back({position, size});
                position += size;
            }
        }
    }
    return true;
}

// A text sample: a 16-bit length, then the title's bytes.
NMBStringRef sampleTitle(readCache* cache, const SamplePlace& place)
{
    uint8_t length[2];
    const uint64_t fileSize = rcFileSize(cache);
    if (place.size < 2 || place.offset > fileSize || fileSize - place.offset < 2 ||
        rcReadFromCache(cache, place.offset, 2, length) != noErr)
        return {};
    const uint32_t count = std::min({uint32_t{bigEndian16(length)}, place.size - 2, kMaxTitleBytes});
    if (count == 0 || fileSize - place.offset - 2 < count) return {};
    uint8_t bytes[kMaxTitleBytes];
    if (rcReadFromCache(cache, place.offset + 2, count, bytes) != noErr) return {};
    return titleOf(bytes, count);
}

bool readChapterTrack(readCache* cache, const AtomSpan& trak, std::vector<recordChapter>* chapters)
{
    AtomSpan mdia, hdlr, mdhd, stbl;
    MovieTimes times;
    uint8_t handler[4];
    if (!aacFindChild(cache, trak, kMdia, &mdia)) return false;
    if (!aacFindChild(cache, mdia, kHdlr, &hdlr) || !aacReadInSpan(cache, hdlr, 8, 4, handler) ||
        bigEndian32(handler) != kTextHandler)
        return false;
    if (!aacFindChild(cache, mdia, kMdhd, &mdhd) || !aacReadTimes(cache, mdhd, &times) || times.timeScale == 0)
        return false;
    if (!aacFindPath(cache, mdia, {kMinf, kStbl}, &stbl)) return false;
    Table stts;
    if (!readTable(cache, stbl, fourCharCode("stts"), 8, 8, &stts)) return false;

    // The samples' times: runs of a count and a duration each.
    std::vector<recordChapter> timed;
    uint64_t units = 0;
    try {
        for (uint32_t run = 0; run < stts.count && timed.size() < kMaxChapters; ++run) {
            uint8_t entry[8];
            if (!aacReadInSpan(cache, stts.span, stts.first + uint64_t{run} * 8, 8, entry)) return false;
            const uint32_t delta = bigEndian32(entry + 4);
            for (uint32_t i = 0; i < bigEndian32(entry) && timed.size() < kMaxChapters; ++i) {
                recordChapter chapter;
                chapter.startMs = millisecondsOf(units, times.timeScale);
                units += delta;
                chapter.endMs = millisecondsOf(units, times.timeScale);
                timed.push_back(std::move(chapter));
            }
        }
        std::vector<SamplePlace> places;
        places.reserve(timed.size());
        if (timed.empty() || !placeSamples(cache, stbl, static_cast<uint32_t>(timed.size()), &places)) return false;
        timed.resize(std::min(timed.size(), places.size()));
        for (size_t i = 0; i < timed.size(); ++i) timed[i].title = sampleTitle(cache, places[i]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    *chapters = std::move(timed);
    return !chapters->empty();
}

// 'chpl': version and flags (version 1 adds four reserved bytes), an 8-bit count, then each
// chapter's start in units of 100 ns and its title behind an 8-bit length.
void readChapterList(readCache* cache, const AtomSpan& udta, std::vector<recordChapter>* chapters)
{
    constexpr uint64_t kUnitsPerMillisecond = 10000;
    AtomSpan chpl;
    uint8_t head[9];
    if (!aacFindChild(cache, udta, kChpl, &chpl) || !aacReadInSpan(cache, chpl, 0, 1, head)) return;
    const uint32_t countAt = head[0] == 1 ? kFullAtomFields + 4 : kFullAtomFields;
    if (!aacReadInSpan(cache, chpl, 0, countAt + 1, head)) return;
    uint64_t offset = countAt + 1;
    for (uint32_t i = 0; i < head[countAt]; ++i) {
        uint8_t entry[9];
        uint8_t title[255];
        if (!aacReadInSpan(cache, chpl, offset, sizeof entry, entry)) return;
        const uint8_t length = entry[8];
        if (!aacReadInSpan(cache, chpl, offset + sizeof entry, length, title)) return;
        offset += sizeof entry + length;
        recordChapter chapter;
        chapter.startMs = bigEndian64(entry) / kUnitsPerMillisecond;
        chapter.title = titleOf(title, length);
        if (!amdAppendCapped(chapters, std::move(chapter), kMaxChapters)) return;
    }
}

}  // namespace

bool aacReadChapters(
    readCache* cache, const AtomSpan& moov, uint64_t movieMs, audioRecord* record, AtomSpan* userData) noexcept
{
    MovieWalk walk;
    walkMovie(cache, moov, &walk);
    std::vector<recordChapter>& chapters = record->extras.chapters;
    if (!walk.chapterTrack || !readChapterTrack(cache, walk.chapterTrak, &chapters)) {
        chapters.clear();
        if (walk.userDataFound) readChapterList(cache, walk.userData, &chapters);
    }
    // A list's chapter ends where the next starts, the last at the end of the movie; nothing plays
    // past that end.
    amdCloseChapters(&chapters, movieMs);
    if (walk.userDataFound) *userData = walk.userData;
    return walk.userDataFound;
}

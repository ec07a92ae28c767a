// ID3v2 tags: the tag header, the frame walk, and each frame's content as its flags leave it.

#include "metadata/tags/id3v2.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/id3v2Fields.h"
#include "metadata/tags/id3v2Texts.h"
#include "metadata/tags/lrcLyrics.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kTagHeaderLength = 10;
constexpr uint32_t kFrameHeaderLength22 = 6;
constexpr uint32_t kFrameHeaderLength23 = 10;
constexpr uint8_t kExtendedHeaderFlag = 0x40;
constexpr uint32_t kExtendedHeaderSizeLength = 4;
constexpr uint8_t kUnsynchronisationFlag = 0x80;  // tag header: the whole tag (2.2, 2.3), every frame (2.4)

// Frame flags, the two bytes at 8 and 9 of an ID3v2.3 or 2.4 frame header.
constexpr uint16_t kFlag23Compressed = 0x0080;  // a 4-byte inflated size follows the header
constexpr uint16_t kFlag23Encrypted = 0x0040;
constexpr uint16_t kFlag23Grouped = 0x0020;  // a group byte follows
constexpr uint16_t kFlag24Grouped = 0x0040;
constexpr uint16_t kFlag24Compressed = 0x0008;
constexpr uint16_t kFlag24Encrypted = 0x0004;
constexpr uint16_t kFlag24Unsynchronised = 0x0002;
constexpr uint16_t kFlag24DataLength = 0x0001;  // a 4-byte synchsafe data length follows
constexpr uint32_t kInflatedSizeLength = 4;
// No frame we show needs more; a compressed frame claiming more is skipped, not inflated.
constexpr uint32_t kMaxInflatedFrame = 16 << 20;

enum class Treatment : uint8_t {
    text,
    languageText,  // "COMM", "USLT": language and description before the text
    track,         // "n/m" into the two numbers
    disc,          // "TPOS": "n/m" into the disc and the disc count
    year,          // "TYER", "TDRC": the integer value of the first four characters
    picture,
    isrc,
    bpm,
    label,
    compilation,
    userText,  // "TXXX": a description and its value
    popularimeter,
    playCounter,
    uniqueIdentifier,
    relativeVolume,
    syncedLyrics,
    chapter,
    tableOfContents,
};

struct FrameKind {
    std::string_view id22;  // the ID3v2.2 identifier, or empty when there is none
    std::string_view id23;  // the ID3v2.3 and 2.4 identifier
    NMBStringRef audioRecord::*field;
    Treatment treatment;
};

const std::array<FrameKind, 27> kFrameKinds{{
    {"TT2", "TIT2", &audioRecord::title, Treatment::text},
    {"TP1", "TPE1", &audioRecord::artist, Treatment::text},
    {"TAL", "TALB", &audioRecord::album, Treatment::text},
    {"TCM", "TCOM", &audioRecord::composer, Treatment::text},
    {"TEN", "TENC", &audioRecord::encoder, Treatment::text},
    {"TCO", "TCON", &audioRecord::genreText, Treatment::text},
    {"COM", "COMM", &audioRecord::comment, Treatment::languageText},
    {"ULT", "USLT", &audioRecord::lyrics, Treatment::languageText},
    {"TDS", "YTDS", &audioRecord::lyrics, Treatment::text},
    {"TRK", "TRCK", nullptr, Treatment::track},
    {"TYE", "TYER", nullptr, Treatment::year},
    {"PIC", "APIC", nullptr, Treatment::picture},
    {"", "TDRC", nullptr, Treatment::year},
    {"TP2", "TPE2", &audioRecord::albumArtist, Treatment::text},
    {"TPA", "TPOS", nullptr, Treatment::disc},
    {"TRC", "TSRC", nullptr, Treatment::isrc},
    {"TBP", "TBPM", nullptr, Treatment::bpm},
    {"TPB", "TPUB", nullptr, Treatment::label},
    {"TCP", "TCMP", nullptr, Treatment::compilation},
    {"TXX", "TXXX", nullptr, Treatment::userText},
    {"POP", "POPM", nullptr, Treatment::popularimeter},
    {"CNT", "PCNT", nullptr, Treatment::playCounter},
    {"UFI", "UFID", nullptr, Treatment::uniqueIdentifier},
    {"", "RVA2", nullptr, Treatment::relativeVolume},
    {"SLT", "SYLT", nullptr, Treatment::syncedLyrics},
    {"", "CHAP", nullptr, Treatment::chapter},
    {"", "CTOC", nullptr, Treatment::tableOfContents},
}};

bool isIdentifierCharacter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// How one tag's frame headers read.
struct FrameLayout {
    uint8_t major = 3;
    uint32_t headerLength = kFrameHeaderLength23;
    bool synchsafeSizes = false;
    bool everyFrameUnsynchronised = false;  // 2.4 with the tag's flag

    uint32_t sizeOf(const uint8_t* header) const
    {
        if (headerLength == kFrameHeaderLength22) return bigEndian24(header + 3);
        return synchsafeSizes ? synchsafe32(header + 4) : bigEndian32(header + 4);
    }
    bool identifierIsEmpty(const uint8_t* header) const
    {
        if (headerLength == kFrameHeaderLength22) return header[0] == 0;
        return header[0] == 0 && header[1] == 0 && header[2] == 0 && header[3] == 0;
    }
    // Four characters A-Z and 0-9, three in 2.2: a frame, whatever its size, and not padding.
    bool identifierIsValid(const uint8_t* header) const
    {
        const std::string_view identifier = identifierOf(header);
        return std::all_of(identifier.begin(), identifier.end(),
            [](char c) { return isIdentifierCharacter(static_cast<uint8_t>(c)); });
    }
    std::string_view identifierOf(const uint8_t* header) const
    {
        return {reinterpret_cast<const char*>(header), headerLength == kFrameHeaderLength22 ? 3u : 4u};
    }
};

const FrameKind* frameKindOf(const FrameLayout& layout, const uint8_t* header)
{
    const std::string_view identifier = layout.identifierOf(header);
    for (const FrameKind& kind : kFrameKinds) {
        const std::string_view known = layout.headerLength == kFrameHeaderLength22 ? kind.id22 : kind.id23;
        if (!known.empty() && known == identifier) return &kind;
    }
    return nullptr;
}

// Where a tag's bytes come from: the file through the cache or, for a tag unsynchronised as a
// whole, its body undone into memory, standing for the file from bodyStart on.
struct TagBytes {
    readCache* cache = nullptr;
    const std::vector<uint8_t>* body = nullptr;
    uint64_t bodyStart = 0;

    // count bytes at position, or null when they are not all there. Inside the cache window or the
    // body no copy is made; the pointer holds until the next read.
    const uint8_t* view(uint64_t position, uint32_t count, std::vector<uint8_t>* scratch) const
    {
        if (body != nullptr) {
            if (position < bodyStart || position - bodyStart > body->size() ||
                count > body->size() - (position - bodyStart))
                return nullptr;
            return body->data() + (position - bodyStart);
        }
        if (const uint8_t* held = rcBytesInCache(cache, position, count)) return held;
        Handle block = rcReadBlockFromCache(cache, position, count);
        if (!block) return nullptr;
        *scratch = std::move(*block);
        return scratch->data();
    }

    OSErr read(uint64_t position, uint32_t count, uint8_t* destination) const
    {
        if (body == nullptr) return rcReadFromCache(cache, position, count, destination);
        std::vector<uint8_t> unused;
        const uint8_t* bytes = view(position, count, &unused);
        if (bytes == nullptr) return eofErr;
        std::memcpy(destination, bytes, count);
        return noErr;
    }
};

// Some writers put plain sizes into 2.4 tags: whether reading the sizes one way steps from frame header to frame header
// (or into padding) through the whole tag. The end of the file disproves no reading.
bool sizesWalkTheTag(const TagBytes& tag, uint64_t frame, uint64_t tagEnd, bool synchsafeSizes)
{
    const FrameLayout layout{4, kFrameHeaderLength23, synchsafeSizes};
    while (frame < tagEnd) {
        uint8_t header[kFrameHeaderLength23];
        if (tagEnd - frame < kFrameHeaderLength23) {
            // No room for another header: what is left must be padding.
            if (tag.read(frame, 1, header) != noErr) return true;
            return header[0] == 0;
        }
        if (tag.read(frame, kFrameHeaderLength23, header) != noErr) return true;
        if (header[0] == 0) return true;
        if (!layout.identifierIsValid(header)) return false;
        const uint32_t size = layout.sizeOf(header);
        if (size > tagEnd - frame - kFrameHeaderLength23) return false;
        frame += kFrameHeaderLength23 + size;
    }
    return true;
}

// 0xFF 0x00 back to 0xFF in place, undoing what unsynchronisation inserted to keep frame syncs
// out of a tag; answers the bytes that remain. The runs between 0xFF bytes move as blocks.
size_t undoUnsynchronisationInPlace(uint8_t* bytes, size_t count)
{
    size_t out = 0;
    size_t i = 0;
    while (i < count) {
        const void* found = std::memchr(bytes + i, 0xFF, count - i);
        const size_t runEnd =
            found == nullptr ? count : static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes) + 1;
        if (out != i) std::memmove(bytes + out, bytes + i, runEnd - i);
        out += runEnd - i;
        i = runEnd;
        if (found != nullptr && i < count && bytes[i] == 0) ++i;
    }
    return out;
}

void undoUnsynchronisation(const uint8_t* bytes, size_t count, std::vector<uint8_t>* out)
{
    out->assign(bytes, bytes + count);
    out->resize(undoUnsynchronisationInPlace(out->data(), out->size()));
}

// At most `size` bytes inflated from a zlib stream; false when the stream is broken before
// anything came out of it. The buffer grows with what comes out, not with what the frame claims.
bool inflateFrame(const uint8_t* bytes, size_t count, uint32_t size, std::vector<uint8_t>* out)
{
    constexpr size_t kFirstGuess = 4096;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(bytes);  // zlib's interface is not const; it only reads
    stream.avail_in = static_cast<uInt>(std::min<size_t>(count, UINT32_MAX));
    out->resize(std::min<size_t>(size, std::max(kFirstGuess, 4 * count)));
    int result = Z_OK;
    while (true) {
        stream.next_out = out->data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out->size() - stream.total_out);
        result = inflate(&stream, Z_FINISH);
        if (result != Z_BUF_ERROR || stream.avail_out != 0 || out->size() == size) break;
        out->resize(std::min<size_t>(size, 2 * out->size()));
    }
    out->resize(stream.total_out);
    inflateEnd(&stream);
    // A stream cut short still gives what it held; one that claims more than `size` gives `size`.
    return result == Z_STREAM_END || ((result == Z_BUF_ERROR || result == Z_OK) && !out->empty());
}

// A frame's content as its text and picture readers want it: the bytes its flags add stepped
// over, unsynchronisation undone, compression inflated. False for encrypted frames and for
// content that cannot be had.
struct FrameContent {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

struct FrameBuffers {
    std::vector<uint8_t> raw;
    std::vector<uint8_t> synchronised;
    std::vector<uint8_t> inflated;
};

bool decodedContent(
    const FrameLayout& layout, const uint8_t* header, FrameContent raw, FrameBuffers* buffers, FrameContent* content)
{
    if (layout.headerLength == kFrameHeaderLength22) {
        *content = raw;
        return true;
    }
    const auto flags = static_cast<uint16_t>(header[8] << 8 | header[9]);
    size_t skipped = 0;
    bool compressed = false;
    bool unsynchronised = false;
    uint32_t inflatedSize = 0;
    if (layout.major == 4) {
        if ((flags & kFlag24Encrypted) != 0) return false;
        if ((flags & kFlag24Grouped) != 0) ++skipped;
        if ((flags & kFlag24DataLength) != 0) {
            if (raw.size - std::min(raw.size, skipped) < kInflatedSizeLength) return false;
            inflatedSize = synchsafe32(raw.bytes + skipped);
            skipped += kInflatedSizeLength;
        }
        compressed = (flags & kFlag24Compressed) != 0;
        if (compressed && (flags & kFlag24DataLength) == 0) return false;  // no size to inflate to
        unsynchronised = (flags & kFlag24Unsynchronised) != 0 || layout.everyFrameUnsynchronised;
    } else {
        if ((flags & kFlag23Encrypted) != 0) return false;
        compressed = (flags & kFlag23Compressed) != 0;
        if (compressed) {
            if (raw.size < kInflatedSizeLength) return false;
            inflatedSize = bigEndian32(raw.bytes);
            skipped += kInflatedSizeLength;
        }
        if ((flags & kFlag23Grouped) != 0) ++skipped;
    }
    if (skipped > raw.size) return false;
    FrameContent stage{raw.bytes + skipped, raw.size - skipped};
    if (unsynchronised) {
        try {
            undoUnsynchronisation(stage.bytes, stage.size, &buffers->synchronised);
        } catch (const std::exception&) {
            return false;
        }
        stage = {buffers->synchronised.data(), buffers->synchronised.size()};
    }
    if (compressed) {
        if (inflatedSize > kMaxInflatedFrame) return false;
        try {
            if (!inflateFrame(stage.bytes, stage.size, inflatedSize, &buffers->inflated)) return false;
        } catch (const std::exception&) {
            return false;
        }
        stage = {buffers->inflated.data(), buffers->inflated.size()};
    }
    *content = stage;
    return true;
}

// What one tag's frames gave each text field, joined once when the walk ends. Comments and lyrics
// with a description ("tempo", "occasion") are fields of their own to the taggers that write them:
// they stand in only when no frame of the kind comes without one.
struct TagTexts {
    std::array<ttJoinedText, kFrameKinds.size()> byKind;
    std::array<ttJoinedText, kFrameKinds.size()> described;

    size_t indexOf(const FrameKind& kind) const
    {
        // Kinds that share a field share its text: "YTDS" adds to the lyrics of "USLT".
        for (size_t i = 0; i < kFrameKinds.size(); ++i) {
            if (kFrameKinds[i].field == kind.field) return i;
        }
        return 0;
    }
    ttJoinedText& of(const FrameKind& kind, bool withDescription = false)
    {
        return withDescription ? described[indexOf(kind)] : byKind[indexOf(kind)];
    }
    void storeInto(audioRecord* record) const
    {
        for (size_t i = 0; i < kFrameKinds.size(); ++i) {
            const ttJoinedText& text = byKind[i].holdsValue() ? byKind[i] : described[i];
            if (!text.holdsValue() || kFrameKinds[i].field == nullptr) continue;
            text.joinInto(&(record->*kFrameKinds[i].field));
        }
    }
};

// What one walk gathers across a tag's frames.
struct WalkState {
    TagTexts texts;
    amdPictureChoice pictures;
    id3FieldWalk fields;
};

// One frame's text as a single value (the values of a 2.4 frame joined by blanks); null when the
// content cannot be decoded.
NMBStringRef frameText(const FrameLayout& layout, FrameContent content)
{
    ttJoinedText text;
    if (!id3TextOfContent(content.bytes, content.size, layout.major, id3TextLayout::text, &text)) return {};
    return text.string();
}

// A "CHAP" sub-frame's title: its "TIT2", decoded as the frames of the tag are.
NMBStringRef chapterTitle(const FrameLayout& layout, const uint8_t* bytes, size_t size, FrameBuffers* buffers)
{
    size_t at = 0;
    while (size - at >= layout.headerLength) {
        const uint8_t* header = bytes + at;
        const uint32_t frameSize = layout.sizeOf(header);
        if (layout.identifierIsEmpty(header) || frameSize > size - at - layout.headerLength) return {};
        const FrameContent raw{header + layout.headerLength, frameSize};
        FrameContent content;
        if (layout.identifierOf(header) == "TIT2" && decodedContent(layout, header, raw, buffers, &content))
            return frameText(layout, content);
        at += layout.headerLength + frameSize;
    }
    return {};
}

void readChapterFrame(WalkState* state, const FrameLayout& layout, FrameContent content, bool table)
{
    id3FieldWalk& fields = state->fields;
    size_t subFrames = 0;
    FrameBuffers buffers;
    if (table) {
        id3TableOfContents toc;
        if (fields.tables.size() < kMaxChapters && id3ReadTableHead(content.bytes, content.size, &toc, &subFrames))
            amdAppendCapped(&fields.tables, std::move(toc), kMaxChapters);
        return;
    }
    id3ChapterFrame chapter;
    if (fields.chapters.size() >= kMaxChapters ||
        !id3ReadChapterHead(content.bytes, content.size, &chapter, &subFrames))
        return;
    chapter.title = chapterTitle(layout, content.bytes + subFrames, content.size - subFrames, &buffers);
    amdAppendCapped(&fields.chapters, std::move(chapter), kMaxChapters);
}

void readPictureFrame(audioRecord* record, WalkState* state, const FrameLayout& layout, FrameContent content)
{
    const bool threeCharacterFormat = layout.headerLength == kFrameHeaderLength22;
    id3v2ListPicture(record, content.bytes, content.size, content.size, threeCharacterFormat);
    const uint8_t pictureType = id3v2PictureTypeOfContent(content.bytes, content.size, threeCharacterFormat);
    if (!amdPictureIsWanted(state->pictures, pictureType)) return;
    Handle block = NewHandleClear(0);
    if (!block) return;
    try {
        block->assign(content.bytes, content.bytes + content.size);
    } catch (const std::exception&) {
        return;
    }
    if (id3v2ReadPictureContent(record, std::move(block), threeCharacterFormat) == 0)
        amdPictureKept(&state->pictures, pictureType);
}

void handleFrame(
    audioRecord* record, WalkState* state, const FrameKind& kind, const FrameLayout& layout, FrameContent content)
{
    recordExtras& extras = record->extras;
    switch (kind.treatment) {
    case Treatment::picture: readPictureFrame(record, state, layout, content); return;
    case Treatment::text:
    case Treatment::languageText: {
        const id3TextLayout textLayout =
            kind.treatment == Treatment::languageText ? id3TextLayout::languageAndDescription : id3TextLayout::text;
        ttJoinedText frameText;
        bool described = false;
        if (id3TextOfContent(content.bytes, content.size, layout.major, textLayout, &frameText, &described))
            state->texts.of(kind, described).append(frameText.units());
        return;
    }
    case Treatment::track: ttDecodeNumberPair(frameText(layout, content), &record->track, &record->trackCount); return;
    case Treatment::disc: ttDecodeNumberPair(frameText(layout, content), &record->disc, &record->discCount); return;
    case Treatment::year: record->year = ttYearOfDate(frameText(layout, content)); return;
    case Treatment::isrc:
    case Treatment::label: {
        NMBStringRef& field = kind.treatment == Treatment::isrc ? extras.isrc : extras.label;
        if (field.isNull() || field.view().empty()) field = frameText(layout, content);
        return;
    }
    case Treatment::bpm:
        if (!extras.bpm) extras.bpm = ttLeadingNumber(frameText(layout, content).view());
        return;
    case Treatment::compilation: {
        const NMBStringRef text = frameText(layout, content);
        if (text.view() == u"1") extras.compilation = true;
        if (text.view() == u"0") extras.compilation = false;
        return;
    }
    case Treatment::userText: id3ReadUserText(&extras, content.bytes, content.size, layout.major); return;
    case Treatment::popularimeter: id3ReadPopularimeter(&state->fields, content.bytes, content.size); return;
    case Treatment::playCounter: id3ReadPlayCounter(&state->fields, content.bytes, content.size); return;
    case Treatment::uniqueIdentifier: id3ReadUniqueIdentifier(&extras, content.bytes, content.size); return;
    case Treatment::relativeVolume: id3ReadRelativeVolume(&state->fields, content.bytes, content.size); return;
    case Treatment::syncedLyrics: id3ReadSyncedLyrics(record, &state->fields, content.bytes, content.size); return;
    case Treatment::chapter: readChapterFrame(state, layout, content, false); return;
    case Treatment::tableOfContents: readChapterFrame(state, layout, content, true); return;
    }
}

// A frame whose content lies in the file as it is: no flags of its own, no unsynchronisation.
bool isPlainFrame(const FrameLayout& layout, const uint8_t* header)
{
    if (layout.headerLength == kFrameHeaderLength22) return true;
    return header[8] == 0 && header[9] == 0 && !layout.everyFrameUnsynchronised;
}

// Only the picture's head is wanted: the frame's first bytes tell where the picture starts, and
// the rest of it is never read. Every picture is listed from its first bytes; the one kept as the
// cover from its head, grown as far as its pixel size needs.
void readPictureHead(audioRecord* record, WalkState* state, readCache* cache, const FrameLayout& layout,
    uint64_t contentStart, uint32_t size)
{
    // A frame that claims more than the file holds is no picture, as when it is read whole.
    if (contentStart > rcFileSize(cache) || size > rcFileSize(cache) - contentStart) return;
    const uint32_t headSize = std::min(size, kPictureHeadBytes);
    Handle head = rcReadBlockFromCache(cache, contentStart, headSize);
    if (!head) return;
    const bool threeCharacterFormat = layout.headerLength == kFrameHeaderLength22;
    const size_t listed = record->extras.pictures.size();
    id3v2ListPicture(record, head->data(), head->size(), size, threeCharacterFormat);
    const uint8_t pictureType = id3v2PictureTypeOfContent(head->data(), head->size(), threeCharacterFormat);
    if (!amdPictureIsWanted(state->pictures, pictureType)) return;
    if (id3v2ReadPictureContent(record, std::move(head), threeCharacterFormat) != 0) return;
    amdPictureKept(&state->pictures, pictureType);
    // The record's block starts with the picture: how far into the frame tells its place and size.
    const uint64_t start = headSize - GetHandleSize(record->cover.bytes);
    amdStorePicture(record, amdReadPicture(cache, contentStart + start, size - start, amdPictureHead), size - start,
        record->cover.format);
    if (listed < record->extras.pictures.size() && record->extras.pictures[listed].width == 0) {
        if (const std::optional<PictureDimensions> dimensions = pictureDimensions(record->cover.bytes)) {
            record->extras.pictures[listed].width = dimensions->width;
            record->extras.pictures[listed].height = dimensions->height;
        }
    }
}

// Frames no kind names are read only for the list of every tag item, and only those with text.
bool itemHasText(std::string_view identifier)
{
    return !identifier.empty() && (identifier[0] == 'T' || identifier[0] == 'W');
}

OSErr walkFrames(audioRecord* record, const TagBytes& tag, const FrameLayout& layout, uint64_t frame, uint64_t tagEnd)
{
    OSErr last = noErr;
    WalkState state;
    FrameBuffers buffers;
    const amdReadRequest& request = rcRequest(tag.cache);
    while (frame < tagEnd) {
        uint8_t header[kFrameHeaderLength23];
        last = tag.read(frame, layout.headerLength, header);
        if (last != noErr) break;
        const uint32_t size = layout.sizeOf(header);
        if (layout.identifierIsEmpty(header)) break;
        // Some writers leave empty frames ("TENC", "WXXX") in a tag: stepped over. Zeros or
        // junk where a frame belongs end the walk.
        if (size == 0 && !layout.identifierIsValid(header)) break;
        const uint64_t contentStart = frame + layout.headerLength;
        frame = contentStart + size;
        const std::string_view identifier = layout.identifierOf(header);
        const FrameKind* kind = frameKindOf(layout, header);
        const bool picture = kind != nullptr && kind->treatment == Treatment::picture;
        const bool listed = request.allTags && layout.identifierIsValid(header);
        if (picture && request.picture == amdPictureNone) {
            if (listed) id3AddTagItem(record, identifier, nullptr, 0, size, layout.major);
            continue;
        }
        if (picture && request.picture == amdPictureHead && tag.body == nullptr && isPlainFrame(layout, header)) {
            readPictureHead(record, &state, tag.cache, layout, contentStart, size);
            if (listed) id3AddTagItem(record, identifier, nullptr, 0, size, layout.major);
            continue;
        }
        if (kind == nullptr && !(listed && itemHasText(identifier))) {
            if (listed) id3AddTagItem(record, identifier, nullptr, 0, size, layout.major);
            continue;
        }
        FrameContent raw;
        raw.bytes = tag.view(contentStart, size, &buffers.raw);
        raw.size = size;
        FrameContent content;
        const bool decoded = raw.bytes != nullptr && decodedContent(layout, header, raw, &buffers, &content);
        if (decoded && kind != nullptr) handleFrame(record, &state, *kind, layout, content);
        if (listed)
            id3AddTagItem(
                record, identifier, decoded ? content.bytes : nullptr, decoded ? content.size : 0, size, layout.major);
    }
    state.texts.storeInto(record);
    id3FinishFields(record, &state.fields);
    if (record->extras.syncedLyrics.empty() && record->extras.syncedLyricsInMpegFrames.empty())
        amdSyncedLyricsFromLrc(record->lyrics, &record->extras.syncedLyrics);
    return last;
}

}  // namespace

OSErr id3v2ReadTags(audioRecord* record, uint64_t* position, readCache* cache) noexcept
{
    const uint64_t start = *position;
    uint8_t header[kTagHeaderLength];
    OSErr last = rcReadFromCache(cache, start, kTagHeaderLength, header);
    if (last != noErr) return last;
    const uint8_t major = header[3];
    const uint8_t flags = header[5];
    const uint64_t tagEnd = start + kTagHeaderLength + synchsafe32(header + 6);

    if (major >= 2) {
        FrameLayout layout;
        layout.major = major;
        layout.headerLength = major == 2 ? kFrameHeaderLength22 : kFrameHeaderLength23;
        record->tagKind = major == 2 ? 2 : major == 4 ? 4 : 3;
        TagBytes tag{cache};
        uint64_t bodyEnd = tagEnd;
        // 2.2 and 2.3 unsynchronise the whole tag, frame headers included: undone before the walk.
        std::vector<uint8_t> body;
        const bool unsynchronised = (flags & kUnsynchronisationFlag) != 0;
        if (unsynchronised && major == 4) layout.everyFrameUnsynchronised = true;
        if (unsynchronised && major != 4) {
            const uint64_t bodyStart = start + kTagHeaderLength;
            // A tag that claims more than the file holds is read up to the end of the file.
            const uint64_t stored = std::min(tagEnd, std::max(rcFileSize(cache), bodyStart)) - bodyStart;
            Handle storedBody = rcReadBlockFromCache(cache, bodyStart, static_cast<uint32_t>(stored));
            if (storedBody) {
                body = std::move(*storedBody);
                body.resize(undoUnsynchronisationInPlace(body.data(), body.size()));
            }
            tag.body = &body;
            tag.bodyStart = bodyStart;
            bodyEnd = bodyStart + body.size();
        }
        uint64_t frame = start + kTagHeaderLength;
        bool framesReadable = true;
        if ((flags & kExtendedHeaderFlag) != 0) {
            uint8_t size[kExtendedHeaderSizeLength];
            last = tag.read(frame, kExtendedHeaderSizeLength, size);
            if (last != noErr) {
                framesReadable = false;
            } else if (major == 3) {
                // ID3v2.3: a plain number that does not count its own four bytes.
                frame += kExtendedHeaderSizeLength + uint64_t{bigEndian32(size)};
            } else {
                frame += synchsafe32(size);  // 2.4: synchsafe, the whole extended header
            }
        }
        if (framesReadable) {
            if (major == 4) {
                layout.synchsafeSizes =
                    sizesWalkTheTag(tag, frame, bodyEnd, true) || !sizesWalkTheTag(tag, frame, bodyEnd, false);
            }
            last = walkFrames(record, tag, layout, frame, bodyEnd);
        }
    }
    id3MapGenre(record, major);
    *position = tagEnd;
    return last;
}

#include "metadata/matroska/matroskaFile.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/fileTypes.h"
#include "metadata/streamLength.h"
#include "metadata/tags/chapterList.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>

namespace {

constexpr uint64_t kUnknownSize = UINT64_MAX;
// A header, a TrackEntry list or a Tags element larger than this holds no texts a person wrote.
constexpr uint64_t kMaxHeaderLength = 4096;
constexpr uint64_t kMaxMasterLength = 8 << 20;
constexpr uint32_t kMaxDepth = 8;
constexpr uint32_t kMaxTopLevelElements = 1 << 16;
constexpr uint32_t kMaxAttachments = 1024;
// SimpleTags inside one SimpleTag that are read; a tag writer nests one or two.
constexpr size_t kMaxNestedSimpleTags = 64;
// Chapters of the edition that are read, whatever the file holds.
constexpr uint32_t kMaxChapterAtoms = 4096;
// SeekHeads that one file's SeekHeads may lead to, the first included.
constexpr size_t kMaxSeekHeads = 8;
// A SeekHead behind the Clusters is looked for in this much of the segment's end.
constexpr uint32_t kTailSearchLength = 64 << 10;
constexpr uint32_t kMaxChannels = 1024;
constexpr double kMaxRate = 1e7;

constexpr uint32_t kIdEbml = 0x1A45DFA3;
constexpr uint32_t kIdDocType = 0x4282;
constexpr uint32_t kIdSegment = 0x18538067;
constexpr uint32_t kIdSeekHead = 0x114D9B74;
constexpr uint32_t kIdSeek = 0x4DBB;
constexpr uint32_t kIdSeekId = 0x53AB;
constexpr uint32_t kIdSeekPosition = 0x53AC;
constexpr uint32_t kIdInfo = 0x1549A966;
constexpr uint32_t kIdTimestampScale = 0x2AD7B1;
constexpr uint32_t kIdDuration = 0x4489;
constexpr uint32_t kIdWritingApp = 0x5741;
constexpr uint32_t kIdSegmentTitle = 0x7BA9;
constexpr uint32_t kIdTracks = 0x1654AE6B;
constexpr uint32_t kIdTrackEntry = 0xAE;
constexpr uint32_t kIdTrackType = 0x83;
constexpr uint32_t kIdTrackUid = 0x73C5;
constexpr uint32_t kIdCodecId = 0x86;
constexpr uint32_t kIdCodecPrivate = 0x63A2;
constexpr uint32_t kIdAudio = 0xE1;
constexpr uint32_t kIdSamplingFrequency = 0xB5;
constexpr uint32_t kIdOutputSamplingFrequency = 0x78B5;
constexpr uint32_t kIdChannels = 0x9F;
constexpr uint32_t kIdBitDepth = 0x6264;
constexpr uint32_t kIdTags = 0x1254C367;
constexpr uint32_t kIdTag = 0x7373;
constexpr uint32_t kIdTargets = 0x63C0;
constexpr uint32_t kIdTargetTypeValue = 0x68CA;
constexpr uint32_t kIdTagTrackUid = 0x63C5;
constexpr uint32_t kIdSimpleTag = 0x67C8;
constexpr uint32_t kIdTagName = 0x45A3;
constexpr uint32_t kIdTagString = 0x4487;
constexpr uint32_t kIdTagBinary = 0x4485;
constexpr uint32_t kIdChapters = 0x1043A770;
constexpr uint32_t kIdEditionEntry = 0x45B9;
constexpr uint32_t kIdChapterAtom = 0xB6;
constexpr uint32_t kIdChapterTimeStart = 0x91;
constexpr uint32_t kIdChapterTimeEnd = 0x92;
constexpr uint32_t kIdChapterFlagHidden = 0x98;
constexpr uint32_t kIdChapterFlagEnabled = 0x4598;
constexpr uint32_t kIdChapterDisplay = 0x80;
constexpr uint32_t kIdChapString = 0x85;
constexpr uint32_t kIdFileDescription = 0x467E;
constexpr uint32_t kIdAttachments = 0x1941A469;
constexpr uint32_t kIdAttachedFile = 0x61A7;
constexpr uint32_t kIdFileName = 0x466E;
constexpr uint32_t kIdFileMimeType = 0x4660;
constexpr uint32_t kIdFileData = 0x465C;
constexpr uint32_t kIdCluster = 0x1F43B675;
constexpr uint32_t kIdVoid = 0xEC;
constexpr uint32_t kIdCrc32 = 0xBF;
constexpr uint64_t kTrackTypeAudio = 2;
constexpr uint64_t kTargetAlbum = 50;

struct Element {
    uint32_t id = 0;
    uint64_t body = 0;  // where its data starts
    uint64_t size = 0;  // kUnknownSize for an element still being written
};

// A variable-length integer at bytes: its length, or 0 when the first byte marks none.
uint32_t vintLength(uint8_t first, uint32_t most)
{
    const uint32_t length = static_cast<uint32_t>(std::countl_zero(first)) + 1;
    return first == 0 || length > most ? 0 : length;
}

// The element header at bytes[0, count): ID with its marker, size without; false when cut or bad.
bool parseHeader(const uint8_t* bytes, uint64_t count, Element* element, uint32_t* headerLength)
{
    if (count < 2) return false;
    const uint32_t idLength = vintLength(bytes[0], 4);
    if (idLength == 0 || count < idLength + 1u) return false;
    uint32_t id = 0;
    for (uint32_t i = 0; i < idLength; ++i) id = id << 8 | bytes[i];
    const uint32_t sizeLength = vintLength(bytes[idLength], 8);
    if (sizeLength == 0 || count < idLength + sizeLength) return false;
    uint64_t size = bytes[idLength] & (0xFFu >> sizeLength);
    bool allOnes = size == (0xFFu >> sizeLength);
    for (uint32_t i = 1; i < sizeLength; ++i) {
        size = size << 8 | bytes[idLength + i];
        allOnes = allOnes && bytes[idLength + i] == 0xFF;
    }
    element->id = id;
    element->size = allOnes ? kUnknownSize : size;
    *headerLength = idLength + sizeLength;
    return true;
}

// The children of a master element held in memory, each checked against what is left of it.
class Children {
public:
    explicit Children(std::span<const uint8_t> bytes) : bytes_(bytes) { }
    bool next(Element* child, std::span<const uint8_t>* body)
    {
        uint32_t headerLength = 0;
        if (!parseHeader(bytes_.data() + at_, bytes_.size() - at_, child, &headerLength)) return false;
        const uint64_t left = bytes_.size() - at_ - headerLength;
        // An element of unknown size runs to its parent's end.
        const uint64_t size = child->size == kUnknownSize ? left : child->size;
        if (size > left) return false;
        child->body = at_ + headerLength;
        *body = bytes_.subspan(child->body, size);
        at_ = child->body + size;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    uint64_t at_ = 0;
};

uint64_t unsignedOf(std::span<const uint8_t> body)
{
    if (body.size() > 8) return 0;
    uint64_t value = 0;
    for (uint8_t byte : body) value = value << 8 | byte;
    return value;
}

double floatOf(std::span<const uint8_t> body)
{
    if (body.size() == 4) return std::bit_cast<float>(static_cast<uint32_t>(unsignedOf(body)));
    if (body.size() == 8) return std::bit_cast<double>(unsignedOf(body));
    return 0;
}

std::string_view stringOf(std::span<const uint8_t> body)
{
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    return text.substr(0, text.find('\0'));
}

NMBStringRef textOf(std::span<const uint8_t> body)
{
    const std::string_view text = stringOf(body);
    return NMBStringFromUTF8(text.data(), static_cast<int32_t>(text.size()));
}

bool nameIs(std::string_view name, std::string_view lower)
{
    return name.size() == lower.size() && std::equal(name.begin(), name.end(), lower.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
    });
}

struct CodecName {
    std::string_view id;  // a CodecID, or its start when it ends in '/'
    uint8_t codec;
};
constexpr CodecName kCodecNames[] = {
    {"A_VORBIS", amdCodecVorbis},
    {"A_OPUS", amdCodecOpus},
    {"A_FLAC", amdCodecFlac},
    {"A_MPEG/L3", amdCodecMP3},
    {"A_MPEG/L2", amdCodecMP2},
    {"A_MPEG/L1", amdCodecMP1},
    {"A_AC3", amdCodecAc3},
    {"A_EAC3", amdCodecEac3},
    {"A_ALAC", amdCodecAlac},
    {"A_WAVPACK4", amdCodecWavPack},
    {"A_TTA1", amdCodecTta},
    {"A_PCM/", amdCodecPcm},
    {"A_AAC/MPEG4/LC/SBR", amdCodecHeAac},
    {"A_AAC/MPEG2/LC/SBR", amdCodecHeAac},
    {"A_AAC/MPEG4/LC", amdCodecAacLc},
    {"A_AAC/MPEG2/LC", amdCodecAacLc},
};

struct Track {
    bool found = false;
    std::string_view codec;
    uint64_t uid = 0;
    double rate = 0;
    double outputRate = 0;
    uint64_t channels = 0;
    uint64_t bits = 0;
    std::span<const uint8_t> codecPrivate;
};

// The codec a CodecID names; for A_AAC alone, the object type that CodecPrivate's
// AudioSpecificConfig starts with (5 HE-AAC, 29 HE-AAC v2, 2 AAC LC), or an output rate above the
// coded one (the SBR that doubles it).
uint8_t codecOf(const Track& track)
{
    for (const CodecName& row : kCodecNames)
        if (row.id.ends_with('/') ? track.codec.starts_with(row.id) : track.codec == row.id) return row.codec;
    if (!track.codec.starts_with("A_AAC")) return amdCodecUnknown;
    constexpr uint8_t kAacLc = 2, kSbr = 5, kPs = 29;
    const uint8_t type = track.codecPrivate.empty() ? 0 : track.codecPrivate[0] >> 3;
    if (type == kPs) return amdCodecHeAacV2;
    if (type == kSbr || (track.outputRate > track.rate && track.rate > 0)) return amdCodecHeAac;
    return type == kAacLc ? amdCodecAacLc : amdCodecAac;
}

// STREAMINFO behind "fLaC" and a block header: rate, channels and bits where the Audio element
// leaves them out.
void readFlacPrivate(std::span<const uint8_t> bytes, Track* track)
{
    if (bytes.size() < 8 + 18 || std::memcmp(bytes.data(), "fLaC", 4) != 0) return;
    const uint8_t* info = bytes.data() + 8;
    const uint32_t packed = bigEndian32(info + 10);
    if (track->rate == 0) track->rate = packed >> 12;
    if (track->channels == 0) track->channels = ((packed >> 9) & 7) + 1;
    if (track->bits == 0) track->bits = ((packed >> 4) & 31) + 1;
}

// OpusHead: the channel count. The stream always decodes at 48 kHz, whatever SamplingFrequency
// says (writers put the encoder's input rate there, or leave it to its default of 8000 Hz), as
// the Ogg reader says too.
void readOpusPrivate(std::span<const uint8_t> bytes, Track* track)
{
    constexpr double kOpusRate = 48000;
    track->rate = kOpusRate;
    track->outputRate = 0;
    if (bytes.size() < 19 || std::memcmp(bytes.data(), "OpusHead", 8) != 0) return;
    if (track->channels == 0) track->channels = bytes[9];
}

// Xiph-laced headers; the first is the identification header with channels and rate.
void readVorbisPrivate(std::span<const uint8_t> bytes, Track* track)
{
    if (bytes.empty()) return;
    size_t at = 1;
    const uint32_t laced = bytes[0];
    for (uint32_t i = 0; i < laced; ++i)
        while (at < bytes.size() && bytes[at++] == 0xFF) { }
    if (at + 16 > bytes.size() || std::memcmp(bytes.data() + at, "\x01vorbis", 7) != 0) return;
    if (track->channels == 0) track->channels = bytes[at + 11];
    if (track->rate == 0) track->rate = littleEndian32(bytes.data() + at + 12);
}

void readAudio(std::span<const uint8_t> bytes, Track* track)
{
    Children children(bytes);
    Element child;
    std::span<const uint8_t> body;
    while (children.next(&child, &body)) {
        if (child.id == kIdSamplingFrequency)
            track->rate = floatOf(body);
        else if (child.id == kIdOutputSamplingFrequency)
            track->outputRate = floatOf(body);
        else if (child.id == kIdChannels)
            track->channels = unsignedOf(body);
        else if (child.id == kIdBitDepth)
            track->bits = unsignedOf(body);
    }
}

void readTracks(std::span<const uint8_t> bytes, Track* track)
{
    Children entries(bytes);
    Element entry;
    std::span<const uint8_t> entryBody;
    while (!track->found && entries.next(&entry, &entryBody)) {
        if (entry.id != kIdTrackEntry) continue;
        Track candidate;
        uint64_t type = 0;
        Children children(entryBody);
        Element child;
        std::span<const uint8_t> body;
        while (children.next(&child, &body)) {
            if (child.id == kIdTrackType)
                type = unsignedOf(body);
            else if (child.id == kIdTrackUid)
                candidate.uid = unsignedOf(body);
            else if (child.id == kIdCodecId)
                candidate.codec = stringOf(body);
            else if (child.id == kIdCodecPrivate)
                candidate.codecPrivate = body;
            else if (child.id == kIdAudio)
                readAudio(body, &candidate);
        }
        if (type != kTrackTypeAudio) continue;
        if (candidate.codec == "A_FLAC")
            readFlacPrivate(candidate.codecPrivate, &candidate);
        else if (candidate.codec == "A_OPUS")
            readOpusPrivate(candidate.codecPrivate, &candidate);
        else if (candidate.codec == "A_VORBIS")
            readVorbisPrivate(candidate.codecPrivate, &candidate);
        candidate.found = true;
        *track = candidate;
    }
}

struct Info {
    double duration = 0;
    uint64_t scale = 1000000;
};

void readInfo(std::span<const uint8_t> bytes, Info* info, audioRecord* record)
{
    Children children(bytes);
    Element child;
    std::span<const uint8_t> body;
    while (children.next(&child, &body)) {
        if (child.id == kIdTimestampScale && unsignedOf(body) != 0)
            info->scale = unsignedOf(body);
        else if (child.id == kIdDuration)
            info->duration = floatOf(body);
        else if (child.id == kIdWritingApp && record->encoder.isNull())
            record->encoder = textOf(body);
        // ffmpeg keeps a file's title here, not among the Tags; a tag's title wins.
        else if (child.id == kIdSegmentTitle && record->title.isNull())
            record->title = textOf(body);
    }
}

struct TagRule {
    std::string_view name;
    NMBStringRef audioRecord::*trackField;
    NMBStringRef audioRecord::*albumField;  // the same name on the album level
};
constexpr TagRule kTagRules[] = {
    {"title", &audioRecord::title, &audioRecord::album},
    {"artist", &audioRecord::artist, &audioRecord::albumArtist},
    {"album_artist", &audioRecord::albumArtist, &audioRecord::albumArtist},
    {"album", &audioRecord::album, &audioRecord::album},
    {"composer", &audioRecord::composer, &audioRecord::composer},
    {"genre", &audioRecord::genreText, &audioRecord::genreText},
    {"comment", &audioRecord::comment, &audioRecord::comment},
    {"encoder", &audioRecord::encoder, &audioRecord::encoder},
    {"copyright", &audioRecord::copyright, &audioRecord::copyright},
};

// Tags of the default level (50, the album, which writers leave out) are the album's beside
// tags of a lower level, and the file's own where no tag names a lower one.
struct TagTexts {
    recordExtras* extras = nullptr;  // the named fields beyond the basic ones, and every item
    bool allTags = false;
    audioRecord lower;         // TargetTypeValue below 50, or aimed at the audio track
    audioRecord upperAsTrack;  // level 50 read as the track's texts
    audioRecord upperAsAlbum;  // level 50 read as the album's
    bool anyLower = false;     // a tag said a level below 50
    bool any = false;
};

void storeText(std::string_view name, const NMBStringRef& text, bool albumLevel, audioRecord* level)
{
    if (nameIs(name, "date_released") || nameIs(name, "date_recorded")) {
        if (level->year == 0) level->year = ttYearOfDate(text);
        return;
    }
    if (nameIs(name, "part_number") || nameIs(name, "track")) {
        // On the album level the number is the album's place in a collection, no track number.
        if (!albumLevel && level->track == 0) ttDecodeNumberPair(text, &level->track, &level->trackCount);
        return;
    }
    if (nameIs(name, "total_parts")) {
        uint16_t count = 0, unused = 0;
        ttDecodeNumberPair(text, &count, &unused);
        if (level->trackCount == 0) level->trackCount = count;
        return;
    }
    for (const TagRule& rule : kTagRules)
        if (nameIs(name, rule.name)) {
            NMBStringRef* field = &(level->*(albumLevel ? rule.albumField : rule.trackField));
            if (field->isNull()) *field = text;
            return;
        }
}

void readSimpleTags(std::span<const uint8_t> bytes, bool upper, uint32_t depth, TagTexts* texts)
{
    if (depth > kMaxDepth) return;
    Children children(bytes);
    Element child;
    std::span<const uint8_t> body;
    std::string_view name;
    std::span<const uint8_t> value;
    bool haveValue = false, binary = false;
    std::span<const uint8_t> nested[kMaxNestedSimpleTags];
    size_t nestedCount = 0;
    while (children.next(&child, &body)) {
        if (child.id == kIdTagName)
            name = stringOf(body);
        else if (child.id == kIdTagString)
            value = body, haveValue = true, binary = false;
        else if (child.id == kIdTagBinary && !haveValue)
            value = body, binary = true;
        else if (child.id == kIdSimpleTag && nestedCount < kMaxNestedSimpleTags)
            nested[nestedCount++] = body;
    }
    // In file order: this tag, then the ones it holds.
    const NMBStringRef key =
        textOf(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    if (texts->allTags && !name.empty() && (haveValue || binary)) {
        const std::string size = "<" + std::to_string(value.size()) + " bytes>";
        NMBStringRef stored =
            binary ? NMBStringFromCString(size.data(), static_cast<int32_t>(size.size())) : textOf(value);
        if (!stored.isNull())
            amdAppendCapped(&texts->extras->tags, recordTagItem{key, std::move(stored)}, kMaxTagItems);
    }
    for (size_t i = 0; i < nestedCount; ++i) readSimpleTags(nested[i], upper, depth + 1, texts);
    if (!haveValue) return;
    const NMBStringRef text = textOf(value);
    if (text.isNull()) return;
    if (!key.isNull() && ttStoreNamedExtra(texts->extras, key.view(), text)) return;
    texts->any = true;
    if (!upper) {
        storeText(name, text, false, &texts->lower);
        return;
    }
    storeText(name, text, false, &texts->upperAsTrack);
    storeText(name, text, true, &texts->upperAsAlbum);
}

// The tags of the file and of the audio track; a tag aimed at another track is skipped.
void readTags(std::span<const uint8_t> bytes, uint64_t audioTrackUid, TagTexts* texts)
{
    Children tags(bytes);
    Element tag;
    std::span<const uint8_t> tagBody;
    while (tags.next(&tag, &tagBody)) {
        if (tag.id != kIdTag) continue;
        uint64_t level = kTargetAlbum;
        bool otherTrack = false, audioTrack = false;
        Children children(tagBody);
        Element child;
        std::span<const uint8_t> body;
        while (children.next(&child, &body)) {
            if (child.id == kIdTargets) {
                Children targets(body);
                Element target;
                std::span<const uint8_t> targetBody;
                while (targets.next(&target, &targetBody)) {
                    if (target.id == kIdTargetTypeValue) level = unsignedOf(targetBody);
                    if (target.id != kIdTagTrackUid) continue;
                    if (unsignedOf(targetBody) == audioTrackUid)
                        audioTrack = true;
                    else
                        otherTrack = true;
                }
            } else if (child.id == kIdSimpleTag && !(otherTrack && !audioTrack)) {
                if (level < kTargetAlbum) texts->anyLower = true;
                readSimpleTags(body, level >= kTargetAlbum && !audioTrack, 1, texts);
            }
        }
    }
}

// The lower level's texts first; the upper level fills what they left empty.
void storeTags(TagTexts* texts, audioRecord* record)
{
    if (!texts->any) return;
    audioRecord& track = texts->lower;
    const audioRecord& upper = texts->anyLower ? texts->upperAsAlbum : texts->upperAsTrack;
    for (NMBStringRef audioRecord::*field : {&audioRecord::title, &audioRecord::artist, &audioRecord::album,
             &audioRecord::albumArtist, &audioRecord::composer, &audioRecord::genreText, &audioRecord::comment,
             &audioRecord::encoder, &audioRecord::copyright})
        if ((track.*field).isNull() && !(upper.*field).isNull()) track.*field = upper.*field;
    if (track.year == 0) track.year = upper.year;
    if (track.track == 0) track.track = upper.track;
    if (track.trackCount == 0) track.trackCount = upper.trackCount;
    if (!track.title.isNull()) record->title = track.title;
    record->artist = track.artist;
    record->album = track.album;
    record->albumArtist = track.albumArtist;
    record->composer = track.composer;
    record->genreText = track.genreText;
    record->comment = track.comment;
    if (!track.encoder.isNull()) record->encoder = track.encoder;
    record->copyright = track.copyright;
    record->year = track.year;
    record->track = track.track;
    record->trackCount = track.trackCount;
    record->tagKind = amdTagMatroska;
}

// The first edition's chapters in file order, times in nanoseconds; hidden or disabled ones left
// out, as players leave them out.
void readChapters(std::span<const uint8_t> bytes, std::vector<recordChapter>* chapters)
{
    Children editions(bytes);
    Element edition;
    std::span<const uint8_t> editionBody;
    while (editions.next(&edition, &editionBody)) {
        if (edition.id != kIdEditionEntry) continue;
        Children atoms(editionBody);
        Element atom;
        std::span<const uint8_t> atomBody;
        for (uint32_t count = 0; count < kMaxChapterAtoms && atoms.next(&atom, &atomBody); ++count) {
            if (atom.id != kIdChapterAtom) continue;
            constexpr uint64_t kNanosecondsPerMs = 1'000'000;
            recordChapter chapter;
            bool started = false, shown = true;
            Children children(atomBody);
            Element child;
            std::span<const uint8_t> body;
            while (children.next(&child, &body)) {
                if (child.id == kIdChapterTimeStart) {
                    chapter.startMs = unsignedOf(body) / kNanosecondsPerMs;
                    started = true;
                } else if (child.id == kIdChapterTimeEnd) {
                    chapter.endMs = unsignedOf(body) / kNanosecondsPerMs;
                } else if ((child.id == kIdChapterFlagHidden && unsignedOf(body) != 0) ||
                    (child.id == kIdChapterFlagEnabled && unsignedOf(body) == 0)) {
                    shown = false;
                } else if (child.id == kIdChapterDisplay && chapter.title.isNull()) {
                    Children display(body);
                    Element text;
                    std::span<const uint8_t> textBody;
                    while (display.next(&text, &textBody))
                        if (text.id == kIdChapString) chapter.title = textOf(textBody);
                }
            }
            if (started && shown) amdAppendCapped(chapters, std::move(chapter), kMaxChapters);
        }
        return;
    }
}

// Attached pictures by the names that Matroska's conventions give covers: cover, small_cover,
// cover_land, small_cover_land (of any picture format) are front covers.
bool isCoverName(std::string_view name)
{
    const std::string_view stem = name.substr(0, name.rfind('.'));
    return nameIs(stem, "cover") || nameIs(stem, "small_cover") || nameIs(stem, "cover_land") ||
        nameIs(stem, "small_cover_land");
}

class Reader {
public:
    Reader(readCache* cache, audioRecord* record, const amdReadRequest& request)
        : cache_(cache),
          record_(record),
          picture_(request.picture),
          allTags_(request.allTags),
          fileSize_(rcFileSize(cache))
    {
    }

    bool read();

private:
    // The header at position, its size checked against end.
    bool header(uint64_t position, uint64_t end, Element* element)
    {
        uint8_t bytes[12];
        const uint64_t count = std::min<uint64_t>(sizeof bytes, end - position);
        if (position >= end || rcReadFromCache(cache_, position, static_cast<uint32_t>(count), bytes) != noErr)
            return false;
        uint32_t headerLength = 0;
        if (!parseHeader(bytes, count, element, &headerLength)) return false;
        element->body = position + headerLength;
        return true;
    }
    Handle body(const Element& element, uint64_t cap)
    {
        if (element.size > cap || element.size > fileSize_ - element.body) return {};
        return rcReadBlockFromCache(cache_, element.body, static_cast<uint32_t>(element.size));
    }
    static std::span<const uint8_t> spanOf(const Handle& block)
    {
        return block ? std::span<const uint8_t>(block->data(), block->size()) : std::span<const uint8_t>();
    }
    void readSeekHead(const Element& element);
    bool noteSeekHead(uint64_t position, bool read);
    bool findSeekHeadInTail(uint64_t from);
    void followSeekHeads();
    void readAttachments(const Element& element);
    void visit(const Element& element);

    readCache* cache_;
    audioRecord* record_;
    uint8_t picture_;
    bool allTags_;
    uint64_t fileSize_;
    uint64_t segmentBody_ = 0;
    uint64_t segmentEnd_ = 0;
    Info info_;
    Handle tracks_;
    Track track_;
    Handle tagsBlock_;      // read once the audio track's UID is known
    Handle chaptersBlock_;  // read once the length is known
    bool haveInfo_ = false, haveTracks_ = false, haveTags_ = false, haveAttachments_ = false, haveChapters_ = false;
    uint64_t seekInfo_ = kUnknownSize, seekTracks_ = kUnknownSize, seekTags_ = kUnknownSize,
             seekAttachments_ = kUnknownSize, seekChapters_ = kUnknownSize;
    // Every SeekHead met or pointed to, and whether it was read; loops and repeats are read once.
    struct SeekHeadPlace {
        uint64_t position = 0;
        bool read = false;
    };
    std::array<SeekHeadPlace, kMaxSeekHeads> seekHeads_{};
    size_t seekHeadCount_ = 0;
    uint64_t otherBytes_ = 0;  // the bytes of the elements other than Clusters
};

void Reader::readSeekHead(const Element& element)
{
    const Handle block = body(element, kMaxMasterLength);
    Children seeks(spanOf(block));
    Element seek;
    std::span<const uint8_t> seekBody;
    while (seeks.next(&seek, &seekBody)) {
        if (seek.id != kIdSeek) continue;
        uint64_t id = 0, position = kUnknownSize;
        Children children(seekBody);
        Element child;
        std::span<const uint8_t> body;
        while (children.next(&child, &body)) {
            if (child.id == kIdSeekId)
                id = unsignedOf(body);
            else if (child.id == kIdSeekPosition)
                position = unsignedOf(body);
        }
        if (position >= segmentEnd_ - segmentBody_) continue;
        position += segmentBody_;
        if (id == kIdInfo)
            seekInfo_ = position;
        else if (id == kIdTracks)
            seekTracks_ = position;
        else if (id == kIdTags)
            seekTags_ = position;
        else if (id == kIdAttachments)
            seekAttachments_ = position;
        else if (id == kIdChapters)
            seekChapters_ = position;
        else if (id == kIdSeekHead)
            noteSeekHead(position, false);
    }
}

// False when the SeekHead at position was read already, or there is no room for another.
bool Reader::noteSeekHead(uint64_t position, bool read)
{
    const auto end = seekHeads_.begin() + static_cast<std::ptrdiff_t>(seekHeadCount_);
    const auto known =
        std::find_if(seekHeads_.begin(), end, [&](const SeekHeadPlace& place) { return place.position == position; });
    if (known != end) {
        const bool unread = !known->read;
        known->read = known->read || read;
        return unread;
    }
    if (seekHeadCount_ == seekHeads_.size()) return false;
    seekHeads_[seekHeadCount_++] = {position, read};
    return true;
}

// The SeekHeads that others point to, each read once; those they point to in turn too.
void Reader::followSeekHeads()
{
    for (size_t i = 0; i < seekHeadCount_; ++i) {
        if (seekHeads_[i].read) continue;
        seekHeads_[i].read = true;
        Element element;
        const uint64_t at = seekHeads_[i].position;
        if (!header(at, segmentEnd_, &element) || element.id != kIdSeekHead || element.size == kUnknownSize) continue;
        otherBytes_ += element.body - at + element.size;
        readSeekHead(element);
    }
}

// A SeekHead that a writer put behind the Clusters, in the segment's last bytes from `from` on,
// so that no Cluster is stepped over to reach it. A candidate must be a whole SeekHead of Seek
// entries (and Void or CRC-32 elements) alone.
bool Reader::findSeekHeadInTail(uint64_t from)
{
    if (from >= segmentEnd_) return false;
    const uint64_t start = segmentEnd_ - std::min<uint64_t>(segmentEnd_ - from, kTailSearchLength);
    const Handle tail = rcReadBlockFromCache(cache_, start, static_cast<uint32_t>(segmentEnd_ - start));
    if (!tail) return false;
    const std::span<const uint8_t> bytes = spanOf(tail);
    constexpr uint8_t kSeekHeadId[] = {0x11, 0x4D, 0x9B, 0x74};
    for (size_t at = bytes.size() < sizeof kSeekHeadId ? 0 : bytes.size() - sizeof kSeekHeadId + 1; at-- > 0;) {
        if (std::memcmp(bytes.data() + at, kSeekHeadId, sizeof kSeekHeadId) != 0) continue;
        Element candidate;
        uint32_t headerLength = 0;
        if (!parseHeader(bytes.data() + at, bytes.size() - at, &candidate, &headerLength) ||
            candidate.size == kUnknownSize || candidate.size > bytes.size() - at - headerLength)
            continue;
        Children children(bytes.subspan(at + headerLength, candidate.size));
        Element child;
        std::span<const uint8_t> body;
        uint64_t used = 0, seeks = 0;
        while (children.next(&child, &body) && (child.id == kIdSeek || child.id == kIdVoid || child.id == kIdCrc32)) {
            used = child.body + body.size();
            seeks += child.id == kIdSeek ? 1 : 0;
        }
        if (seeks == 0 || used != candidate.size) continue;
        return noteSeekHead(start + at, false);
    }
    return false;
}

// Every attached picture (of an image type, or named as a cover) is listed; the first front
// cover, else the first picture, is the record's cover. Only the data is read, and of a picture
// that is not kept only its head.
void Reader::readAttachments(const Element& element)
{
    const uint64_t end = element.body + std::min(element.size, fileSize_ - element.body);
    uint64_t position = element.body;
    amdPictureChoice choice;
    Element file;
    for (uint32_t count = 0; count < kMaxAttachments && header(position, end, &file); ++count) {
        if (file.size == kUnknownSize || file.size > end - file.body) return;
        position = file.body + file.size;
        if (file.id != kIdAttachedFile) continue;
        std::string_view name, mime, description;
        char texts[1024];
        size_t used = 0;
        Element data;
        bool haveData = false;
        uint64_t at = file.body;
        Element child;
        while (header(at, position, &child) && child.size != kUnknownSize && child.size <= position - child.body) {
            at = child.body + child.size;
            const bool text = child.id == kIdFileName || child.id == kIdFileMimeType || child.id == kIdFileDescription;
            if (child.id == kIdFileData) {
                data = child, haveData = true;
            } else if (text && child.size <= sizeof texts - used &&
                rcReadFromCache(cache_, child.body, static_cast<uint32_t>(child.size), texts + used) == noErr) {
                const std::string_view read =
                    stringOf(std::span<const uint8_t>(reinterpret_cast<uint8_t*>(texts + used), child.size));
                (child.id == kIdFileName ? name : child.id == kIdFileMimeType ? mime : description) = read;
                used += child.size;
            }
        }
        const bool coverName = isCoverName(name);
        if (!haveData || !(coverName || mime.starts_with("image/"))) continue;
        const uint8_t type = coverName ? kPictureTypeFrontCover : 0;
        Handle bytes;
        if (picture_ != amdPictureNone && amdPictureIsWanted(choice, type))
            bytes = amdReadPicture(cache_, data.body, data.size, picture_);
        else if (picture_ != amdPictureNone)
            bytes = rcReadBlockFromCache(
                cache_, data.body, static_cast<uint32_t>(std::min<uint64_t>(data.size, kPictureHeadBytes)));
        const std::span<const uint8_t> head = spanOf(bytes);
        amdListPicture(record_, type, NMBStringFromUTF8(description.data(), static_cast<int32_t>(description.size())),
            head, data.size, mime);
        if (picture_ != amdPictureNone && amdPictureIsWanted(choice, type) && bytes &&
            amdStorePicture(record_, std::move(bytes), data.size, amdPictureTypeOfMime(mime)))
            amdPictureKept(&choice, type);
    }
}

void Reader::visit(const Element& element)
{
    if (element.id == kIdInfo && !haveInfo_) {
        haveInfo_ = true;
        readInfo(spanOf(body(element, kMaxHeaderLength * 16)), &info_, record_);
    } else if (element.id == kIdTracks && !haveTracks_) {
        haveTracks_ = true;
        tracks_ = body(element, kMaxMasterLength);
        readTracks(spanOf(tracks_), &track_);
    } else if (element.id == kIdTags && !haveTags_) {
        haveTags_ = true;
        tagsBlock_ = body(element, kMaxMasterLength);
    } else if (element.id == kIdAttachments && !haveAttachments_) {
        haveAttachments_ = true;
        readAttachments(element);
    } else if (element.id == kIdChapters && !haveChapters_) {
        haveChapters_ = true;
        chaptersBlock_ = body(element, kMaxMasterLength);
    } else if (element.id == kIdSeekHead) {
        readSeekHead(element);
    }
}

bool Reader::read()
{
    Element ebml;
    if (!header(0, fileSize_, &ebml) || ebml.id != kIdEbml || ebml.size > kMaxHeaderLength) return false;
    const Handle ebmlBody = body(ebml, kMaxHeaderLength);
    if (!ebmlBody) return false;
    std::string_view docType = "matroska";
    Children children(spanOf(ebmlBody));
    Element child;
    std::span<const uint8_t> childBody;
    while (children.next(&child, &childBody))
        if (child.id == kIdDocType) docType = stringOf(childBody);
    if (docType != "matroska" && docType != "webm") return false;
    record_->contentType = docType == "webm" ? amdFileTypeWebM : amdFileTypeMatroska;

    Element segment;
    if (!header(ebml.body + ebml.size, fileSize_, &segment) || segment.id != kIdSegment) return false;
    segmentBody_ = segment.body;
    const uint64_t held = fileSize_ - segment.body;
    if (segment.size != kUnknownSize && segment.size > held) record_->shortOfHeaders = true;
    segmentEnd_ = segment.body + std::min(segment.size, held);

    // The top level by sizes, up to the first Cluster when a SeekHead points past it: one in
    // front, else one in the segment's tail; else the Clusters are stepped over by their sizes.
    bool seekHeadSeen = false, tailSearched = false;
    uint64_t position = segment.body;
    Element element;
    for (uint32_t count = 0; count < kMaxTopLevelElements && header(position, segmentEnd_, &element); ++count) {
        if (element.id == kIdCluster && !seekHeadSeen && !tailSearched) {
            tailSearched = true;
            seekHeadSeen = findSeekHeadInTail(element.body);
        }
        if (element.id == kIdCluster && (seekHeadSeen || element.size == kUnknownSize)) break;
        if (element.size == kUnknownSize) break;
        const bool again = element.id == kIdSeekHead && !noteSeekHead(position, true);
        if (element.id == kIdSeekHead) seekHeadSeen = true;
        if (element.id != kIdCluster && !again) otherBytes_ += element.body - position + element.size;
        if (!again) visit(element);
        if (element.size > segmentEnd_ - element.body) break;
        position = element.body + element.size;
        if (haveInfo_ && haveTracks_ && haveTags_ && haveAttachments_) break;
    }
    followSeekHeads();
    for (const auto& [seen, at] :
        {std::pair{&haveInfo_, seekInfo_}, std::pair{&haveTracks_, seekTracks_}, std::pair{&haveTags_, seekTags_},
            std::pair{&haveAttachments_, seekAttachments_}, std::pair{&haveChapters_, seekChapters_}}) {
        if (*seen || at == kUnknownSize || !header(at, segmentEnd_, &element)) continue;
        if (element.size != kUnknownSize) otherBytes_ += element.body - at + element.size;
        visit(element);
    }
    if (!track_.found) return false;
    const double rate = track_.outputRate > 0 ? track_.outputRate : track_.rate;
    if (!(rate >= 1.0 && rate <= kMaxRate) || track_.channels == 0 || track_.channels > kMaxChannels) return false;

    record_->sampleRate = static_cast<uint32_t>(std::lround(rate));
    record_->channels = static_cast<uint16_t>(track_.channels);
    record_->channelMode = amdChannelModeOfCount(static_cast<int64_t>(track_.channels));
    const bool lossless = track_.codec == "A_FLAC" || track_.codec.starts_with("A_PCM/") || track_.codec == "A_ALAC" ||
        track_.codec == "A_WAVPACK4" || track_.codec == "A_TTA1";
    if (lossless && track_.bits <= 64) record_->bitsPerSample = static_cast<uint16_t>(track_.bits);
    record_->extras.codec = codecOf(track_);
    const double ms = info_.duration * static_cast<double>(info_.scale) / 1e6;
    if (ms >= 1 && ms < 1e15) {
        record_->durationMs = static_cast<uint64_t>(std::llround(ms));
        record_->durationSeconds = static_cast<uint32_t>(record_->durationMs / 1000);
        const uint64_t segmentBytes = segmentEnd_ - segmentBody_;
        record_->bitRate = amdKbitsOver(segmentBytes - std::min(otherBytes_, segmentBytes), record_->durationMs);
    }
    TagTexts tags;
    tags.extras = &record_->extras;
    tags.allTags = allTags_;
    readTags(spanOf(tagsBlock_), track_.uid, &tags);
    storeTags(&tags, record_);
    readChapters(spanOf(chaptersBlock_), &record_->extras.chapters);
    amdCloseChapters(&record_->extras.chapters, record_->durationMs);
    return true;
}

}  // namespace

bool matroskaGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) {
        Reader reader(cache, record, request);
        return reader.read();
    });
}

#include "metadata/asf/asfFile.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/streamLength.h"
#include "metadata/tags/namedExtras.h"
#include "metadata/tags/pictures.h"
#include "metadata/tags/tagTexts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using Guid = std::array<uint8_t, 16>;

// GUIDs as the file stores them: the first three fields little-endian.
constexpr Guid kHeaderGuid = {
    0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFilePropertiesGuid = {
    0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kStreamPropertiesGuid = {
    0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11, 0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kAudioMediaGuid = {
    0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11, 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
constexpr Guid kContentDescriptionGuid = {
    0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kExtendedContentGuid = {
    0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11, 0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr Guid kHeaderExtensionGuid = {
    0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11, 0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kMetadataGuid = {
    0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48, 0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA};
constexpr Guid kExtendedStreamPropertiesGuid = {
    0xCB, 0xA5, 0xE6, 0x14, 0x72, 0xC6, 0x32, 0x43, 0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A};
constexpr Guid kMetadataLibraryGuid = {
    0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49, 0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};

constexpr uint32_t kHeaderObjectLength = 30;  // GUID, size, object count, two reserved bytes
constexpr uint32_t kObjectHeaderLength = 24;  // GUID, size
constexpr uint32_t kFilePropertiesLength = 80;
constexpr uint32_t kStreamPropertiesLength = 54;
constexpr uint32_t kWaveFormatLength = 16;
constexpr uint32_t kExtensionHeadLength = 22;  // GUID, reserved, data size
constexpr uint32_t kContentDescriptionLength = 10;
// Times, rates and buffers, flags, stream number and language, time per frame, then the counts
// of stream names and of payload extension systems.
constexpr uint32_t kExtendedStreamFixedLength = 64;
constexpr uint32_t kPayloadExtensionHeadLength = 22;  // GUID, data size, info length
constexpr uint32_t kMaxObjects = 1024;
constexpr uint32_t kMaxAttributes = 4096;
constexpr uint32_t kMaxNameBytes = 1024;
// A text value larger than this is no tag text.
constexpr uint32_t kMaxTextBytes = 1 << 20;
constexpr uint32_t kMaxPictureHeadBytes = 2048;  // type, size, MIME type and description
constexpr uint32_t kMaxChannels = 1024;
constexpr uint32_t kMaxRate = 10'000'000;
constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatWmaLossless = 0x0163;

enum : uint16_t {
    kValueText = 0,
    kValueBytes = 1,
    kValueBool = 2,
    kValueDword = 3,
    kValueQword = 4,
    kValueWord = 5,
};

bool guidIs(const uint8_t* bytes, const Guid& guid) { return std::memcmp(bytes, guid.data(), guid.size()) == 0; }

// UTF-16LE up to its first zero unit.
NMBStringRef utf16Text(const uint8_t* bytes, size_t size)
{
    std::u16string units;
    units.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(littleEndian16(bytes + i));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return NMBStringFromUTF16(units.data(), static_cast<int32_t>(units.size()));
}

NMBStringRef readText(readCache* cache, uint64_t position, uint32_t size)
{
    if (size == 0) return NMBStringGetEmpty();
    if (size > kMaxTextBytes) return nullptr;
    const Handle bytes = rcReadBlockFromCache(cache, position, size);
    return bytes ? utf16Text(bytes->data(), bytes->size()) : nullptr;
}

enum class Treatment { text, year, track, disc, picture, encodingSettings, toolName, toolVersion, encodedBy };
struct AttributeRule {
    std::u16string_view name;
    Treatment treatment;
    NMBStringRef audioRecord::*field;
};
constexpr AttributeRule kAttributeRules[] = {
    {u"WM/AlbumTitle", Treatment::text, &audioRecord::album},
    {u"WM/AlbumArtist", Treatment::text, &audioRecord::albumArtist},
    {u"WM/Genre", Treatment::text, &audioRecord::genreText},
    {u"WM/Composer", Treatment::text, &audioRecord::composer},
    {u"WM/Lyrics", Treatment::text, &audioRecord::lyrics},
    {u"WM/Year", Treatment::year, nullptr},
    {u"WM/TrackNumber", Treatment::track, nullptr},
    {u"WM/PartOfSet", Treatment::disc, nullptr},
    {u"WM/Picture", Treatment::picture, nullptr},
    {u"WM/EncodingSettings", Treatment::encodingSettings, nullptr},
    {u"WM/ToolName", Treatment::toolName, nullptr},
    {u"WM/ToolVersion", Treatment::toolVersion, nullptr},
    {u"WM/EncodedBy", Treatment::encodedBy, nullptr},
};

// What names the encoder, best first: the encoder's own settings text (ffmpeg's), the tool and
// its version, the person or company that encoded.
struct EncoderTexts {
    NMBStringRef settings;
    NMBStringRef tool;
    NMBStringRef toolVersion;
    NMBStringRef encodedBy;
};

struct Tags {
    audioRecord scratch;
    amdPictureChoice pictures;
    EncoderTexts encoder;
    audioRecord* record = nullptr;  // its extras and list of pictures are filled as attributes come
    bool allTags = false;
};

// WM/ attributes of the fields beyond the basic ones, by the names that every other tag uses.
struct ExtraName {
    std::u16string_view asf;
    std::u16string_view named;
};
constexpr ExtraName kExtraNames[] = {
    {u"WM/ISRC", u"ISRC"},
    {u"WM/BeatsPerMinute", u"BPM"},
    {u"WM/Publisher", u"PUBLISHER"},
    {u"WM/IsCompilation", u"COMPILATION"},
};

// Windows Media Player's stars as WM/SharedUserRating keeps them (1, 25, 50, 75, 99), each star
// 20 on the record's scale; values between count as the star below.
uint8_t ratingOfSharedUserRating(uint64_t value)
{
    constexpr uint64_t kStarValues[] = {99, 75, 50, 25, 1};
    for (size_t i = 0; i < std::size(kStarValues); ++i)
        if (value >= kStarValues[i]) return static_cast<uint8_t>(20 * (std::size(kStarValues) - i));
    return 0;
}

NMBStringRef encoderText(const EncoderTexts& texts)
{
    const auto some = [](const NMBStringRef& text) { return NMBStringGetLength(text) > 0; };
    if (some(texts.settings)) return texts.settings;
    if (some(texts.tool)) {
        if (!some(texts.toolVersion)) return texts.tool;
        NMBStringRef joined = texts.tool;
        ttJoinText(&joined, texts.toolVersion);
        return joined;
    }
    return some(texts.encodedBy) ? texts.encodedBy : NMBStringRef{};
}

// WM/Picture: picture type, data size, zero-terminated MIME type and description, the bytes.
void readPicture(readCache* cache, uint64_t value, uint32_t size, Tags* tags)
{
    uint8_t head[kMaxPictureHeadBytes];
    const uint32_t headBytes = std::min(size, kMaxPictureHeadBytes);
    if (headBytes < 5 || rcReadFromCache(cache, value, headBytes, head) != noErr) return;
    const uint8_t type = head[0];
    const uint32_t pictureSize = littleEndian32(head + 1);
    uint32_t at = 5;
    uint32_t texts[2] = {};  // where the MIME type and the description start
    for (int text = 0; text < 2; ++text) {
        texts[text] = at;
        while (at + 1 < headBytes && littleEndian16(head + at) != 0) at += 2;
        if (at + 1 >= headBytes) return;
        at += 2;
    }
    if (pictureSize > size - at) return;
    std::string mime;
    for (uint32_t i = texts[0]; i + 1 < texts[1] - 1 && head[i] < 0x80; i += 2)
        mime.push_back(static_cast<char>(head[i]));
    amdListPicture(tags->record, type, utf16Text(head + texts[1], at - texts[1]),
        std::span<const uint8_t>(head + at, std::min(headBytes - at, pictureSize)), pictureSize, mime);
    if (!amdPictureIsWanted(tags->pictures, type)) return;
    if (amdStorePicture(
            &tags->scratch, amdReadPicture(cache, value + at, pictureSize, rcRequest(cache).picture), pictureSize))
        amdPictureKept(&tags->pictures, type);
}

// A number value of any width as its text, so that one rule reads both kinds.
NMBStringRef numberText(readCache* cache, uint16_t type, uint64_t value, uint32_t size)
{
    uint8_t bytes[8] = {};
    const uint32_t width = type == kValueQword ? 8 : type == kValueDword ? 4 : 2;
    if (size < width || rcReadFromCache(cache, value, width, bytes) != noErr) return nullptr;
    const uint64_t number = width == 8 ? littleEndian64(bytes)
        : width == 4                   ? littleEndian32(bytes)
                                       : littleEndian16(bytes);
    const std::string digits = std::to_string(number);
    return NMBStringFromCString(digits.data(), static_cast<int32_t>(digits.size()));
}

// Every attribute as stored, for the list of all tags: texts and numbers as text, the rest by size.
void listAttribute(readCache* cache, std::u16string_view name, uint16_t type, uint64_t value, uint32_t size, Tags* tags)
{
    NMBStringRef text;
    if (type == kValueText) {
        text = readText(cache, value, size);
    } else if (type == kValueDword || type == kValueQword || type == kValueWord) {
        text = numberText(cache, type, value, size);
    } else if (type == kValueBool) {
        uint8_t flag[2] = {};
        if (size >= 2 && rcReadFromCache(cache, value, 2, flag) == noErr)
            text = flag[0] != 0 || flag[1] != 0 ? NMBStringFromCString("true", 4) : NMBStringFromCString("false", 5);
    } else {
        const std::string bytes = "<" + std::to_string(size) + " bytes>";
        text = NMBStringFromCString(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    if (text.isNull()) return;
    amdAppendCapped(&tags->record->extras.tags,
        recordTagItem{NMBStringFromUTF16(name.data(), static_cast<int32_t>(name.size())), std::move(text)},
        kMaxTagItems);
}

// The fields beyond the basic ones: ratings, identifiers, ReplayGain, BPM, label, compilation.
// True when the attribute was one of them.
bool readExtra(readCache* cache, std::u16string_view name, uint16_t type, uint64_t value, uint32_t size, Tags* tags)
{
    recordExtras* extras = &tags->record->extras;
    const bool number = type == kValueDword || type == kValueQword || type == kValueWord;
    if (name == u"WM/SharedUserRating") {
        const NMBStringRef text = number ? numberText(cache, type, value, size) : nullptr;
        if (!text.isNull() && !extras->rating)
            extras->rating = ratingOfSharedUserRating(static_cast<uint64_t>(NMBStringGetIntValue(text)));
        return true;
    }
    std::u16string named(name);
    for (const ExtraName& row : kExtraNames)
        if (name == row.asf) named = row.named;
    // Picard's ASF names: "MusicBrainz/Track Id" for the tag's "MusicBrainz Track Id".
    constexpr std::u16string_view kMusicBrainz = u"MusicBrainz/";
    if (named.starts_with(kMusicBrainz)) named[kMusicBrainz.size() - 1] = u' ';
    if (!ttIsNamedExtra(named)) return false;
    NMBStringRef text;
    if (type == kValueText)
        text = readText(cache, value, size);
    else if (number)
        text = numberText(cache, type, value, size);
    else if (type == kValueBool) {
        uint8_t flag[2] = {};
        if (size >= 2 && rcReadFromCache(cache, value, 2, flag) == noErr)
            text = NMBStringFromCString(flag[0] != 0 || flag[1] != 0 ? "1" : "0", 1);
    }
    if (!text.isNull()) ttStoreNamedExtra(extras, named, text);
    return true;
}

void readAttribute(readCache* cache, std::u16string_view name, uint16_t type, uint64_t value, uint32_t size, Tags* tags)
{
    if (tags->allTags) listAttribute(cache, name, type, value, size, tags);
    if (readExtra(cache, name, type, value, size, tags)) return;
    const auto rule = std::find_if(std::begin(kAttributeRules), std::end(kAttributeRules),
        [&](const AttributeRule& row) { return row.name == name; });
    if (rule == std::end(kAttributeRules)) return;
    if (rule->treatment == Treatment::picture) {
        if (type == kValueBytes) readPicture(cache, value, size, tags);
        return;
    }
    const bool number = type == kValueDword || type == kValueQword || type == kValueWord;
    if (type != kValueText && !(number && rule->treatment != Treatment::text)) return;
    const NMBStringRef text = number ? numberText(cache, type, value, size) : readText(cache, value, size);
    if (text.isNull()) return;
    audioRecord& scratch = tags->scratch;
    switch (rule->treatment) {
    case Treatment::text: ttJoinText(&(scratch.*rule->field), text); return;
    case Treatment::year:
        if (scratch.year == 0) scratch.year = ttYearOfDate(text);
        return;
    case Treatment::track:
        if (scratch.track == 0) ttDecodeNumberPair(text, &scratch.track, &scratch.trackCount);
        return;
    case Treatment::disc:
        if (scratch.disc == 0) ttDecodeNumberPair(text, &scratch.disc, &scratch.discCount);
        return;
    case Treatment::encodingSettings: ttJoinText(&tags->encoder.settings, text); return;
    case Treatment::toolName: ttJoinText(&tags->encoder.tool, text); return;
    case Treatment::toolVersion: ttJoinText(&tags->encoder.toolVersion, text); return;
    case Treatment::encodedBy: ttJoinText(&tags->encoder.encodedBy, text); return;
    case Treatment::picture: return;
    }
}

constexpr std::u16string_view kContentNames[] = {u"Title", u"Author", u"Copyright", u"Description", u"Rating"};

// Title, author, copyright, description and rating: five lengths, then the five texts.
void readContentDescription(readCache* cache, uint64_t body, uint64_t size, Tags* tags)
{
    uint8_t lengths[kContentDescriptionLength];
    if (size < sizeof lengths || rcReadFromCache(cache, body, sizeof lengths, lengths) != noErr) return;
    NMBStringRef audioRecord::*const fields[] = {
        &audioRecord::title, &audioRecord::artist, &audioRecord::copyright, &audioRecord::comment, nullptr};
    uint64_t position = body + sizeof lengths;
    uint64_t left = size - sizeof lengths;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const uint16_t length = littleEndian16(lengths + 2 * i);
        if (length > left) return;
        if (tags->allTags && length != 0) listAttribute(cache, kContentNames[i], kValueText, position, length, tags);
        if (fields[i] != nullptr && length != 0) {
            const NMBStringRef text = readText(cache, position, length);
            if (!text.isNull() && NMBStringGetLength(text) > 0) {
                ttJoinText(&(tags->scratch.*fields[i]), text);
            }
        }
        position += length;
        left -= length;
    }
}

// Count, then name length, name, value type, value length, value.
void readExtendedContent(readCache* cache, uint64_t body, uint64_t size, Tags* tags)
{
    uint8_t count[2];
    if (size < 2 || rcReadFromCache(cache, body, 2, count) != noErr) return;
    uint64_t position = body + 2;
    uint64_t left = size - 2;
    const uint32_t attributes = std::min<uint32_t>(littleEndian16(count), kMaxAttributes);
    for (uint32_t i = 0; i < attributes && left >= 2; ++i) {
        uint8_t field[2];
        if (rcReadFromCache(cache, position, 2, field) != noErr) return;
        const uint16_t nameLength = littleEndian16(field);
        if (left - 2 < nameLength + 4u) return;
        uint8_t name[kMaxNameBytes];
        const bool named =
            nameLength <= kMaxNameBytes && rcReadFromCache(cache, position + 2, nameLength, name) == noErr;
        uint8_t typeAndLength[4];
        if (rcReadFromCache(cache, position + 2 + nameLength, 4, typeAndLength) != noErr) return;
        const uint16_t valueLength = littleEndian16(typeAndLength + 2);
        const uint64_t value = position + 2 + nameLength + 4;
        const uint64_t used = 2 + nameLength + 4 + uint64_t{valueLength};
        if (used > left) return;
        if (named) {
            const NMBStringRef key = utf16Text(name, nameLength);
            if (!key.isNull())
                readAttribute(cache, key.view(), littleEndian16(typeAndLength), value, valueLength, tags);
        }
        position += used;
        left -= used;
    }
}

// Count, then for each record: language or reserved, stream, name length, type, data length,
// name, data. The two objects share one layout.
void readMetadata(readCache* cache, uint64_t body, uint64_t size, Tags* tags)
{
    constexpr uint32_t kRecordHeadLength = 12;
    uint8_t count[2];
    if (size < 2 || rcReadFromCache(cache, body, 2, count) != noErr) return;
    uint64_t position = body + 2;
    uint64_t left = size - 2;
    const uint32_t records = std::min<uint32_t>(littleEndian16(count), kMaxAttributes);
    for (uint32_t i = 0; i < records && left >= kRecordHeadLength; ++i) {
        uint8_t head[kRecordHeadLength];
        if (rcReadFromCache(cache, position, sizeof head, head) != noErr) return;
        const uint16_t nameLength = littleEndian16(head + 4);
        const uint16_t type = littleEndian16(head + 6);
        const uint32_t dataLength = littleEndian32(head + 8);
        if (left - kRecordHeadLength < nameLength || left - kRecordHeadLength - nameLength < dataLength) return;
        uint8_t name[kMaxNameBytes];
        const uint64_t namePosition = position + kRecordHeadLength;
        if (nameLength <= kMaxNameBytes && rcReadFromCache(cache, namePosition, nameLength, name) == noErr) {
            const NMBStringRef key = utf16Text(name, nameLength);
            if (!key.isNull()) readAttribute(cache, key.view(), type, namePosition + nameLength, dataLength, tags);
        }
        const uint64_t used = kRecordHeadLength + uint64_t{nameLength} + dataLength;
        position += used;
        left -= used;
    }
}

struct Stream {
    bool found = false;
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytesPerSecond = 0;
    uint16_t bits = 0;
};

void readStreamProperties(readCache* cache, uint64_t body, uint64_t size, Stream* stream)
{
    uint8_t head[kStreamPropertiesLength];
    if (stream->found || size < sizeof head || rcReadFromCache(cache, body, sizeof head, head) != noErr) return;
    const uint32_t typeLength = littleEndian32(head + 40);
    if (!guidIs(head, kAudioMediaGuid) || typeLength < kWaveFormatLength || typeLength > size - sizeof head) return;
    uint8_t wave[kWaveFormatLength];
    if (rcReadFromCache(cache, body + sizeof head, sizeof wave, wave) != noErr) return;
    const uint16_t channels = littleEndian16(wave + 2);
    const uint32_t rate = littleEndian32(wave + 4);
    if (channels == 0 || channels > kMaxChannels || rate == 0 || rate > kMaxRate) return;
    stream->found = true;
    stream->format = littleEndian16(wave);
    stream->channels = channels;
    stream->rate = rate;
    stream->bytesPerSecond = littleEndian32(wave + 8);
    stream->bits = littleEndian16(wave + 14);
}

// A stream declared inside the header extension: fixed fields, stream names, payload extension
// systems, then (optionally) a whole Stream Properties object of its own.
void readExtendedStreamProperties(readCache* cache, uint64_t body, uint64_t size, Stream* stream)
{
    uint8_t fixed[kExtendedStreamFixedLength];
    if (stream->found || size < sizeof fixed || rcReadFromCache(cache, body, sizeof fixed, fixed) != noErr) return;
    uint64_t position = body + sizeof fixed;
    uint64_t left = size - sizeof fixed;
    for (uint32_t name = 0, names = littleEndian16(fixed + 60); name < names; ++name) {
        uint8_t head[4];  // language index, name length in bytes
        if (left < sizeof head || rcReadFromCache(cache, position, sizeof head, head) != noErr) return;
        const uint64_t used = sizeof head + uint64_t{littleEndian16(head + 2)};
        if (used > left) return;
        position += used;
        left -= used;
    }
    for (uint32_t system = 0, systems = littleEndian16(fixed + 62); system < systems; ++system) {
        uint8_t head[kPayloadExtensionHeadLength];
        if (left < sizeof head || rcReadFromCache(cache, position, sizeof head, head) != noErr) return;
        const uint64_t used = sizeof head + uint64_t{littleEndian32(head + 18)};
        if (used > left) return;
        position += used;
        left -= used;
    }
    uint8_t object[kObjectHeaderLength];
    if (left < sizeof object || rcReadFromCache(cache, position, sizeof object, object) != noErr) return;
    const uint64_t objectSize = littleEndian64(object + 16);
    if (!guidIs(object, kStreamPropertiesGuid) || objectSize < sizeof object || objectSize > left) return;
    readStreamProperties(cache, position + sizeof object, objectSize - sizeof object, stream);
}

// The codec of a WAVEFORMATEX format tag.
uint8_t codecOfFormat(uint16_t format)
{
    constexpr struct {
        uint16_t format;
        uint8_t codec;
    } kCodecs[] = {{0x0160, amdCodecWma}, {0x0161, amdCodecWma}, {0x0162, amdCodecWma}, {0x0163, amdCodecWma},
        {kFormatPcm, amdCodecPcm}, {0x0003, amdCodecPcm}, {0x0055, amdCodecMP3}, {0x0050, amdCodecMP2},
        {0x2000, amdCodecAc3}, {0x00FF, amdCodecAac}, {0x1610, amdCodecAac}};
    for (const auto& row : kCodecs)
        if (row.format == format) return row.codec;
    return amdCodecUnknown;
}

struct Header {
    Stream stream;
    Tags tags;
    uint64_t durationMs = 0;
    uint32_t maxBitRate = 0;
    bool haveProperties = false;
};

void walkObjects(readCache* cache, uint64_t position, uint64_t end, uint32_t depth, Header* header);

void readObject(readCache* cache, const uint8_t* guid, uint64_t body, uint64_t size, uint32_t depth, Header* header)
{
    if (guidIs(guid, kFilePropertiesGuid)) {
        uint8_t properties[kFilePropertiesLength];
        if (size < sizeof properties || rcReadFromCache(cache, body, sizeof properties, properties) != noErr) return;
        const uint64_t playMs = littleEndian64(properties + 40) / 10'000;  // 100 ns units
        const uint64_t prerollMs = littleEndian64(properties + 56);
        header->durationMs = playMs > prerollMs ? playMs - prerollMs : 0;
        header->maxBitRate = littleEndian32(properties + 76);
        header->haveProperties = true;
    } else if (guidIs(guid, kStreamPropertiesGuid)) {
        readStreamProperties(cache, body, size, &header->stream);
    } else if (guidIs(guid, kExtendedStreamPropertiesGuid)) {
        readExtendedStreamProperties(cache, body, size, &header->stream);
    } else if (guidIs(guid, kContentDescriptionGuid)) {
        readContentDescription(cache, body, size, &header->tags);
    } else if (guidIs(guid, kExtendedContentGuid)) {
        readExtendedContent(cache, body, size, &header->tags);
    } else if (guidIs(guid, kMetadataGuid) || guidIs(guid, kMetadataLibraryGuid)) {
        readMetadata(cache, body, size, &header->tags);
    } else if (guidIs(guid, kHeaderExtensionGuid) && depth == 0) {
        uint8_t head[kExtensionHeadLength];
        if (size < sizeof head || rcReadFromCache(cache, body, sizeof head, head) != noErr) return;
        const uint32_t dataSize = littleEndian32(head + 18);
        if (dataSize > size - sizeof head) return;
        walkObjects(cache, body + sizeof head, body + sizeof head + dataSize, depth + 1, header);
    }
}

// The objects from position to end, each inside what its parent holds.
void walkObjects(readCache* cache, uint64_t position, uint64_t end, uint32_t depth, Header* header)
{
    for (uint32_t objects = 0; objects < kMaxObjects && end - position >= kObjectHeaderLength; ++objects) {
        uint8_t object[kObjectHeaderLength];
        if (rcReadFromCache(cache, position, sizeof object, object) != noErr) return;
        const uint64_t size = littleEndian64(object + 16);
        if (size < kObjectHeaderLength || size > end - position) return;
        readObject(cache, object, position + kObjectHeaderLength, size - kObjectHeaderLength, depth, header);
        position += size;
    }
}

bool readAsf(readCache* cache, audioRecord* record)
{
    const uint64_t fileSize = rcFileSize(cache);
    uint8_t top[kHeaderObjectLength];
    if (rcReadFromCache(cache, 0, sizeof top, top) != noErr || !guidIs(top, kHeaderGuid)) return false;
    const uint64_t headerSize = littleEndian64(top + 16);
    if (headerSize < kHeaderObjectLength) return false;
    // A cut header gives the objects it still holds.
    if (headerSize > fileSize) record->shortOfHeaders = true;
    Header header;
    header.tags.record = record;
    header.tags.allTags = rcRequest(cache).allTags;
    walkObjects(cache, kHeaderObjectLength, std::min(headerSize, fileSize), 0, &header);
    const Stream& stream = header.stream;
    if (!stream.found) return false;

    record->sampleRate = stream.rate;
    record->channels = stream.channels;
    record->channelMode = amdChannelModeOfCount(stream.channels);
    if (stream.format == kFormatPcm || stream.format == kFormatWmaLossless) record->bitsPerSample = stream.bits;
    record->extras.codec = codecOfFormat(stream.format);
    record->durationMs = header.durationMs;
    record->durationSeconds = static_cast<uint32_t>(header.durationMs / 1000);
    // The stream's own average, else the file's ceiling.
    record->bitRate =
        stream.bytesPerSecond != 0 ? (stream.bytesPerSecond * 8 + 500) / 1000 : (header.maxBitRate + 500) / 1000;

    Tags& tags = header.tags;
    if (tags.scratch.encoder.isNull()) tags.scratch.encoder = encoderText(tags.encoder);
    ttAdoptTags(record, &tags.scratch, amdTagAsf);
    if (!record->cover.bytes && tags.scratch.cover.bytes) record->cover = std::move(tags.scratch.cover);
    return true;
}

}  // namespace

bool asfGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readAsf(cache, record); });
}

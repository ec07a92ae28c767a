#include "cli/reportOutput.h"

#include "cli/jsonObjectWriter.h"
#include "cli/textEscapes.h"
#include "metadata/formatTable.h"

#include <string_view>
#include <utility>

namespace {

std::string utf8(const NMBStringRef& string) { return NMBStringCopyUTF8Text(string); }

std::string fourCharText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char>((code >> shift) & 0xFF));
    return text;
}

// One line per field; only the lyrics keep their line breaks, as lines indented under the value.
void appendField(std::string* block, std::string_view label, std::string_view value, bool multiLine)
{
    block->append(label).append(": ");
    if (!multiLine) {
        appendTerminalText(value, TerminalEscapes{}, block);
        block->push_back('\n');
        return;
    }
    const std::string indent(label.size() + 2, ' ');
    size_t start = 0;
    for (;;) {
        const size_t end = value.find_first_of("\r\n", start);
        appendTerminalText(value.substr(start, end - start), TerminalEscapes{.keepTabs = true}, block);
        block->push_back('\n');
        if (end == std::string_view::npos) return;
        start = end + (value.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        block->append(indent);
    }
}

void numberOrNull(JsonObjectWriter* object, std::string_view key, uint64_t value, bool given)
{
    if (given)
        object->number(key, value);
    else
        object->null(key);
}

// The record keeps the header's codes: version 0 is MPEG-2.5, 2 MPEG-2, 3 MPEG-1; layer 1 is
// Layer III, 2 Layer II, 3 Layer I.
std::string_view mpegVersionName(uint8_t version)
{
    switch (version) {
    case 0: return "2.5";
    case 2: return "2";
    case 3: return "1";
    default: return "";
    }
}

int mpegLayerNumber(uint8_t layer) { return layer >= 1 && layer <= 3 ? 4 - layer : 0; }

// The window's texts that a JSON line carries beside the record's values, under these keys.
constexpr std::pair<DisplayFieldId, std::string_view> kJsonDisplayKeys[] = {
    {DisplayFieldId::size, "size"},
    {DisplayFieldId::duration, "duration"},
    {DisplayFieldId::bitrate, "bitrate"},
    {DisplayFieldId::channels, "channels"},
    {DisplayFieldId::tag, "tag_version"},
    {DisplayFieldId::track, "track"},
    {DisplayFieldId::cover, "cover"},
};

}  // namespace

std::string textBlock(const FileReport& report)
{
    std::string block;
    block.append("Path: ").append(terminalText(report.path)).push_back('\n');
    for (const DisplayField& field : displayFieldsInWindowOrder(report.texts)) {
        // Missing lyrics read as one blank in the window; a text block leaves them out.
        if (field.text.view().empty()) continue;
        const bool lyrics = field.id == DisplayFieldId::lyrics;
        if (lyrics && !report.texts.lyricsEnabled) continue;
        if (field.id == DisplayFieldId::name) {
            // The name keeps the bytes of the path, so that it shows them as the path does.
            std::string nameBytes;
            if (NMBStringGetFileSystemPath(field.text, &nameBytes)) {
                block.append("Name: ").append(terminalText(nameBytes)).push_back('\n');
                continue;
            }
        }
        appendField(&block, field.label, utf8(field.text), lyrics);
    }
    return block;
}

std::string jsonLine(const FileReport& report)
{
    const audioRecord& r = report.record;
    const FileDisplayTexts& t = report.texts;
    JsonObjectWriter object;
    object.string("path", report.pathString);
    // As ripgrep does: the lossy text for reading, the bytes for getting back to the file.
    if (!isUTF8(report.path)) object.string("path_bytes", base64(report.path));
    object.string("name", t.fileName);
    object.string("type", fileTypeName(report.fileType));
    object.boolean("read", report.read);
    if (report.size)
        object.number("size", *report.size);
    else
        object.null("size");
    numberOrNull(&object, "duration", r.durationSeconds, report.read);
    numberOrNull(&object, "duration_ms", r.durationMs, r.durationMs != 0);
    numberOrNull(&object, "bitrate", r.bitRate, r.bitRate != 0);  // WAV and AIFF give none
    object.boolean("vbr", r.isVbr != 0);
    numberOrNull(&object, "sample_rate", r.sampleRate, r.sampleRate != 0);
    numberOrNull(&object, "bits_per_sample", r.bitsPerSample, r.bitsPerSample != 0);
    if (report.read && r.channelMode <= 3)
        object.number("channel_mode", r.channelMode);
    else
        object.null("channel_mode");
    numberOrNull(&object, "channels", r.channels, r.channels != 0);
    const amdTagKind* kind = amdTagKindOf(r.tagKind);
    object.number("tag_version", kind != nullptr ? kind->jsonVersion : 0);
    if (kind != nullptr)
        object.string("tag_format", kind->jsonName);
    else
        object.null("tag_format");
    object.stringOrNull("title", r.title);
    object.stringOrNull("artist", r.artist);
    object.stringOrNull("album", r.album);
    object.stringOrNull("album_artist", r.albumArtist);
    object.stringOrNull("composer", r.composer);
    object.stringOrNull("encoder", r.encoder);
    object.stringOrNull("genre", r.genreText);
    object.stringOrNull("comment", r.comment);
    object.stringOrNull("lyrics", r.lyrics);
    object.stringOrNull("copyright", r.copyright);
    object.number("year", r.year);
    object.number("track", r.track);
    object.number("track_count", r.trackCount);
    object.number("disc", r.disc);
    object.number("disc_count", r.discCount);
    object.number("genre_number", r.genreNumber);
    const amdFormat* format = amdFormatOfType(report.fileType);
    if (report.read && format != nullptr && format->fillsMpegPart) {
        JsonObjectWriter mpeg;
        mpeg.string("version", mpegVersionName(r.mpeg.version));
        mpeg.number("layer", mpegLayerNumber(r.mpeg.layer));
        mpeg.boolean("crc", r.mpeg.protectionBit == 0);  // the header stores a protection bit: 0 means a CRC follows
        object.object("mpeg", std::move(mpeg));
    } else {
        object.null("mpeg");
    }
    if (report.cover) {
        const CoverSummary& c = *report.cover;
        JsonObjectWriter cover;
        cover.string("format", fourCharText(c.formatCode));
        cover.number("bytes", c.bytes);
        if (c.dimensions) {
            cover.number("width", c.dimensions->width);
            cover.number("height", c.dimensions->height);
        } else {
            cover.null("width");
            cover.null("height");
        }
        object.object("cover", std::move(cover));
    } else {
        object.null("cover");
    }
    JsonObjectWriter display;
    for (const auto& [id, key] : kJsonDisplayKeys) display.string(key, displayFieldText(t, id));
    object.object("display", std::move(display));
    if (!report.error.empty()) object.string("error", report.error);
    return std::move(object).finished();
}

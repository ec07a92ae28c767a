#include "cli/reportOutput.h"

#include "cli/jsonObjectWriter.h"
#include "cli/textEscapes.h"
#include "metadata/formatTable.h"
#include "metadata/tags/pictures.h"

#include <charconv>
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

void writeReplayGain(JsonObjectWriter* object, const recordReplayGain& gain)
{
    if (!gain.any()) {
        object->null("replaygain");
        return;
    }
    object->beginObject("replaygain");
    object->decimalOrNull("track_gain_db", gain.trackGainDb);
    object->decimalOrNull("track_peak", gain.trackPeak);
    object->decimalOrNull("album_gain_db", gain.albumGainDb);
    object->decimalOrNull("album_peak", gain.albumPeak);
    object->decimalOrNull("r128_track_gain_db", gain.r128TrackGainDb);
    object->decimalOrNull("r128_album_gain_db", gain.r128AlbumGainDb);
    object->endObject();
}

void writeMusicBrainz(JsonObjectWriter* object, const recordMusicBrainz& ids)
{
    if (!ids.any()) {
        object->null("musicbrainz");
        return;
    }
    object->beginObject("musicbrainz");
    object->stringOrNull("track_id", ids.trackId);
    object->stringOrNull("recording_id", ids.recordingId);
    object->stringOrNull("album_id", ids.albumId);
    object->stringOrNull("artist_id", ids.artistId);
    object->stringOrNull("album_artist_id", ids.albumArtistId);
    object->stringOrNull("release_group_id", ids.releaseGroupId);
    object->endObject();
}

void stringOrNull(JsonObjectWriter* object, std::string_view key, const char* text)
{
    if (text != nullptr)
        object->string(key, std::string_view(text));
    else
        object->null(key);
}

// The fields beyond the basic ones, every key on every line; tags only when they were asked for.
void writeExtras(JsonObjectWriter* object, const recordExtras& x, bool allTags)
{
    stringOrNull(object, "codec", amdCodecName(x.codec));
    object->stringOrNull("encoder_settings", x.encoderSettings);
    object->numberOrNull("encoder_delay", x.encoderDelay);
    object->numberOrNull("encoder_padding", x.encoderPadding);
    object->beginArray("chapters");
    for (const recordChapter& chapter : x.chapters) {
        object->beginItem();
        object->number("start_ms", chapter.startMs);
        object->numberOrNull("end_ms", chapter.endMs);
        object->stringOrNull("title", chapter.title);
        object->endObject();
    }
    object->endArray();
    writeReplayGain(object, x.replayGain);
    object->numberOrNull("rating", x.rating);
    object->numberOrNull("play_count", x.playCount);
    object->beginArray("synced_lyrics");
    for (const recordSyncedLine& line : x.syncedLyrics) {
        object->beginItem();
        object->number("time_ms", line.timeMs);
        object->string("text", line.text);
        object->endObject();
    }
    object->endArray();
    writeMusicBrainz(object, x.musicBrainz);
    object->stringOrNull("isrc", x.isrc);
    object->decimalOrNull("bpm", x.bpm);
    object->stringOrNull("label", x.label);
    if (x.compilation)
        object->boolean("compilation", *x.compilation);
    else
        object->null("compilation");
    object->beginArray("pictures");
    for (const recordPicture& picture : x.pictures) {
        object->beginItem();
        stringOrNull(object, "type", amdPictureTypeName(picture.type));
        object->stringOrNull("description", picture.description);
        stringOrNull(object, "format", amdPictureFormatName(picture.format));
        object->number("bytes", picture.size);
        numberOrNull(object, "width", picture.width, picture.width != 0 && picture.height != 0);
        numberOrNull(object, "height", picture.height, picture.width != 0 && picture.height != 0);
        object->endObject();
    }
    object->endArray();
    if (!allTags) return;
    object->beginArray("tags");
    for (const recordTagItem& item : x.tags) {
        object->beginItem();
        object->string("key", item.key);
        object->string("value", item.value);
        object->endObject();
    }
    object->endArray();
}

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

namespace {

// The rows of the window that the text block shows among the fields beyond the basic ones.
bool isExtraRow(DisplayFieldId id)
{
    switch (id) {
    case DisplayFieldId::codec:
    case DisplayFieldId::replayGain:
    case DisplayFieldId::rating:
    case DisplayFieldId::playCount:
    case DisplayFieldId::bpm:
    case DisplayFieldId::label:
    case DisplayFieldId::isrc: return true;
    default: return false;
    }
}

void appendDisplayField(std::string* block, const FileDisplayTexts& texts, DisplayFieldId id, std::string_view label)
{
    const NMBStringRef& text = displayFieldText(texts, id);
    if (!text.view().empty()) appendField(block, label, utf8(text), false);
}

void appendNumber(std::string* out, uint64_t value)
{
    char digits[24];
    out->append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendTwoDigits(std::string* out, uint64_t value)
{
    out->push_back(static_cast<char>('0' + value / 10 % 10));
    out->push_back(static_cast<char>('0' + value % 10));
}

// hh:mm:ss.mmm, the hours growing past two digits when they must.
void appendClock(std::string* out, uint64_t ms)
{
    const uint64_t hours = ms / 3600000;
    if (hours < 100)
        appendTwoDigits(out, hours);
    else
        appendNumber(out, hours);
    out->push_back(':');
    appendTwoDigits(out, ms / 60000 % 60);
    out->push_back(':');
    appendTwoDigits(out, ms / 1000 % 60);
    out->push_back('.');
    out->push_back(static_cast<char>('0' + ms / 100 % 10));
    appendTwoDigits(out, ms % 100);
}

void appendCount(std::string* block, std::string_view label, size_t count)
{
    if (count == 0) return;
    block->append(label).append(": ");
    appendNumber(block, count);
    block->push_back('\n');
}

void appendSamples(std::string* block, std::string_view label, const std::optional<uint32_t>& samples)
{
    if (!samples) return;
    block->append(label).append(": ");
    appendNumber(block, *samples);
    block->append(" samples\n");
}

void appendStringField(std::string* block, std::string_view label, const NMBStringRef& text)
{
    if (!text.isNull()) appendField(block, label, utf8(text), false);
}

void appendChapterLines(std::string* block, const std::vector<recordChapter>& chapters)
{
    for (const recordChapter& chapter : chapters) {
        block->append("  ");
        appendClock(block, chapter.startMs);
        if (!chapter.title.isNull()) {
            block->push_back(' ');
            appendTerminalText(utf8(chapter.title), TerminalEscapes{}, block);
        }
        block->push_back('\n');
    }
}

// "  front cover, JPEG, 600 x 600, 51234 bytes, Description": what is known of each.
void appendPictureLines(std::string* block, const std::vector<recordPicture>& pictures)
{
    for (const recordPicture& picture : pictures) {
        block->append("  ");
        if (const char* type = amdPictureTypeName(picture.type)) {
            block->append(type);
        } else {
            block->append("type ");
            appendNumber(block, picture.type);
        }
        if (const char* format = amdPictureFormatName(picture.format)) block->append(", ").append(format);
        if (picture.width != 0 && picture.height != 0) {
            block->append(", ");
            appendNumber(block, picture.width);
            block->append(" x ");
            appendNumber(block, picture.height);
        }
        block->append(", ");
        appendNumber(block, picture.size);
        block->append(" bytes");
        if (!picture.description.view().empty()) {
            block->append(", ");
            appendTerminalText(utf8(picture.description), TerminalEscapes{}, block);
        }
        block->push_back('\n');
    }
}

constexpr std::pair<NMBStringRef recordMusicBrainz::*, std::string_view> kMusicBrainzLabels[] = {
    {&recordMusicBrainz::trackId, "MusicBrainz track ID"},
    {&recordMusicBrainz::recordingId, "MusicBrainz recording ID"},
    {&recordMusicBrainz::albumId, "MusicBrainz album ID"},
    {&recordMusicBrainz::artistId, "MusicBrainz artist ID"},
    {&recordMusicBrainz::albumArtistId, "MusicBrainz album artist ID"},
    {&recordMusicBrainz::releaseGroupId, "MusicBrainz release group ID"},
};

// The fields beyond the basic ones, in the order of the JSON keys; with --all-tags every chapter
// and picture on a line of its own.
void appendExtraLines(std::string* block, const FileReport& report)
{
    const recordExtras& x = report.record.extras;
    const FileDisplayTexts& t = report.texts;
    appendDisplayField(block, t, DisplayFieldId::codec, "Codec");
    appendStringField(block, "Encoder settings", x.encoderSettings);
    appendSamples(block, "Encoder delay", x.encoderDelay);
    appendSamples(block, "Encoder padding", x.encoderPadding);
    appendCount(block, "Chapters", x.chapters.size());
    if (report.allTags) appendChapterLines(block, x.chapters);
    appendDisplayField(block, t, DisplayFieldId::replayGain, "ReplayGain");
    if (!t.rating.view().empty())
        block->append("Rating: ").append(utf8(t.rating)).append(" (").append(utf8(t.ratingSpoken)).append(")\n");
    appendDisplayField(block, t, DisplayFieldId::playCount, "Play count");
    appendCount(block, "Synced lyrics", x.syncedLyrics.size());
    for (const auto& [field, label] : kMusicBrainzLabels) appendStringField(block, label, x.musicBrainz.*field);
    appendDisplayField(block, t, DisplayFieldId::isrc, "ISRC");
    appendDisplayField(block, t, DisplayFieldId::bpm, "BPM");
    appendDisplayField(block, t, DisplayFieldId::label, "Label");
    if (x.compilation) block->append("Compilation: ").append(*x.compilation ? "yes" : "no").push_back('\n');
    appendCount(block, "Pictures", x.pictures.size());
    if (report.allTags) appendPictureLines(block, x.pictures);
}

void appendTagLines(std::string* block, const std::vector<recordTagItem>& tags)
{
    if (tags.empty()) return;
    block->append("Tags:\n");
    for (const recordTagItem& item : tags) {
        block->append("  ");
        appendTerminalText(utf8(item.key), TerminalEscapes{}, block);
        block->append(": ");
        appendTerminalText(utf8(item.value), TerminalEscapes{}, block);
        block->push_back('\n');
    }
}

}  // namespace

std::string textBlock(const FileReport& report)
{
    std::string block;
    block.append("Path: ").append(terminalText(report.path)).push_back('\n');
    for (const DisplayField& field : displayFieldsInWindowOrder(report.texts)) {
        if (isExtraRow(field.id)) continue;
        const bool lyrics = field.id == DisplayFieldId::lyrics;
        if (lyrics) appendExtraLines(&block, report);
        // Missing lyrics read as one blank in the window; a text block leaves them out.
        if (field.text.view().empty()) continue;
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
    if (report.allTags) appendTagLines(&block, report.record.extras.tags);
    if (report.analysis && report.analysis->shown) appendAnalysisText(*report.analysis, &block);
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
    writeExtras(&object, r.extras, report.allTags);
    if (report.analysis && report.analysis->shown) addAnalysisJson(*report.analysis, &object);
    JsonObjectWriter display;
    for (const auto& [id, key] : kJsonDisplayKeys) display.string(key, displayFieldText(t, id));
    object.object("display", std::move(display));
    if (!report.error.empty())
        object.string("error", report.error);
    else if (report.analysis && !report.analysis->error.empty())
        object.string("error", report.analysis->error);
    return std::move(object).finished();
}

#include "cli/reportOutput.h"

#include "cli/jsonObjectWriter.h"

namespace {

std::string utf8(const NMBStringRef& string) { return NMBStringCopyUTF8Text(string); }

std::string fourCharText(uint32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char>((code >> shift) & 0xFF));
    return text;
}

// Lines after the first are indented under the value, so that a block stays readable.
void appendField(std::string* block, std::string_view label, const std::string& value)
{
    block->append(label).append(": ");
    const std::string indent(label.size() + 2, ' ');
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            block->append("\n").append(indent);
        } else {
            block->push_back(c);
        }
    }
    block->push_back('\n');
}

// The tag's kind by name; ID3 versions are named by the tag's own version.
const char* tagFormatName(uint16_t tagVersion)
{
    switch (tagVersion) {
    case amdTagID3v1: return "id3v1";
    case amdTagID3v22: return "id3v2.2";
    case amdTagID3v23: return "id3v2.3";
    case amdTagID3v24: return "id3v2.4";
    case amdTagMP4: return "mp4";
    case amdTagRiffInfo: return "riff-info";
    case amdTagAiffText: return "aiff-text";
    default: return nullptr;
    }
}

bool isID3(uint16_t tagVersion) { return tagVersion >= amdTagID3v1 && tagVersion <= amdTagID3v24; }

}  // namespace

std::string textBlock(const FileReport& report)
{
    std::string block;
    for (const DisplayField& field : displayFieldsInWindowOrder(report.texts)) {
        // Missing lyrics read as one blank in the window; a text block leaves them out.
        if (field.text.view().empty()) continue;
        if (field.label == "Lyrics" && !report.texts.lyricsEnabled) continue;
        appendField(&block, field.label, utf8(field.text));
    }
    return block;
}

std::string jsonLine(const FileReport& report)
{
    const audioTags& r = report.record;
    const FileDisplayTexts& t = report.texts;
    JsonObjectWriter object;
    object.string("path", report.pathString);
    object.string("name", t.fileName);
    object.string("type", fileTypeName(report.fileType));
    object.boolean("read", report.read);
    if (report.size)
        object.number("size", *report.size);
    else
        object.null("size");
    object.number("duration", r.mp3SongLen);
    object.number("bitrate", r.mp3BitRate);
    object.boolean("vbr", r.mp3HasVBR != 0);
    object.number("sample_rate", r.mp3SamplingRate);
    if (report.read && r.mp3ChannelMode <= 3)
        object.number("channel_mode", r.mp3ChannelMode);
    else
        object.null("channel_mode");
    object.number("tag_version", isID3(r.mp3TagVersion) ? r.mp3TagVersion : 0);
    if (const char* format = tagFormatName(r.mp3TagVersion))
        object.string("tag_format", format);
    else
        object.null("tag_format");
    object.stringOrNull("title", r.mp3SongTitleString);
    object.stringOrNull("artist", r.mp3ArtistString);
    object.stringOrNull("album", r.mp3AlbumString);
    object.stringOrNull("composer", r.mp3ComposerString);
    object.stringOrNull("encoder", r.mp3EncoderAppString);
    object.stringOrNull("genre", r.mp3Genre2String);
    object.stringOrNull("comment", r.mp3CommentString);
    object.stringOrNull("lyrics", r.mp3LyricsString);
    object.stringOrNull("copyright", r.mp3CopyrightString);
    object.number("year", r.mp3Year);
    object.number("track", r.mp3TheTrack);
    object.number("track_count", r.mp3TrackAmount);
    object.number("genre_number", r.mp3Genre);
    if (report.read && report.fileType == amdFileTypeMP3) {
        JsonObjectWriter mpeg;
        mpeg.number("version", r.mp3Version);
        mpeg.number("layer", r.mp3Layer);
        mpeg.boolean("crc", r.mp3HasCRC == 0);  // the header stores a protection bit: 0 means a CRC follows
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
    display.string("size", t.fileSize);
    display.string("duration", t.duration);
    display.string("bitrate", t.bitrateEtc);
    display.string("channels", t.channels);
    display.string("tag_version", t.tagVersion);
    display.string("track", t.trackNumber);
    display.string("cover", t.coverArtDetails);
    object.object("display", std::move(display));
    if (!report.error.empty()) object.string("error", report.error);
    return std::move(object).finished();
}

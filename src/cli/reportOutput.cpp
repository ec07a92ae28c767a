#include "cli/reportOutput.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const NMBStringRef& string) { return NMBStringCopyUTF8Text(string); }

Json stringOrNull(const NMBStringRef& string) { return string.isNull() ? Json(nullptr) : Json(utf8(string)); }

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
    Json object;
    object["path"] = report.path;
    object["name"] = utf8(report.texts.fileName);
    object["type"] = fileTypeName(report.fileType);
    object["read"] = report.read;
    object["size"] = report.size ? Json(*report.size) : Json(nullptr);
    object["duration"] = r.mp3SongLen;
    object["bitrate"] = r.mp3BitRate;
    object["vbr"] = r.mp3HasVBR != 0;
    object["sample_rate"] = r.mp3SamplingRate;
    object["channel_mode"] = report.read && r.mp3ChannelMode <= 3 ? Json(r.mp3ChannelMode) : Json(nullptr);
    object["tag_version"] = r.mp3TagVersion;
    object["title"] = stringOrNull(r.mp3SongTitleString);
    object["artist"] = stringOrNull(r.mp3ArtistString);
    object["album"] = stringOrNull(r.mp3AlbumString);
    object["composer"] = stringOrNull(r.mp3ComposerString);
    object["encoder"] = stringOrNull(r.mp3EncoderAppString);
    object["genre"] = stringOrNull(r.mp3Genre2String);
    object["comment"] = stringOrNull(r.mp3CommentString);
    object["lyrics"] = stringOrNull(r.mp3LyricsString);
    object["year"] = r.mp3Year;
    object["track"] = r.mp3TheTrack;
    object["track_count"] = r.mp3TrackAmount;
    object["genre_number"] = r.mp3Genre;
    if (report.read && report.fileType == amdFileTypeMP3) {
        // The header stores a protection bit: 0 means a CRC follows.
        object["mpeg"] = {{"version", r.mp3Version}, {"layer", r.mp3Layer}, {"crc", r.mp3HasCRC == 0}};
    } else {
        object["mpeg"] = nullptr;
    }
    if (report.cover) {
        const CoverSummary& cover = *report.cover;
        object["cover"] = {{"format", fourCharText(cover.formatCode)}, {"bytes", cover.bytes},
            {"width", cover.dimensions ? Json(cover.dimensions->width) : Json(nullptr)},
            {"height", cover.dimensions ? Json(cover.dimensions->height) : Json(nullptr)}};
    } else {
        object["cover"] = nullptr;
    }
    const FileDisplayTexts& t = report.texts;
    object["display"] = {{"size", utf8(t.fileSize)}, {"duration", utf8(t.duration)}, {"bitrate", utf8(t.bitrateEtc)},
        {"channels", utf8(t.channels)}, {"tag_version", utf8(t.tagVersion)}, {"track", utf8(t.trackNumber)},
        {"cover", utf8(t.coverArtDetails)}};
    if (!report.error.empty()) object["error"] = report.error;
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

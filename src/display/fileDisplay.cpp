#include "display/fileDisplay.h"

#include "display/displayText.h"
#include "foundation/fileEngine.h"
#include "foundation/numberFormatting.h"
#include "metadata/formatTable.h"
#include "metadata/tags/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

using displayText::Decimal;
using displayText::emptyText;
using displayText::joined;

uint64_t pictureByteCount(const audioRecord& record) noexcept
{
    return record.cover.size != 0 ? record.cover.size : GetHandleSize(record.cover.bytes);
}

NMBStringRef tagKindText(uint16_t tagVersion) noexcept
{
    const amdTagKind* kind = amdTagKindOf(tagVersion);
    if (kind == nullptr) return emptyText();
    return displayText::tableTextOr(
        displayText::kTagKindNamesTable, static_cast<int16_t>(kind->code), kind->displayName);
}

namespace {

NMBStringRef orEmpty(const NMBStringRef& string) { return string ? string : emptyText(); }

bool isAcceptedType(int16_t fileType) { return amdFormatOfType(fileType) != nullptr; }

NMBStringRef channelModeText(uint8_t channelMode)
{
    switch (channelMode) {
    case 0: return joined("Stereo");
    case 1: return joined(" Joint Stereo");
    case 2: return joined("Dual Mono");
    case 3: return joined("Mono");
    default: return emptyText();  // kChannelModeUnknown among them
    }
}

// The words between the numbers of a field, from the string tables, so that a German window and a
// German terminal read "3 von 12"; the English text when no table holds the entry.
enum class DisplayWord : int16_t {
    of = 1,
    bytes = 2,
    channel = 3,
    channels = 4,
    bitDepth = 5,
    trackGain = 7,
    albumGain = 8,
    r128TrackGain = 9,
    r128AlbumGain = 10,
};

NMBStringRef displayWord(DisplayWord word, const char* english)
{
    return displayText::tableTextOr(displayText::kDisplayWordsTable, static_cast<int16_t>(word), english);
}

// A track's or a disc's number, with the count of its kind when there is one.
NMBStringRef numberOfText(uint16_t number, uint16_t count)
{
    if (number == 0) return emptyText();
    if (count == 0) return joined(Decimal{number});
    return joined(Decimal{number}, displayWord(DisplayWord::of, " of "), Decimal{count});
}

// Beyond the modes that MPEG names, a stream says only how many channels it has.
NMBStringRef channelsText(uint8_t channelMode, uint16_t channelCount)
{
    NMBStringRef mode = channelModeText(channelMode);
    if (!mode.view().empty() || channelCount == 0) return mode;
    return joined(Decimal{channelCount},
        channelCount == 1 ? displayWord(DisplayWord::channel, " channel")
                          : displayWord(DisplayWord::channels, " channels"));
}

// DSD rates are multiples of 44.1 kHz: 2.8224 MHz is DSD64.
NMBStringRef dsdRateText(uint32_t samplingRate)
{
    const NMBStringRef megaHertz = NMBMakeDecimalString(samplingRate / 1e6, 4);
    if (!megaHertz) return emptyText();
    constexpr uint32_t kDsdBase = 44100;
    if (samplingRate % kDsdBase != 0) return joined(megaHertz, " MHz");
    return joined("DSD", Decimal{samplingRate / kDsdBase}, " (", megaHertz, " MHz)");
}

NMBStringRef bitrateText(const audioRecord& record)
{
    const bool dsd = record.coding == amdCodingDsd || record.coding == amdCodingDst;
    NMBStringRef rate = emptyText();
    if (record.sampleRate != 0 && dsd) {
        rate = dsdRateText(record.sampleRate);
    } else if (record.sampleRate != 0) {
        const NMBStringRef kiloHertz = NMBMakeFloatingFractionString(record.sampleRate / 1000.0);
        if (kiloHertz) rate = joined(kiloHertz, " kHz");
    }
    // Only lossless and PCM streams have a bit depth; DSD's one bit is in its name.
    if (record.bitsPerSample != 0 && !dsd)
        rate = rate.view().empty()
            ? joined(Decimal{record.bitsPerSample}, displayWord(DisplayWord::bitDepth, "-bit"))
            : joined(rate, ", ", Decimal{record.bitsPerSample}, displayWord(DisplayWord::bitDepth, "-bit"));
    if (record.bitRate == 0) return rate;
    const char* kind = record.coding == amdCodingDst ? " kbps (DST)  "
        : record.coding == amdCodingHybrid           ? " kbps (hybrid)  "
        : record.isVbr != 0                          ? " kbps (VBR)  "
                                                     : " kbps  ";
    return joined(Decimal{record.bitRate}, kind, rate);
}

// One fraction digit, halves away from zero as a gain stored as "-6.25 dB" is read; the sign as a
// real minus (U+2212) or a plus, none for what rounds to 0.0.
NMBStringRef gainText(double decibels)
{
    const double tenths = std::round(std::fabs(decibels) * 10);
    const NMBStringRef digits = NMBMakeFloatingFractionString(tenths / 10);
    if (!digits) return {};
    if (tenths == 0) return digits;
    return joined(decibels < 0 ? std::u16string_view(u"\u2212") : std::u16string_view(u"+"), digits);
}

// Track and album gain; the R128 gains of an Opus file only where no other gain is given.
NMBStringRef replayGainText(const recordReplayGain& gain)
{
    struct Part {
        const std::optional<double>& decibels;
        DisplayWord word;
        const char* english;
    };
    const bool plain = gain.trackGainDb || gain.albumGainDb;
    const Part parts[] = {
        {plain ? gain.trackGainDb : gain.r128TrackGainDb, plain ? DisplayWord::trackGain : DisplayWord::r128TrackGain,
            plain ? " dB track" : " dB track (R128)"},
        {plain ? gain.albumGainDb : gain.r128AlbumGainDb, plain ? DisplayWord::albumGain : DisplayWord::r128AlbumGain,
            plain ? " dB album" : " dB album (R128)"},
    };
    NMBStringRef text = emptyText();
    for (const Part& part : parts) {
        if (!part.decibels) continue;
        const NMBStringRef one = joined(gainText(*part.decibels), displayWord(part.word, part.english));
        text = text.view().empty() ? one : joined(text, ", ", one);
    }
    return orEmpty(text);
}

NMBStringRef starsText(unsigned stars)
{
    constexpr unsigned kStars = 5;
    std::u16string_view row = u"\u2605\u2605\u2605\u2605\u2605\u2606\u2606\u2606\u2606\u2606";
    return joined(row.substr(kStars - std::min(stars, kStars), kStars));
}

// Whole tempos as integers, others with up to two digits in the user's way of writing them.
NMBStringRef bpmText(double bpm)
{
    if (!std::isfinite(bpm) || bpm < 0) return emptyText();
    constexpr double kLargestWhole = 1e15;
    if (bpm == std::floor(bpm) && bpm < kLargestWhole) return joined(Decimal{static_cast<uint64_t>(bpm)});
    return orEmpty(NMBMakeDecimalString(bpm, 2));
}

// Nearly every file names its codec: one shared text per codec, made once.
NMBStringRef codecText(uint8_t codec)
{
    static const std::array<NMBStringRef, 256> texts = [] {
        std::array<NMBStringRef, 256> made;
        for (size_t code = 0; code < made.size(); ++code) {
            const char* name = amdCodecName(static_cast<uint8_t>(code));
            made[code] = name != nullptr ? joined(std::string_view(name)) : emptyText();
        }
        return made;
    }();
    return orEmpty(texts[codec]);
}

void showExtras(const recordExtras& extras, FileDisplayTexts* texts)
{
    texts->codec = codecText(extras.codec);
    texts->replayGain = replayGainText(extras.replayGain);
    if (extras.rating) {
        const unsigned stars = ratingStars(*extras.rating);
        texts->rating = starsText(stars);
        texts->ratingSpoken = joined(Decimal{stars}, displayWord(DisplayWord::of, " of "), Decimal{5});
    }
    if (extras.playCount) texts->playCount = joined(Decimal{*extras.playCount});
    if (extras.bpm) texts->bpm = bpmText(*extras.bpm);
    texts->label = orEmpty(extras.label);
    texts->isrc = orEmpty(extras.isrc);
}

void clearFields(FileDisplayTexts* texts)
{
    const NMBStringRef empty = emptyText();
    for (NMBStringRef* field : {&texts->duration, &texts->bitrateEtc, &texts->songTitle, &texts->artist, &texts->album,
             &texts->year, &texts->composer, &texts->encoderApp, &texts->genre, &texts->comment, &texts->trackNumber,
             &texts->channels, &texts->coverArtDetails, &texts->tagVersion, &texts->albumArtist, &texts->disc,
             &texts->codec, &texts->replayGain, &texts->rating, &texts->ratingSpoken, &texts->playCount, &texts->bpm,
             &texts->label, &texts->isrc})
        *field = empty;
    texts->lyricsText = joined(" ");
    texts->lyricsEnabled = false;
    texts->coverArtShown = false;
}

void showRecord(const audioRecord& record, FileDisplayTexts* texts)
{
    texts->lyricsEnabled = !record.lyrics.isNull();
    if (texts->lyricsEnabled) texts->lyricsText = record.lyrics;
    texts->duration = orEmpty(NMBStringMakeDurationString(record.durationSeconds));
    texts->songTitle = orEmpty(record.title);
    texts->artist = orEmpty(record.artist);
    texts->album = orEmpty(record.album);
    texts->albumArtist = orEmpty(record.albumArtist);
    if (record.year != 0) texts->year = joined(Decimal{record.year});
    texts->composer = orEmpty(record.composer);
    texts->encoderApp = orEmpty(record.encoder);
    texts->genre = orEmpty(record.genreText);
    texts->comment = orEmpty(record.comment);
    texts->tagVersion = tagKindText(record.tagKind);
    texts->trackNumber = numberOfText(record.track, record.trackCount);
    texts->disc = numberOfText(record.disc, record.discCount);
    texts->bitrateEtc = bitrateText(record);
    texts->channels = channelsText(record.channelMode, record.channels);
    // Only the formats a cover is kept in: the window shows no other.
    const std::optional<PictureDimensions> size =
        record.cover.bytes && amdPictureTypeOfSignature(record.cover.bytes->data(), record.cover.bytes->size()) != 0
        ? pictureDimensions(record.cover.bytes)
        : std::nullopt;
    if (size) {
        texts->coverArtDetails = joined(Decimal{size->width}, " x ", Decimal{size->height}, ", ",
            Decimal{pictureByteCount(record)}, displayWord(DisplayWord::bytes, " bytes"));
        texts->coverArtShown = true;
    }
    showExtras(record.extras, texts);
}

}  // namespace

FileDisplayTexts fileDisplayTexts(const NMBStringRef& path, std::optional<uint64_t> regularFileSize, int16_t fileType,
    bool metadataRead, const audioRecord& record) noexcept
{
    FileDisplayTexts texts;
    texts.fileName = orEmpty(utCopyLastPathComponent(path));
    texts.windowTitle = joined("Tunewell - ", texts.fileName);
    texts.fileSize = regularFileSize ? orEmpty(NMBStringMakeSizeString(*regularFileSize)) : joined("n.a.");
    clearFields(&texts);
    if (isAcceptedType(fileType) && metadataRead) showRecord(record, &texts);
    return texts;
}

namespace {

struct FieldRow {
    DisplayFieldId id;
    std::string_view label;
    NMBStringRef FileDisplayTexts::*text;
};

// In the window's order, one row per DisplayFieldId value.
constexpr FieldRow kFieldRows[] = {
    {DisplayFieldId::name, "Name", &FileDisplayTexts::fileName},
    {DisplayFieldId::size, "Size", &FileDisplayTexts::fileSize},
    {DisplayFieldId::duration, "Duration", &FileDisplayTexts::duration},
    {DisplayFieldId::bitrate, "Bitrate", &FileDisplayTexts::bitrateEtc},
    {DisplayFieldId::channels, "Channels", &FileDisplayTexts::channels},
    {DisplayFieldId::tag, "Tag", &FileDisplayTexts::tagVersion},
    {DisplayFieldId::title, "Title", &FileDisplayTexts::songTitle},
    {DisplayFieldId::artist, "Artist", &FileDisplayTexts::artist},
    {DisplayFieldId::album, "Album", &FileDisplayTexts::album},
    {DisplayFieldId::albumArtist, "Album artist", &FileDisplayTexts::albumArtist},
    {DisplayFieldId::year, "Year", &FileDisplayTexts::year},
    {DisplayFieldId::composer, "Composer", &FileDisplayTexts::composer},
    {DisplayFieldId::encoder, "Encoder", &FileDisplayTexts::encoderApp},
    {DisplayFieldId::genre, "Genre", &FileDisplayTexts::genre},
    {DisplayFieldId::comment, "Comment", &FileDisplayTexts::comment},
    {DisplayFieldId::track, "Track", &FileDisplayTexts::trackNumber},
    {DisplayFieldId::disc, "Disc", &FileDisplayTexts::disc},
    {DisplayFieldId::cover, "Cover", &FileDisplayTexts::coverArtDetails},
    {DisplayFieldId::codec, "Codec", &FileDisplayTexts::codec},
    {DisplayFieldId::replayGain, "ReplayGain", &FileDisplayTexts::replayGain},
    {DisplayFieldId::rating, "Rating", &FileDisplayTexts::rating},
    {DisplayFieldId::playCount, "Play count", &FileDisplayTexts::playCount},
    {DisplayFieldId::bpm, "BPM", &FileDisplayTexts::bpm},
    {DisplayFieldId::label, "Label", &FileDisplayTexts::label},
    {DisplayFieldId::isrc, "ISRC", &FileDisplayTexts::isrc},
    {DisplayFieldId::lyrics, "Lyrics", &FileDisplayTexts::lyricsText},
};

}  // namespace

unsigned ratingStars(uint8_t rating) noexcept
{
    constexpr unsigned kPerStar = 20;
    return std::min(5u, (rating + kPerStar - 1) / kPerStar);
}

const NMBStringRef& displayFieldText(const FileDisplayTexts& texts, DisplayFieldId id) noexcept
{
    for (const FieldRow& row : kFieldRows)
        if (row.id == id) return texts.*row.text;
    return texts.fileName;  // every id has its row
}

std::vector<DisplayField> displayFieldsInWindowOrder(const FileDisplayTexts& texts) noexcept
{
    try {
        std::vector<DisplayField> fields;
        fields.reserve(std::size(kFieldRows));
        for (const FieldRow& row : kFieldRows) fields.push_back({row.id, row.label, texts.*row.text});
        return fields;
    } catch (...) {
        return {};
    }
}

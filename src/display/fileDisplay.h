#pragma once
// The texts of the main window for one file, from its path and its record: the same for the
// window and for tunewell-info, so that the two can never disagree.

#include "foundation/stringEngine.h"
#include "metadata/audioMetaData.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// One text per field of the window. A field with nothing to show holds "", never null (unless
// memory runs out).
struct FileDisplayTexts {
    NMBStringRef fileName;     // the last path component, a trailing slash not counted
    NMBStringRef windowTitle;  // "Tunewell - " and the name
    NMBStringRef fileSize;     // the size text, or "n.a." for anything but a regular file
    NMBStringRef duration;
    NMBStringRef bitrateEtc;  // bit rate with the VBR mark, two blanks, sampling rate and bit depth
    NMBStringRef channels;    // the channel mode, or the count where no mode names it
    NMBStringRef tagVersion;
    NMBStringRef songTitle;
    NMBStringRef artist;
    NMBStringRef album;
    NMBStringRef albumArtist;
    NMBStringRef year;
    NMBStringRef composer;
    NMBStringRef encoderApp;
    NMBStringRef genre;
    NMBStringRef comment;
    NMBStringRef trackNumber;
    NMBStringRef disc;             // "1 of 2", as the track
    NMBStringRef coverArtDetails;  // "W x H, N bytes", or "" when the block is no picture we know
    NMBStringRef codec;            // "MP3", "AAC LC" …
    NMBStringRef replayGain;       // "−6.2 dB track, −7.0 dB album", a real minus sign
    NMBStringRef rating;           // five stars, "★★★★☆"
    NMBStringRef ratingSpoken;     // what a screen reader says of them: "4 of 5"
    NMBStringRef playCount;
    NMBStringRef bpm;
    NMBStringRef label;
    NMBStringRef isrc;
    NMBStringRef lyricsText;  // the lyrics, or " " (one blank)
    bool lyricsEnabled = false;
    bool coverArtShown = false;  // show the picture in place of the file's icon
};

// The picture's size as the reader found it; a record that keeps only its head holds fewer bytes.
uint64_t pictureByteCount(const audioRecord& record) noexcept;

// regularFileSize: the size when the path names a regular file (a link followed), else nullopt.
// fileType: the type the dispatch left (amdAudioFileType of the path, told apart by the read).
// metadataRead: whether the read into the record succeeded; not looked at for amdFileTypeNone.
// The record is shown only after a successful read.

// The window's name of a kind of tag, by its amdTag code, in the user's language: "ID3v2.3",
// "Vorbis comment"; "" for none.
NMBStringRef tagKindText(uint16_t tagCode) noexcept;

FileDisplayTexts fileDisplayTexts(const NMBStringRef& path, std::optional<uint64_t> regularFileSize, int16_t fileType,
    bool metadataRead, const audioRecord& record) noexcept;

// The fields of the window, in its order; what front ends bind and special-case them by.
enum class DisplayFieldId : uint8_t {
    name,
    size,
    duration,
    bitrate,
    channels,
    tag,
    title,
    artist,
    album,
    albumArtist,
    year,
    composer,
    encoder,
    genre,
    comment,
    track,
    disc,
    cover,
    codec,
    replayGain,
    rating,
    playCount,
    bpm,
    label,
    isrc,
    lyrics,
};

struct DisplayField {
    DisplayFieldId id;
    std::string_view label;  // English, for text output
    NMBStringRef text;
};

// The stars of a rating of 0 to 100: none for 0, then one star for each 20 begun, so that the
// ratings that players store for n stars (n × 20, or 64 and 128 … in ID3's 0 to 255) show n.
unsigned ratingStars(uint8_t rating) noexcept;

// The text of one field.
const NMBStringRef& displayFieldText(const FileDisplayTexts& texts, DisplayFieldId id) noexcept;

// Name, Size, Duration, Bitrate, Channels, Tag, Title, Artist, Album, Album artist, Year,
// Composer, Encoder, Genre, Comment, Track, Disc, Cover, Codec, ReplayGain, Rating, Play count,
// BPM, Label, ISRC, Lyrics: every field, empty ones included.
std::vector<DisplayField> displayFieldsInWindowOrder(const FileDisplayTexts& texts) noexcept;

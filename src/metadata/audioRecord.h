#pragma once
// The record that a reader fills with one file's metadata: all that a reader needs to know of
// the layers above it.

#include "foundation/byteOrder.h"
#include "foundation/carbonStandIns.h"
#include "foundation/stringEngine.h"

#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

// Channel modes as the MPEG frame header codes them; what no reader determined reads as
// unknown, never as stereo.
inline constexpr uint8_t kChannelModeStereo = 0;
inline constexpr uint8_t kChannelModeJointStereo = 1;
inline constexpr uint8_t kChannelModeDualMono = 2;
inline constexpr uint8_t kChannelModeMono = 3;
inline constexpr uint8_t kChannelModeUnknown = 255;

// The mode of a plain channel count: 1 is mono, 2 stereo, any other count unknown.
constexpr uint8_t amdChannelModeOfCount(int64_t channels) noexcept
{
    return channels == 1 ? kChannelModeMono : channels == 2 ? kChannelModeStereo : kChannelModeUnknown;
}

// Which tag the texts came from: the ID3 versions by their number, then tags of other formats.
enum : uint16_t {
    amdTagNone = 0,
    amdTagID3v1 = 1,
    amdTagID3v22 = 2,
    amdTagID3v23 = 3,
    amdTagID3v24 = 4,
    amdTagMP4 = 5,
    amdTagRiffInfo = 6,
    amdTagAiffText = 7,
    amdTagVorbisComment = 8,
    amdTagAPEv2 = 9,
    amdTagDsdiffText = 10,
    amdTagCafInfo = 11,
    amdTagAsf = 12,
    amdTagMatroska = 13,
};

// How a stream codes its samples, where the rate and bit-rate lines say so.
enum : uint8_t {
    amdCodingPlain = 0,
    amdCodingDsd = 1,     // 1-bit DSD: sampleRate is the bit rate of one channel
    amdCodingDst = 2,     // DSD compressed with DST
    amdCodingHybrid = 3,  // lossy WavPack (hybrid mode)
};

// What only MPEG audio frames carry.
struct recordMpeg {
    uint8_t version = 0;        // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    uint8_t layer = 0;          // 1 Layer III, 2 Layer II
    uint8_t protectionBit = 0;  // as stored: 0 means a CRC follows
};

// The file's cover picture.
struct recordCover {
    Handle bytes;         // the picture's bytes as stored in the file, or their head
    uint32_t format = 0;  // 'JPEG', 'PNGf' or 'BMPf'
    uint64_t size = 0;    // the picture's size in the file, whether all of it is kept or not
};

// The codec a stream is coded with, as the JSON "codec" key names it (amdCodecName).
enum : uint8_t {
    amdCodecUnknown = 0,
    amdCodecMP3,
    amdCodecMP2,
    amdCodecMP1,
    amdCodecAacLc,
    amdCodecHeAac,
    amdCodecHeAacV2,
    amdCodecAlac,
    amdCodecFlac,
    amdCodecVorbis,
    amdCodecOpus,
    amdCodecSpeex,
    amdCodecWavPack,
    amdCodecMonkeysAudio,
    amdCodecMusepack,
    amdCodecTta,
    amdCodecTak,
    amdCodecDsd,
    amdCodecDst,
    amdCodecWma,
    amdCodecPcm,
    amdCodecAc3,
    amdCodecEac3,
    amdCodecAac,  // AAC of another or an unknown profile
    // Telephony and ADPCM codings that WAV, AIFF-C and CAF files carry.
    amdCodecALaw,
    amdCodecULaw,
    amdCodecImaAdpcm,
    amdCodecMsAdpcm,
    amdCodecGsm,
};

// "MP3", "AAC LC" …; null for amdCodecUnknown and any code not listed.
const char* amdCodecName(uint8_t codec) noexcept;

// One picture of the file, as every picture of it is listed; its bytes are kept only for the
// cover (recordCover).
struct recordPicture {
    uint8_t type = 0;  // the ID3v2/FLAC picture type: 0 other, 3 front cover, 4 back cover …
    NMBStringRef description;
    uint32_t format = 0;  // 'JPEG', 'PNGf', 'GIFf', 'WEBP', 'BMPf' or 0 when unknown
    uint64_t size = 0;    // bytes in the file
    uint32_t width = 0;   // 0 when not known
    uint32_t height = 0;
};

struct recordChapter {
    uint64_t startMs = 0;
    std::optional<uint64_t> endMs;
    NMBStringRef title;
};

// Gains in dB and peaks as linear amplitude (1.0 full scale), as the file stores them.
struct recordReplayGain {
    std::optional<double> trackGainDb;
    std::optional<double> trackPeak;
    std::optional<double> albumGainDb;
    std::optional<double> albumPeak;
    std::optional<double> r128TrackGainDb;  // Opus R128_*: Q7.8 over 256, no reference shift
    std::optional<double> r128AlbumGainDb;
    bool any() const noexcept
    {
        return trackGainDb || trackPeak || albumGainDb || albumPeak || r128TrackGainDb || r128AlbumGainDb;
    }
};

struct recordSyncedLine {
    uint64_t timeMs = 0;
    NMBStringRef text;
};

// In Picard's mapping: the recording is "MusicBrainz Track Id", the track "… Release Track Id".
struct recordMusicBrainz {
    NMBStringRef trackId;
    NMBStringRef recordingId;
    NMBStringRef albumId;
    NMBStringRef artistId;
    NMBStringRef albumArtistId;
    NMBStringRef releaseGroupId;
    bool any() const noexcept
    {
        return trackId || recordingId || albumId || artistId || albumArtistId || releaseGroupId;
    }
};

// One tag item as stored: the frame ID or key as the file spells it; a binary item's value is
// "<N bytes>".
struct recordTagItem {
    NMBStringRef key;
    NMBStringRef value;
};

// Caps on what one file may add to the lists, whatever its counts claim.
inline constexpr size_t kMaxChapters = 4096;
inline constexpr size_t kMaxPictures = 256;
inline constexpr size_t kMaxSyncedLines = 65536;
inline constexpr size_t kMaxTagItems = 8192;

// Adds item unless the list already holds cap items or memory runs out; false then.
template <class Item> bool amdAppendCapped(std::vector<Item>* list, Item&& item, size_t cap) noexcept
{
    if (list->size() >= cap) return false;
    try {
        list->push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The fields beyond the basic ones: empty, null or unset when the file has none.
struct recordExtras {
    uint8_t codec = amdCodecUnknown;
    NMBStringRef encoderSettings;            // "LAME3.100 -V2 (VBR), lowpass 19.5 kHz"; a Vorbis/Opus vendor
    std::optional<uint32_t> encoderDelay;    // samples as stored (LAME delay, iTunSMPB, Opus pre-skip)
    std::optional<uint32_t> encoderPadding;  // samples as stored
    std::vector<recordChapter> chapters;
    recordReplayGain replayGain;
    std::optional<uint8_t> rating;  // 0 to 100
    std::optional<uint64_t> playCount;
    std::vector<recordSyncedLine> syncedLyrics;
    // ID3 synced lyrics stamped in MPEG frames (timeMs holds the frame number) until the MPEG
    // reader, which knows the frame's length, moves them into syncedLyrics; shown nowhere.
    std::vector<recordSyncedLine> syncedLyricsInMpegFrames;
    recordMusicBrainz musicBrainz;
    NMBStringRef isrc;
    std::optional<double> bpm;
    NMBStringRef label;
    std::optional<bool> compilation;
    std::vector<recordPicture> pictures;  // every picture, in file order
    std::vector<recordTagItem> tags;      // every item, only when the read request asks for them
};

struct audioRecord {
    uint32_t durationSeconds = 0;  // seconds
    uint32_t bitRate = 0;          // kbit/s; the average for a variable-rate stream
    uint32_t sampleRate = 0;       // Hz
    uint8_t channelMode = 0;       // 0 stereo, 1 joint stereo, 2 dual mono, 3 mono, 255 unknown
    recordMpeg mpeg;               // MPEG audio frames only
    uint8_t isVbr = 0;
    uint16_t tagKind = 0;  // an amdTag code
    int16_t genreNumber = 0;
    uint16_t year = 0;
    uint16_t track = 0;
    uint16_t trackCount = 0;
    NMBStringRef title;
    NMBStringRef artist;
    NMBStringRef album;
    NMBStringRef composer;
    NMBStringRef comment;
    NMBStringRef genreText;
    NMBStringRef lyrics;
    NMBStringRef encoder;
    NMBStringRef copyright;  // only AIFF's "(c) " chunk gives one
    recordCover cover;
    uint64_t fileSize = 0;  // the file's size in bytes when the reader opened it
    // What newer formats carry, and older ones too where the file gives it; 0 or null when not.
    uint64_t durationMs = 0;     // the exact length in milliseconds, from sample or frame counts
    uint16_t bitsPerSample = 0;  // lossless and PCM streams only
    uint16_t channels = 0;       // the count of channels as the stream declares it
    uint16_t disc = 0;
    uint16_t discCount = 0;
    NMBStringRef albumArtist;
    // The type the reader found inside a file whose name stands for several (an Ogg file's codec).
    int16_t contentType = 0;
    uint8_t coding = amdCodingPlain;  // an amdCoding code
    // The file holds fewer bytes than its headers promise: cut, or still being written.
    bool shortOfHeaders = false;
    recordExtras extras;
};

// Drops the record's texts and picture; its numbers stay.
void amdReleaseAudioMetaData(audioRecord* record) noexcept;

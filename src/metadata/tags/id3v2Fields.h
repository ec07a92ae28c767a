#pragma once
// The ID3v2 frames of the fields beyond the basic texts, for the frame walk: rating and play
// counters, the MusicBrainz recording identifier, relative volume, synced lyrics, chapters and
// their tables of contents. Each reader takes a frame's content as the walk decoded it.

#include "metadata/audioRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct id3ChapterFrame {
    std::string elementId;  // as stored: its bytes up to the terminator
    uint32_t startMs = 0;
    uint32_t endMs = 0;
    NMBStringRef title;
};

struct id3TableOfContents {
    std::string elementId;
    bool topLevel = false;
    bool ordered = false;
    std::vector<std::string> children;
};

// What one tag's frames give that only the whole tag decides.
struct id3FieldWalk {
    bool popularimeterSeen = false;
    bool popularimeterOfWindows = false;  // the kept one is Windows Media Player's
    std::optional<uint8_t> popularimeterRating;
    std::optional<uint64_t> popularimeterCount;
    std::optional<uint64_t> playCounter;  // "PCNT"
    bool syncedLyricsSeen = false;
    recordReplayGain relativeVolume;  // "RVA2", where no named ReplayGain text gave a value
    std::vector<id3ChapterFrame> chapters;
    std::vector<id3TableOfContents> tables;
};

// "POPM": an e-mail address naming whose rating it is, a rating byte (1 worst to 255 best, 0
// unknown) and an optional counter. Of several, Windows Media Player's ("Windows Media Player 9
// Series", which Windows, foobar2000 and MusicBee share) counts, else the first.
void id3ReadPopularimeter(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept;
// "PCNT": the play counter, 1 to 8 bytes as stored (the standard's 4 or more).
void id3ReadPlayCounter(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept;
// "UFID" of the owner "http://musicbrainz.org": the recording identifier.
void id3ReadUniqueIdentifier(recordExtras* extras, const uint8_t* content, size_t size) noexcept;
// "RVA2" identified as "track" or "album": the master volume's gain (1/512 dB) and peak.
void id3ReadRelativeVolume(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept;
// "SYLT" of content type 1 (lyrics), the first one only: its entries as timed lines, in time order.
// Entries that start a new line with a newline gather the syllables behind them into that line.
// Millisecond stamps go to syncedLyrics, MPEG frame stamps to syncedLyricsInMpegFrames.
void id3ReadSyncedLyrics(audioRecord* record, id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept;

// "TXXX": its description names the field (ReplayGain, MusicBrainz identifiers, ISRC, label …), as
// every tag kind with named texts names them; the first value of each field counts.
void id3ReadUserText(recordExtras* extras, const uint8_t* content, size_t size, uint8_t majorVersion) noexcept;

// "CHAP" and "CTOC" up to their sub-frames: false when a field has no end. *subFrames is where the
// sub-frames start.
bool id3ReadChapterHead(const uint8_t* content, size_t size, id3ChapterFrame* chapter, size_t* subFrames) noexcept;
bool id3ReadTableHead(const uint8_t* content, size_t size, id3TableOfContents* table, size_t* subFrames) noexcept;

// At the end of the walk: the chapters into the record (in the order of the top-level table when
// there is one, else in file order), relative volume where no text gave a gain or peak.
void id3FinishFields(audioRecord* record, id3FieldWalk* walk) noexcept;

// MPEG frame stamps of synced lyrics into milliseconds, once the stream is known.
void id3TimeSyncedLyricsInFrames(audioRecord* record, uint32_t samplesPerFrame, uint32_t sampleRate) noexcept;

// The frame as one of every tag item: its identifier as the key and, for text, comment, lyrics and
// URL frames, their text ("TXXX" and "WXXX" keyed "TXXX:description"); any other frame, and one
// whose content is null (not read or not decodable), as "<N bytes>" of its stored size.
void id3AddTagItem(audioRecord* record, std::string_view identifier, const uint8_t* content, size_t size,
    uint64_t storedSize, uint8_t majorVersion) noexcept;

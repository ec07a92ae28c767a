// ID3v2 frames beyond the texts: "POPM", "PCNT", "UFID", "RVA2", "SYLT", "CHAP" and "CTOC".

#include "metadata/tags/id3v2Fields.h"

#include "foundation/byteOrder.h"
#include "metadata/tags/id3v2Texts.h"
#include "metadata/tags/namedExtras.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr std::string_view kWindowsMediaPlayer = "Windows Media Player 9 Series";
constexpr std::string_view kMusicBrainzOwner = "http://musicbrainz.org";
constexpr size_t kLongestCounter = 8;  // a uint64_t
constexpr double kFullRating = 100;
constexpr double kLargestRatingByte = 255;
constexpr double kGainUnitsPerDb = 512;
constexpr uint8_t kMasterVolume = 1;
constexpr uint8_t kSyncedContentLyrics = 1;
constexpr uint8_t kStampsInMpegFrames = 1;
constexpr uint8_t kStampsInMilliseconds = 2;
constexpr uint32_t kNoTime = 0xFFFFFFFF;
constexpr size_t kChapterTimesLength = 16;  // start and end time, start and end offset
constexpr uint8_t kTableTopLevel = 0x02;
constexpr uint8_t kTableOrdered = 0x01;
constexpr uint32_t kMillisecondsPerSecond = 1000;

// A Latin-1 field up to its zero byte, as bytes; false when it has no end.
bool latinField(const uint8_t* content, size_t size, size_t* at, std::string_view* field)
{
    // An empty rest has no end, and may have no bytes at all to search.
    if (*at >= size) return false;
    const void* zero = std::memchr(content + *at, 0, size - *at);
    if (zero == nullptr) return false;
    const auto end = static_cast<size_t>(static_cast<const uint8_t*>(zero) - content);
    *field = std::string_view(reinterpret_cast<const char*>(content + *at), end - *at);
    *at = end + 1;
    return true;
}

// A big-endian counter of 1 to 8 bytes; null for none or a longer one.
std::optional<uint64_t> counterOf(const uint8_t* bytes, size_t count)
{
    if (count == 0 || count > kLongestCounter) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

struct SyncedEntry {
    uint32_t stamp = 0;
    NMBStringRef text;
    bool startsLine = false;
};

// A newline that opens an entry starts a line; the text keeps what follows it.
NMBStringRef withoutLeadingNewline(const NMBStringRef& text, bool* hadOne)
{
    const std::u16string_view units = text.view();
    size_t skip = 0;
    while (skip < units.size() && (units[skip] == u'\n' || units[skip] == u'\r')) ++skip;
    *hadOne = skip > 0;
    return skip == 0 ? text : NMBStringRef::fromUnits(units.substr(skip));
}

// The entries as lines: where some entry opens with a newline they are syllables, each newline
// starting a line and the syllables behind it joined to it; otherwise every entry is a line.
void entriesIntoLines(std::vector<SyncedEntry>* entries, std::vector<recordSyncedLine>* lines)
{
    const bool syllables =
        std::any_of(entries->begin(), entries->end(), [](const SyncedEntry& e) { return e.startsLine; });
    std::vector<recordSyncedLine> built;
    std::u16string current;
    bool grown = false;  // current holds syllables beyond the line's first
    auto finishLine = [&] {
        if (grown) built.back().text = NMBStringRef::fromUnits(std::u16string_view(current));
        grown = false;
    };
    for (SyncedEntry& entry : *entries) {
        if (!syllables || entry.startsLine || built.empty()) {
            finishLine();
            if (syllables) current.assign(entry.text.view());
            built.push_back({entry.stamp, std::move(entry.text)});
        } else {
            current.append(entry.text.view());
            grown = true;
        }
    }
    finishLine();
    std::stable_sort(built.begin(), built.end(),
        [](const recordSyncedLine& a, const recordSyncedLine& b) { return a.timeMs < b.timeMs; });
    for (recordSyncedLine& line : built) {
        if (!amdAppendCapped(lines, std::move(line), kMaxSyncedLines)) break;
    }
}

// The chapters in the order the top-level table gives, tables inside it followed where they
// stand; each element once, so loops end. False when there is no top-level table.
bool chaptersInTableOrder(const id3FieldWalk& walk, std::vector<size_t>* order)
{
    const auto top =
        std::find_if(walk.tables.begin(), walk.tables.end(), [](const id3TableOfContents& t) { return t.topLevel; });
    if (top == walk.tables.end()) return false;
    std::unordered_map<std::string_view, size_t> chapterAt;
    std::unordered_map<std::string_view, size_t> tableAt;
    for (size_t i = 0; i < walk.chapters.size(); ++i) chapterAt.try_emplace(walk.chapters[i].elementId, i);
    for (size_t i = 0; i < walk.tables.size(); ++i) tableAt.try_emplace(walk.tables[i].elementId, i);
    std::unordered_set<std::string_view> visited{top->elementId};
    // Depth first by an explicit stack of (table, next child), so that no nesting can overflow.
    std::vector<std::pair<size_t, size_t>> stack{{static_cast<size_t>(top - walk.tables.begin()), 0}};
    while (!stack.empty()) {
        auto& [table, next] = stack.back();
        const std::vector<std::string>& children = walk.tables[table].children;
        if (next >= children.size()) {
            stack.pop_back();
            continue;
        }
        const std::string_view child = children[next++];
        if (!visited.insert(child).second) continue;
        if (const auto chapter = chapterAt.find(child); chapter != chapterAt.end()) {
            order->push_back(chapter->second);
        } else if (const auto inner = tableAt.find(child); inner != tableAt.end()) {
            stack.emplace_back(inner->second, 0);
        }
    }
    return true;
}

}  // namespace

void id3ReadPopularimeter(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept
{
    size_t at = 0;
    std::string_view email;
    if (!latinField(content, size, &at, &email) || at >= size) return;
    const bool windows = email == kWindowsMediaPlayer;
    if (walk->popularimeterSeen && (walk->popularimeterOfWindows || !windows)) return;
    walk->popularimeterSeen = true;
    walk->popularimeterOfWindows = windows;
    const uint8_t rating = content[at];
    // 0 is "unknown" to the standard, not the lowest rating.
    walk->popularimeterRating.reset();
    if (rating != 0)
        walk->popularimeterRating = static_cast<uint8_t>(std::lround(rating * kFullRating / kLargestRatingByte));
    walk->popularimeterCount = counterOf(content + at + 1, size - at - 1);
}

void id3ReadPlayCounter(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept
{
    if (!walk->playCounter) walk->playCounter = counterOf(content, size);
}

void id3ReadUniqueIdentifier(recordExtras* extras, const uint8_t* content, size_t size) noexcept
{
    size_t at = 0;
    std::string_view owner;
    if (!latinField(content, size, &at, &owner) || owner != kMusicBrainzOwner) return;
    if (!extras->musicBrainz.recordingId.isNull() || at >= size) return;
    // The identifier is binary to the standard; MusicBrainz stores its ASCII text, some writers
    // with a terminator.
    const auto end = static_cast<size_t>(std::find(content + at, content + size, uint8_t{0}) - content);
    if (end > at) {
        extras->musicBrainz.recordingId =
            NMBStringFromCString(reinterpret_cast<const char*>(content + at), static_cast<int32_t>(end - at));
    }
}

void id3ReadRelativeVolume(id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept
{
    size_t at = 0;
    std::string_view identification;
    if (!latinField(content, size, &at, &identification)) return;
    const bool track = equalsIgnoringAsciiCase(identification, "track");
    if (!track && !equalsIgnoringAsciiCase(identification, "album")) return;
    // Channel type, gain, peak bits and the peak's bytes, channel after channel.
    while (size - at >= 4) {
        const uint8_t channel = content[at];
        const auto gain = static_cast<int16_t>(bigEndian16(content + at + 1));
        const uint8_t peakBits = content[at + 3];
        const size_t peakBytes = (size_t{peakBits} + 7) / 8;
        at += 4;
        if (peakBytes > size - at) return;
        if (channel == kMasterVolume) {
            recordReplayGain& gains = walk->relativeVolume;
            (track ? gains.trackGainDb : gains.albumGainDb) = gain / kGainUnitsPerDb;
            // The peak as a fraction of full scale: its value over 2^(bits - 1).
            if (peakBits > 0 && peakBytes <= kLongestCounter) {
                // Padded to whole bytes by zeros in front.
                const uint64_t peak = counterOf(content + at, peakBytes).value_or(0);
                (track ? gains.trackPeak : gains.albumPeak) = std::ldexp(static_cast<double>(peak), 1 - peakBits);
            }
            return;
        }
        at += peakBytes;
    }
}

void id3ReadSyncedLyrics(audioRecord* record, id3FieldWalk* walk, const uint8_t* content, size_t size) noexcept
{
    constexpr size_t kHeadLength = 6;  // encoding, language, stamp format, content type
    if (walk->syncedLyricsSeen || size < kHeadLength) return;
    const uint8_t encoding = content[0];
    const uint8_t format = content[4];
    if (encoding > 3 || content[5] != kSyncedContentLyrics ||
        (format != kStampsInMilliseconds && format != kStampsInMpegFrames))
        return;
    walk->syncedLyricsSeen = true;
    size_t at = kHeadLength;
    size_t next = 0;
    bool terminated = false;
    id3DecodeValue(content + at, size - at, encoding, &next, &terminated);  // the content descriptor
    if (!terminated) return;
    at += next;
    try {
        std::vector<SyncedEntry> entries;
        while (at < size && entries.size() < kMaxSyncedLines) {
            const NMBStringRef text = id3DecodeValue(content + at, size - at, encoding, &next, &terminated);
            if (!terminated || text.isNull() || size - at - next < 4) break;
            at += next;
            SyncedEntry entry;
            entry.stamp = bigEndian32(content + at);
            entry.text = withoutLeadingNewline(text, &entry.startsLine);
            entries.push_back(std::move(entry));
            at += 4;
        }
        entriesIntoLines(&entries,
            format == kStampsInMpegFrames ? &record->extras.syncedLyricsInMpegFrames : &record->extras.syncedLyrics);
    } catch (const std::exception&) {
        return;
    }
}

void id3ReadUserText(recordExtras* extras, const uint8_t* content, size_t size, uint8_t majorVersion) noexcept
{
    if (size == 0 || content[0] > 3) return;
    size_t next = 0;
    bool terminated = false;
    const NMBStringRef description = id3DecodeValue(content + 1, size - 1, content[0], &next, &terminated);
    if (!terminated) return;
    ttJoinedText value;
    id3AppendTextValues(content + 1 + next, size - 1 - next, content[0], majorVersion, &value);
    ttStoreNamedExtra(extras, description.view(), value.string());
}

bool id3ReadChapterHead(const uint8_t* content, size_t size, id3ChapterFrame* chapter, size_t* subFrames) noexcept
{
    size_t at = 0;
    std::string_view id;
    if (!latinField(content, size, &at, &id) || size - at < kChapterTimesLength) return false;
    try {
        chapter->elementId.assign(id);
    } catch (const std::exception&) {
        return false;
    }
    chapter->startMs = bigEndian32(content + at);
    chapter->endMs = bigEndian32(content + at + 4);
    *subFrames = at + kChapterTimesLength;
    return true;
}

bool id3ReadTableHead(const uint8_t* content, size_t size, id3TableOfContents* table, size_t* subFrames) noexcept
{
    size_t at = 0;
    std::string_view id;
    if (!latinField(content, size, &at, &id) || size - at < 2) return false;
    const uint8_t flags = content[at];
    const uint8_t count = content[at + 1];
    at += 2;
    try {
        table->elementId.assign(id);
        table->topLevel = (flags & kTableTopLevel) != 0;
        table->ordered = (flags & kTableOrdered) != 0;
        for (uint8_t i = 0; i < count; ++i) {
            std::string_view child;
            if (!latinField(content, size, &at, &child)) return false;
            table->children.emplace_back(child);
        }
    } catch (const std::exception&) {
        return false;
    }
    *subFrames = at;
    return true;
}

void id3FinishFields(audioRecord* record, id3FieldWalk* walk) noexcept
{
    recordExtras& extras = record->extras;
    if (walk->popularimeterRating) extras.rating = walk->popularimeterRating;
    if (walk->playCounter) {
        extras.playCount = walk->playCounter;
    } else if (walk->popularimeterCount) {
        extras.playCount = walk->popularimeterCount;
    }
    recordReplayGain& gains = extras.replayGain;
    for (auto field : {&recordReplayGain::trackGainDb, &recordReplayGain::trackPeak, &recordReplayGain::albumGainDb,
             &recordReplayGain::albumPeak}) {
        if (!(gains.*field)) gains.*field = walk->relativeVolume.*field;
    }
    std::vector<size_t> order;
    try {
        std::vector<bool> listed(walk->chapters.size());
        if (chaptersInTableOrder(*walk, &order)) {
            const auto top = std::find_if(
                walk->tables.begin(), walk->tables.end(), [](const id3TableOfContents& t) { return t.topLevel; });
            // An unordered table lists its chapters in no order that means anything: by time.
            if (!top->ordered) {
                std::stable_sort(order.begin(), order.end(),
                    [&](size_t a, size_t b) { return walk->chapters[a].startMs < walk->chapters[b].startMs; });
            }
        }
        for (const size_t i : order) listed[i] = true;
        // Chapters no table reaches are kept behind, in file order.
        for (size_t i = 0; i < walk->chapters.size(); ++i) {
            if (!listed[i]) order.push_back(i);
        }
    } catch (const std::exception&) {
        return;
    }
    for (const size_t i : order) {
        id3ChapterFrame& frame = walk->chapters[i];
        recordChapter chapter;
        chapter.startMs = frame.startMs;
        // No end, or one before the start, which no chapter can have.
        if (frame.endMs != kNoTime && frame.endMs >= frame.startMs) chapter.endMs = frame.endMs;
        chapter.title = std::move(frame.title);
        if (!amdAppendCapped(&extras.chapters, std::move(chapter), kMaxChapters)) break;
    }
}

void id3TimeSyncedLyricsInFrames(audioRecord* record, uint32_t samplesPerFrame, uint32_t sampleRate) noexcept
{
    std::vector<recordSyncedLine>& frames = record->extras.syncedLyricsInMpegFrames;
    if (frames.empty() || sampleRate == 0) return;
    if (record->extras.syncedLyrics.empty()) {
        for (recordSyncedLine& line : frames) {
            line.timeMs = line.timeMs * samplesPerFrame * kMillisecondsPerSecond / sampleRate;
        }
        record->extras.syncedLyrics = std::move(frames);
    }
    frames.clear();
}

void id3AddTagItem(audioRecord* record, std::string_view identifier, const uint8_t* content, size_t size,
    uint64_t storedSize, uint8_t majorVersion) noexcept
{
    if (record->extras.tags.size() >= kMaxTagItems) return;
    try {
        std::u16string key(identifier.begin(), identifier.end());
        ttJoinedText text;
        bool isText = false;
        const bool userText = identifier == "TXXX" || identifier == "TXX";
        const bool userLink = identifier == "WXXX" || identifier == "WXX";
        const bool languageText =
            identifier == "COMM" || identifier == "COM" || identifier == "USLT" || identifier == "ULT";
        if (content != nullptr && !identifier.empty() &&
            (identifier[0] == 'T' || identifier[0] == 'W' || languageText)) {
            const bool encoded = identifier[0] == 'T' || userLink || languageText;
            const uint8_t encoding = encoded && size > 0 ? content[0] : 0;
            size_t at = encoded ? 1 : 0;
            if (languageText) at += 3;
            if (encoding <= 3 && at <= size) {
                isText = true;
                if (userText || userLink || languageText) {
                    size_t next = 0;
                    bool terminated = false;
                    const NMBStringRef description =
                        id3DecodeValue(content + at, size - at, encoding, &next, &terminated);
                    isText = terminated;
                    at += next;
                    if (!description.view().empty() || !languageText) key.append(u":").append(description.view());
                }
                if (isText && identifier[0] == 'W') {
                    // Links are Latin-1, whatever the description's encoding.
                    size_t next = 0;
                    text.append(id3DecodeValue(content + at, size - at, 0, &next).view());
                } else if (isText) {
                    id3AppendTextValues(content + at, size - at, encoding, majorVersion, &text);
                }
            }
        }
        NMBStringRef value = text.string();
        if (!isText || value.isNull()) value = NMBStringFromLiteral("<" + std::to_string(storedSize) + " bytes>");
        amdAppendCapped(&record->extras.tags, recordTagItem{NMBStringRef::fromUnits(std::move(key)), std::move(value)},
            kMaxTagItems);
    } catch (const std::exception&) {
        return;
    }
}

#include "metadata/xiph/oggTags.h"

#include "foundation/byteOrder.h"
#include "metadata/cachedFileRead.h"
#include "metadata/fileTypes.h"
#include "metadata/tags/chapterList.h"
#include "metadata/tags/pictures.h"
#include "metadata/xiph/flacBlocks.h"
#include "metadata/xiph/oggPages.h"
#include "metadata/xiph/vorbisComments.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t kOpusRate = 48000;
constexpr uint32_t kNoPacket = UINT32_MAX;

struct OggCodec;

// What the header packets said.
struct Stream {
    const OggCodec* codec = nullptr;
    uint32_t serial = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 0;
    uint32_t nominalBitRate = 0;  // Vorbis, bit/s
    uint16_t preSkip = 0;         // Opus, samples at 48 kHz
    bool variable = false;        // Speex's VBR flag
    uint64_t flacSamples = 0;
    flacCueSheet flacCues;
    uint32_t headerPackets = 0;  // 0 while a FLAC stream has not flagged its last block
    bool headersDone = false;
};

// A codec the reader knows, told by its identification packet, the stream's first.
struct OggCodec {
    std::string_view magic;  // the identification packet begins with it
    size_t idLength;         // and is at least this long
    uint32_t headerPackets;  // 0: the identification packet tells
    // The stream data of the identification packet; false when it describes no stream.
    bool (*readId)(const std::vector<uint8_t>& packet, Stream* stream);
    // Where the comments are: the second packet behind commentMagic, or, with metadataBlocks,
    // every header packet behind the first is a FLAC metadata block.
    std::string_view commentMagic;
    bool metadataBlocks;
    uint32_t unkeptPacket;  // a header packet whose bytes nobody reads (Vorbis setup), else kNoPacket
    int16_t fileType;
    uint8_t codecCode;  // an amdCodec code
    // The samples that the last page's granule position stands for.
    uint64_t (*samplesOf)(const Stream& stream, uint64_t granule);
};

bool startsWith(const std::vector<uint8_t>& packet, size_t offset, std::string_view text)
{
    // An empty magic (Speex's comments have none) is a null view that memcmp must not see.
    return packet.size() >= offset + text.size() &&
        (text.empty() || std::memcmp(packet.data() + offset, text.data(), text.size()) == 0);
}

bool readVorbisId(const std::vector<uint8_t>& packet, Stream* stream)
{
    stream->channels = packet[11];
    stream->rate = littleEndian32(packet.data() + 12);
    stream->nominalBitRate = littleEndian32(packet.data() + 20);
    return stream->rate != 0;
}

bool readOpusId(const std::vector<uint8_t>& packet, Stream* stream)
{
    stream->channels = packet[9];
    stream->preSkip = littleEndian16(packet.data() + 10);
    stream->rate = kOpusRate;
    return true;
}

constexpr size_t kFlacMappingLength = 13;  // 0x7F "FLAC", version, header count, "fLaC"

bool readFlacId(const std::vector<uint8_t>& packet, Stream* stream)
{
    if (!startsWith(packet, 9, "fLaC") ||
        flacBlockHeaderOf(packet.data() + kFlacMappingLength).type != kFlacBlockStreamInfo)
        return false;
    uint8_t bytes[kFlacStreamInfoLength];
    std::memcpy(bytes, packet.data() + kFlacMappingLength + kFlacBlockHeaderLength, sizeof bytes);
    const flacStreamInfo info = flacParseStreamInfo(bytes);
    stream->rate = info.sampleRate;
    stream->channels = info.channels;
    stream->bitsPerSample = info.bitsPerSample;
    stream->flacSamples = info.totalSamples;
    const uint16_t more = bigEndian16(packet.data() + 7);
    stream->headerPackets = more == 0 ? 0 : 1u + more;
    return stream->rate != 0;
}

// Speex's 80-byte header: "Speex   ", the version text and number, then little-endian fields.
constexpr size_t kSpeexHeaderLength = 80;

bool readSpeexId(const std::vector<uint8_t>& packet, Stream* stream)
{
    constexpr size_t kRate = 36;
    constexpr size_t kChannels = 48;
    constexpr size_t kBitRate = 52;  // -1 when the encoder does not say
    constexpr size_t kVariable = 60;
    constexpr size_t kExtraHeaders = 68;
    constexpr uint32_t kMostExtraHeaders = 16;
    stream->rate = littleEndian32(packet.data() + kRate);
    const uint32_t channels = littleEndian32(packet.data() + kChannels);
    stream->channels = channels <= 2 ? static_cast<uint16_t>(channels) : 0;
    const uint32_t bitRate = littleEndian32(packet.data() + kBitRate);
    stream->nominalBitRate = bitRate < 0x80000000u ? bitRate : 0;
    stream->variable = littleEndian32(packet.data() + kVariable) != 0;
    // The header, the comments, then the extra headers the header counts.
    const uint32_t extra = littleEndian32(packet.data() + kExtraHeaders);
    stream->headerPackets = 2 + std::min(extra, kMostExtraHeaders);
    return stream->rate != 0;
}

uint64_t granuleSamples(const Stream&, uint64_t granule) { return granule; }

uint64_t opusSamples(const Stream& stream, uint64_t granule)
{
    return granule > stream.preSkip ? granule - stream.preSkip : 0;
}

// A stream whose pages carry no granule position still has STREAMINFO's count.
uint64_t flacSamples(const Stream& stream, uint64_t granule) { return granule != 0 ? granule : stream.flacSamples; }

using namespace std::string_view_literals;

constexpr OggCodec kOggCodecs[] = {
    {"\x01vorbis"sv, 30, 3, readVorbisId, "\x03vorbis"sv, false, 2, amdFileTypeOggVorbis, amdCodecVorbis,
        granuleSamples},
    {"OpusHead"sv, 19, 2, readOpusId, "OpusTags"sv, false, kNoPacket, amdFileTypeOpus, amdCodecOpus, opusSamples},
    {"\177FLAC"sv, kFlacMappingLength + kFlacBlockHeaderLength + kFlacStreamInfoLength, 0, readFlacId, {}, true,
        kNoPacket, amdFileTypeOggFLAC, amdCodecFlac, flacSamples},
    // Speex's comment packet is a comment block with no magic in front.
    {"Speex   "sv, kSpeexHeaderLength, 0, readSpeexId, {}, false, kNoPacket, amdFileTypeSpeex, amdCodecSpeex,
        granuleSamples},
};

bool identify(const std::vector<uint8_t>& packet, Stream* stream)
{
    for (const OggCodec& codec : kOggCodecs) {
        if (packet.size() < codec.idLength || !startsWith(packet, 0, codec.magic)) continue;
        stream->codec = &codec;
        stream->headerPackets = codec.headerPackets;
        return codec.readId(packet, stream);
    }
    return false;
}

void readHeaderPacket(uint32_t index, const std::vector<uint8_t>& packet, Stream* stream, audioRecord* record,
    vorbisPictureChoice* pictures)
{
    if (stream->codec == nullptr) return;
    const OggCodec& codec = *stream->codec;
    if (codec.metadataBlocks) {
        flacReadBlockInMemory(packet.data(), packet.size(), record, pictures);
        if (packet.size() >= kFlacBlockHeaderLength && flacBlockHeaderOf(packet.data()).type == kFlacBlockCueSheet)
            flacParseCueSheet(
                packet.data() + kFlacBlockHeaderLength, packet.size() - kFlacBlockHeaderLength, &stream->flacCues);
        if (stream->headerPackets == 0 && !packet.empty() && (packet[0] & 0x80) != 0) stream->headersDone = true;
    } else if (index == 1 && startsWith(packet, 0, codec.commentMagic)) {
        const size_t at = codec.commentMagic.size();
        vorbisReadComments(packet.data() + at, packet.size() - at, record, pictures);
    }
    if (stream->headerPackets != 0 && index + 1 >= stream->headerPackets) stream->headersDone = true;
}

// Whether the bytes of a header packet are wanted.
bool keepsPacket(const Stream& stream, uint32_t index)
{
    return stream.codec == nullptr || index != stream.codec->unkeptPacket;
}

// Where the comment block of a comment packet begins, or 0 for a packet that holds none.
size_t commentBlockOffset(const Stream& stream, uint32_t index)
{
    if (index != 1 || stream.codec == nullptr || stream.codec->metadataBlocks) return 0;
    return stream.codec->commentMagic.size();
}

// Follows the comment block as the packet grows, to find a picture value that runs past the bytes
// held so far.
class PictureValueScan {
public:
    explicit PictureValueScan(size_t blockOffset) : at_(blockOffset) { }

    // The bytes of an open picture value still to come, once its key and head are held; else 0.
    uint64_t missingBytes(const std::vector<uint8_t>& packet)
    {
        constexpr size_t kHeldHead = 2 * kPictureHeadBytes;  // base64 of the block's fields and the picture's head
        while (packet.size() - std::min(packet.size(), at_) >= 4) {
            const uint32_t length = littleEndian32(packet.data() + at_);
            if (stage_ == Stage::vendor) {
                at_ += 4 + size_t{length};
                stage_ = Stage::count;
            } else if (stage_ == Stage::count) {
                comments_ = std::min(length, kMaxVorbisComments);
                at_ += 4;
                stage_ = Stage::comments;
            } else {
                if (comments_ == 0) return 0;
                const size_t valueAt = at_ + 4;
                const uint64_t end = uint64_t{valueAt} + length;
                if (end > packet.size()) {
                    const size_t key = keyLength(packet.data() + valueAt, packet.size() - valueAt);
                    if (key == 0 || packet.size() - valueAt < key + kHeldHead) return 0;
                    return end - packet.size();
                }
                at_ = static_cast<size_t>(end);
                --comments_;
            }
        }
        return 0;
    }

private:
    enum class Stage : uint8_t { vendor, count, comments };

    // The length of a picture key and its "=" at the start of count bytes, else 0.
    static size_t keyLength(const uint8_t* bytes, size_t count)
    {
        for (const std::string_view key :
            {std::string_view("METADATA_BLOCK_PICTURE="), std::string_view("COVERART=")}) {
            if (count < key.size()) continue;
            bool same = true;
            for (size_t i = 0; i < key.size() && same; ++i)
                same = (bytes[i] >= 'a' && bytes[i] <= 'z' ? bytes[i] - 'a' + 'A' : bytes[i]) == key[i];
            if (same) return key.size();
        }
        return 0;
    }

    size_t at_;
    Stage stage_ = Stage::vendor;
    uint32_t comments_ = 0;
};

// A page of the stream that continues the packet, found by its header: its page number comes next
// in the stream. full: every segment is whole, so no packet ends in it.
struct ContinuingPage {
    bool found = false;
    bool full = false;
    uint8_t segments = 0;
    uint64_t body = 0;  // its bytes, when full
};

ContinuingPage continuingPageAt(readCache* cache, uint64_t position, uint32_t serial, uint32_t sequence)
{
    uint8_t header[kOggPageHeaderLength + 255];
    ContinuingPage page;
    const uint64_t fileSize = rcFileSize(cache);
    if (position >= fileSize || fileSize - position < sizeof header) return page;
    // Through the window, each header would fill it with the value's bytes that the step leaves
    // unread.
    if (rcReadKeepingWindow(cache, position, sizeof header, header) != noErr) return page;
    page.found = std::memcmp(header, "OggS", 4) == 0 && header[4] == 0 && (header[5] & kOggContinuedPacket) != 0 &&
        littleEndian32(header + 14) == serial && littleEndian32(header + 18) == sequence;
    if (!page.found) return page;
    page.segments = header[26];
    page.full = true;
    for (size_t i = 0; i < page.segments && page.full; ++i) page.full = header[kOggPageHeaderLength + i] == 255;
    page.body = page.full ? uint64_t{page.segments} * 255 : 0;
    return page;
}

// Steps over the pages that lie wholly inside a picture value, of which missing bytes are still to
// come, by their headers alone: each must be the stream's next page and continue the value. The
// pages of a value are most often alike: from a page on, as many as would fit if each were like it
// are jumped over at once when the stream's page that many on lies where they would end (the
// value's last page is often of another size: one page fewer is tried next, then halves). Their
// checksums cover only the bytes left unread; a page whose lengths lie lands the next read where
// no page with a good checksum is, and the caller then reads the file whole. Four bytes of the
// value are left to the page where reading resumes, which holds the value's padding. Answers the
// bytes stepped over.
uint64_t stepOverValue(
    readCache* cache, const oggPageView& last, uint64_t missing, uint64_t* position, uint32_t* sequence)
{
    uint64_t stepped = 0;
    bool jumping = true;  // until a jump misses
    ContinuingPage page = continuingPageAt(cache, *position, last.serial, *sequence + 1);
    for (;;) {
        if (!page.full || page.body == 0 || missing - stepped < 4 || page.body > missing - stepped - 4) return stepped;
        const uint64_t pageLength = kOggPageHeaderLength + page.segments + page.body;
        const uint64_t alike = std::min<uint64_t>((missing - stepped - 4) / page.body, UINT32_MAX / 2);
        bool jumped = false;
        for (uint64_t pages = alike; jumping && !jumped && pages > 1; pages = pages == alike ? alike - 1 : pages / 2) {
            const auto ahead = static_cast<uint32_t>(pages);
            const ContinuingPage landed =
                continuingPageAt(cache, *position + pages * pageLength, last.serial, *sequence + 1 + ahead);
            if (!landed.found) continue;
            *position += pages * pageLength;
            stepped += pages * page.body;
            *sequence += ahead;
            page = landed;
            jumped = true;
        }
        if (jumped) continue;
        jumping = false;
        *position += pageLength;
        stepped += page.body;
        ++*sequence;
        page = continuingPageAt(cache, *position, last.serial, *sequence + 1);
    }
}

// The pages inside a picture value of the comment packet, stepped over for a caller that wants no
// whole picture: where the value's bytes are left out (the picture choice's gap), and which page
// reading must resume with.
class CoverStepOver {
public:
    explicit CoverStepOver(bool on) : on_(on) { }

    // False when a page of the stream comes where reading resumes behind a value stepped over and
    // is not the stream's next one.
    bool accepts(const oggPageView& page, uint32_t serial)
    {
        if (!resuming_ || page.serial != serial) return true;
        resuming_ = false;
        return page.sequence == resumeSequence_;
    }

    // A comment packet ended: its scan with it.
    void packetEnded() { scanning_ = false; }

    // Behind a page of the stream whose packets are handled: when the comment packet that it
    // leaves open holds a picture value's key and head, the pages wholly inside the rest of the
    // value are stepped over and *position moves behind them.
    void afterPage(readCache* cache, const Stream& stream, uint32_t index, const std::vector<uint8_t>& packet,
        const oggPageView& page, uint64_t* position, vorbisPictureChoice* pictures)
    {
        if (!on_ || pictures->gapLength != 0 || stream.headersDone || page.serial != stream.serial) return;
        const size_t block = commentBlockOffset(stream, index);
        if (block == 0 || packet.empty()) return;
        if (!scanning_) {
            scan_ = PictureValueScan(block);
            scanning_ = true;
        }
        const uint64_t missing = scan_.missingBytes(packet);
        if (missing == 0 || packet.size() + missing > kMaxOggCommentPacket) return;
        uint32_t sequence = page.sequence;
        const uint64_t stepped = stepOverValue(cache, page, missing, position, &sequence);
        if (stepped == 0) return;
        resuming_ = true;
        resumeSequence_ = sequence + 1;
        pictures->gapAt = packet.size() - block;
        pictures->gapLength = static_cast<size_t>(stepped);
    }

private:
    bool on_;
    PictureValueScan scan_{0};
    bool scanning_ = false;  // scan_ follows the open comment packet
    bool resuming_ = false;  // behind a value stepped over
    uint32_t resumeSequence_ = 0;
};

// Walks the first stream's pages until its header packets are complete; answers where its audio
// pages begin, or 0 when the first packet names no codec the reader knows. With stepOverCover, the
// pages inside a picture value of the comment packet are not read, and pictures tells whether
// the comments needed them.
uint64_t readHeaders(readCache* cache, Stream* stream, audioRecord* record, bool stepOverCover = false,
    vorbisPictureChoice* choice = nullptr)
{
    std::vector<uint8_t> pageBytes;
    std::vector<uint8_t> packet;
    vorbisPictureChoice localChoice;
    vorbisPictureChoice& pictures = choice != nullptr ? *choice : localChoice;
    pictures.wanted = rcRequest(cache).picture;
    pictures.allTags = rcRequest(cache).allTags;
    CoverStepOver stepOver(stepOverCover);
    uint32_t index = 0;
    uint64_t position = 0;
    try {
        for (uint32_t pages = 0; pages < kMaxOggHeaderPages && !stream->headersDone; ++pages) {
            oggPageView page;
            // Header pages run on into a cover, which a window over them would take in.
            if (!oggReadPage(cache, position, &pageBytes, &page, stepOverCover)) break;
            if (!stepOver.accepts(page, stream->serial)) break;
            position += page.length;
            if (stream->codec == nullptr) {
                // Every stream's first page comes before any other page: the first of them whose
                // packet names a codec the reader knows (not a Skeleton index, say) is the stream.
                if ((page.type & kOggFirstPage) == 0) return 0;
                stream->serial = page.serial;
                packet.clear();
            } else if (page.serial != stream->serial) {
                continue;  // a page of another stream woven in
            }
            // A packet left open by a page that its successor does not continue is lost.
            if ((page.type & kOggContinuedPacket) == 0) packet.clear();
            const uint8_t* body = page.body;
            for (size_t s = 0; s < page.segments && !stream->headersDone; ++s) {
                const uint8_t lace = page.lacing[s];
                // The cap counts the bytes stepped over, as if they were held.
                const size_t cap = kMaxOggCommentPacket - pictures.gapLength;
                if (keepsPacket(*stream, index) && packet.size() < cap)
                    packet.insert(packet.end(), body, body + std::min<size_t>(lace, cap - packet.size()));
                body += lace;
                if (lace == 255) continue;
                if (index == 0) {
                    if (!identify(packet, stream)) {
                        *stream = Stream{};
                        packet.clear();
                        break;
                    }
                } else {
                    readHeaderPacket(index, packet, stream, record, &pictures);
                }
                ++index;
                packet.clear();
                stepOver.packetEnded();
            }
            stepOver.afterPage(cache, *stream, index, packet, page, &position, &pictures);
        }
        // A file cut inside a header packet gives what that packet held before the cut.
        if (!stream->headersDone && index > 0 && !packet.empty())
            readHeaderPacket(index, packet, stream, record, &pictures);
    } catch (const std::bad_alloc&) {
        // What was read stands.
    }
    if (stream->codec != nullptr) flacStoreCueSheet(stream->flacCues, stream->rate, pictures, record);
    return stream->codec == nullptr ? 0 : position;
}

void storeStream(const Stream& stream, uint64_t samples, uint64_t streamBytes, audioRecord* record)
{
    record->sampleRate = stream.rate;
    record->channels = stream.channels;
    record->channelMode = amdChannelModeOfCount(stream.channels);
    record->bitsPerSample = stream.bitsPerSample;
    record->contentType = stream.codec->fileType;
    record->extras.codec = stream.codec->codecCode;
    // Opus's pre-skip; the length, from the last granule less it, is already the stream's own.
    if (stream.codec->codecCode == amdCodecOpus) record->extras.encoderDelay = stream.preSkip;
    record->isVbr = stream.variable ? 1 : 0;
    flacStoreLength(record, samples, stream.rate, streamBytes);
    amdCloseChapters(&record->extras.chapters, record->durationMs);
    if (record->bitRate == 0 && stream.nominalBitRate != 0 && stream.nominalBitRate < 0x80000000u)
        record->bitRate = (stream.nominalBitRate + 500) / 1000;
}

// The first packet of a first page, when the page holds all of it.
bool firstPacketOf(const oggPageView& page, std::vector<uint8_t>* packet)
{
    size_t length = 0;
    for (size_t s = 0; s < page.segments; ++s) {
        length += page.lacing[s];
        if (page.lacing[s] < 255) {
            packet->assign(page.body, page.body + length);
            return true;
        }
    }
    return false;
}

// A link's samples at another rate.
uint64_t samplesAtRate(const Stream& link, uint64_t granule, uint32_t rate)
{
    const uint64_t samples = link.codec->samplesOf(link, granule);
    if (link.rate == rate || link.rate == 0) return samples;
    return static_cast<uint64_t>(static_cast<double>(samples) * rate / link.rate);
}

// A chained file holds streams one after another, each link begun by first pages once the one
// before has ended. The pages from the first link's audio on are walked, and each link's last
// granule counts, at the first link's rate. False when no second link turns up.
bool chainedSamples(readCache* cache, const Stream& first, uint64_t audioStart, uint64_t* samples)
{
    constexpr uint32_t kMostChainPages = 1 << 20;
    std::vector<uint8_t> pageBytes;
    std::vector<uint8_t> packet;
    Stream link = first;
    uint64_t granule = 0;
    bool linkEnded = false;
    uint32_t links = 1;
    uint64_t total = 0;
    uint64_t position = audioStart;
    try {
        for (uint32_t pages = 0; pages < kMostChainPages; ++pages) {
            oggPageView page;
            if (!oggReadPage(cache, position, &pageBytes, &page)) break;
            position += page.length;
            if (page.serial == link.serial) {
                if (page.granule < kOggFirstNegativeGranule) granule = page.granule;
                if ((page.type & kOggLastPage) != 0) linkEnded = true;
                continue;
            }
            // Another stream's first page behind the end of this link: the next link, when its
            // codec is one the reader knows (a Skeleton stream beside it is not).
            Stream next;
            next.serial = page.serial;
            if (!linkEnded || (page.type & kOggFirstPage) == 0 || !firstPacketOf(page, &packet) ||
                !identify(packet, &next))
                continue;
            total += samplesAtRate(link, granule, first.rate);
            link = next;
            granule = 0;
            linkEnded = false;
            ++links;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (links < 2) return false;
    *samples = total + samplesAtRate(link, granule, first.rate);
    return true;
}

bool readOgg(readCache* cache, audioRecord* record)
{
    Stream stream;
    uint64_t audioStart = 0;
    bool read = false;
    if (rcRequest(cache).picture != amdPictureWhole) {
        audioRecord attempt = *record;
        vorbisPictureChoice pictures;
        audioStart = readHeaders(cache, &stream, &attempt, true, &pictures);
        read = pictures.gapLength == 0 || (stream.headersDone && !pictures.gapTouched);
        if (read) {
            *record = std::move(attempt);
        } else {
            stream = Stream{};  // the pages stepped over were needed: read them all
        }
    }
    if (!read) audioStart = readHeaders(cache, &stream, record);
    if (audioStart == 0) return false;
    bool chained = false;
    uint64_t samples = stream.codec->samplesOf(stream, oggLastGranule(cache, stream.serial, &chained));
    if (chained) chainedSamples(cache, stream, audioStart, &samples);
    storeStream(stream, samples, rcFileSize(cache) - audioStart, record);
    return true;
}

}  // namespace

bool oggGetFileInfo(const NMBStringRef& path, audioRecord* record, const amdReadRequest& request) noexcept
{
    if (record == nullptr) return false;
    return amdReadThroughCache(path, request, record, [&](readCache* cache) { return readOgg(cache, record); });
}

/*
 * Checks the reader of AAC, MP4 audio and raw ADTS files, mostly on files assembled in memory atom
 * by atom. Small builders nest into whole files; tables pair such a file with the fields expected
 * of it, and aacGetFileInfo reads it through the cache. The parts follow the reader's work: atom
 * search, play time and rate, text and number items, pictures, sample description, ADTS frames.
 * Files beyond 4 GiB are sparse files on disk, and prepared fixtures are read whole, cut, altered
 * and with failing reads. Replaced allocation functions record the largest request for the tests
 * on false sizes.
 */
#include "metadata/aacTags.h"
#include "metadata/pictureFormats.h"
#include "support/byteBuilders.h"
#include "support/caseNames.h"
#include "support/memoryFiles.h"
#include "support/readerSweeps.h"
#include "support/tempFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Every allocation of this program is seen here, so that a test can show that the size a field
// claims was not allocated on its word.
namespace {
// Starts at a constant, so it can be used by allocations made before main. It is kept per thread,
// and a test sets it to zero right before the call it measures.
thread_local size_t tLargestAllocation = 0;

void* allocate(size_t size) noexcept
{
    // Noted before the request is made, so that a huge one is seen even when malloc refuses it.
    if (size > tLargestAllocation) tLargestAllocation = size;
    // malloc may answer null for a size of zero, but operator new has to return a usable pointer
    // unless it fails.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocateOrThrow(size_t size)
{
    void* block = allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
}  // namespace

// Allocation and release are replaced together: these blocks come from malloc, so the matching
// delete forms have to hand them to free.
void* operator new(size_t size) { return allocateOrThrow(size); }
void* operator new[](size_t size) { return allocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// These are the codes of the two mode bits in an MPEG audio header, which the record uses for
// other formats too. Stereo is 0, so a field that was merely zeroed reads as stereo.
constexpr uint8_t kStereo = 0;
constexpr uint8_t kMono = 3;
constexpr uint32_t kUTF8Value = 1;
constexpr uint32_t kJPEGValue = 13;

// --- Builders

// Item types that begin with the copyright sign, the byte 0xA9.
std::string sign(std::string_view rest) { return "\xA9" + std::string(rest); }

// 32 bytes, so that a 'moov' right behind it has its 'mvhd' at 40.
Bytes ftyp()
{
    // The size adds up from 8 bytes of header, 4 of brand, 4 of version and four compatible brands
    // of 4 bytes each.
    return atom("ftyp",
        ByteWriter()
            .text("M4A ")  // major brand
            .be32(0x200)   // minor version
            .text("M4A isomiso2mp42"));
}

// Version 0: 32-bit times.
Bytes mvhd(uint32_t timeScale, uint32_t duration)
{
    // The play time is the duration divided by the time scale: mvhd(1000, 2000) is two seconds.
    // Both numbers lie behind three 32-bit words, at offsets 12 and 16 of the content.
    return atom("mvhd",
        ByteWriter()
            .be32(0)  // version 0, flags
            .be32(0)  // creation time
            .be32(0)  // modification time
            .be32(timeScale)
            .be32(duration)
            .be32(0x00010000)  // preferred rate 1.0
            .fill(76));        // volume, matrix, preview and poster times, next track
}

// Version 1: 64-bit times.
Bytes mvhdVersion1(uint32_t timeScale, uint64_t duration)
{
    // The wider times move the time scale to offset 20 and the duration to offset 24, so a reader
    // that ignored the version byte would take its numbers from the wrong place.
    return atom("mvhd",
        ByteWriter()
            .u8(1)    // version 1
            .be24(0)  // flags
            .be64(0)  // creation time
            .be64(0)  // modification time
            .be32(timeScale)
            .be64(duration)
            .be32(0x00010000)
            .fill(76));
}

Bytes handlerAtom(std::string_view handler)
{
    return atom("hdlr",
        ByteWriter()
            .be32(0)        // version, flags
            .be32(0)        // component type
            .text(handler)  // handler type
            .fill(12)       // reserved
            .u8(0));        // empty name
}

// An item whose value is in its 'data' atom: value type, locale, value.
Bytes item(std::string_view type, const Bytes& value, uint32_t valueType = kUTF8Value)
{
    // The value starts 24 bytes into the item: 8 for the item's header, 8 for that of 'data', then
    // 4 each for value type and locale. The rows that write sizes by hand count with these 24
    // bytes.
    return atom(type, atom("data", ByteWriter().be32(valueType).be32(0).bytes(value)));
}

Bytes textItem(std::string_view type, std::string_view text) { return item(type, ByteWriter().text(text)); }

Bytes ilst(std::initializer_list<Bytes> items) { return atom("ilst", concat(items)); }

// 'udta' > 'meta' (version, flags, a handler) > the list and whatever follows it in 'meta'.
Bytes udta(std::initializer_list<Bytes> metaChildren)
{
    // The four zero bytes come before the first child of 'meta'. A reader that looked for a child
    // right behind the header of 'meta' would take them for an atom of size zero.
    return atom("udta", atom("meta", concat({ByteWriter().be32(0), handlerAtom("mdir"), concat(metaChildren)})));
}

// The argument counts the sound alone; the atom is 8 bytes larger. The filling is not zero, so
// sound read by mistake does not pass for empty space.
Bytes mdat(size_t soundBytes) { return atom("mdat", ByteWriter().fill(soundBytes, 0x21)); }

// A movie-first file whose 'mvhd' is at 40, grown to fileSize by a trailing 'mdat'.
Bytes movieFirst(const Bytes& movieHeader, size_t fileSize)
{
    Bytes file = concat({ftyp(), atom("moov", {movieHeader, udta({ilst({})})})});
    // The sound is added only when there is room for its header. A fileSize of 0 therefore gives
    // the bare movie without 'mdat', which some of the time rows want.
    if (fileSize >= file.size() + 8) file = concat({file, mdat(fileSize - file.size() - 8)});
    return file;
}

// A movie-first file with 'mdat' atoms of these sizes, headers included, behind the movie.
Bytes movieThenSound(const Bytes& movieHeader, std::initializer_list<uint32_t> mediaSizes)
{
    Bytes file = concat({ftyp(), atom("moov", {movieHeader, udta({ilst({})})})});
    // The sizes include the header, so each must be at least 8, or the subtraction wraps around.
    for (const uint32_t size : mediaSizes) file = concat({file, mdat(size - 8)});
    return file;
}

Bytes taggedFile(std::initializer_list<Bytes> items)
{
    return concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({ilst(items)})})});
}

// The bits of an AudioSpecificConfig, most significant first, padded with zeros.
class BitWriter {
public:
    BitWriter& bits(uint64_t value, int count)  // up to 64 bits: a FLAC STREAMINFO field takes 36
    {
        // The highest bit of the value goes first, and a zero byte is added whenever the last one
        // is full, so unused bits at the end stay zero. For type 2, index 4 and 2 channels the
        // bits 00010 0100 0010 000 give the bytes 12 10.
        for (int bit = count - 1; bit >= 0; --bit) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> bit & 1) != 0) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 0x80 >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    const Bytes& get() const { return bytes_; }

private:
    Bytes bytes_;
    unsigned used_ = 0;
};

constexpr uint32_t kAACLowComplexity = 2;
constexpr uint32_t kIndex44100 = 4;
constexpr uint32_t kIndex22050 = 7;
constexpr uint32_t kExplicitFrequency = 15;

Bytes audioSpecificConfig(uint32_t objectType, uint32_t frequencyIndex, uint32_t channels, uint32_t frequency = 0)
{
    BitWriter config;
    // Types from 32 on do not fit into five bits. They are written as 31 and then the type less 32
    // in six bits: 42 becomes 31 and 10. Type 31 itself is the escape and cannot be written this
    // way.
    if (objectType >= 31)
        config.bits(31, 5).bits(objectType - 32, 6);
    else
        config.bits(objectType, 5);
    config.bits(frequencyIndex, 4);
    // Index 15 announces that the frequency follows as a plain 24-bit number; for the other
    // indices nothing may be inserted here.
    if (frequencyIndex == kExplicitFrequency) config.bits(frequency, 24);
    return config.bits(channels, 4)
        .bits(0, 3)  // frame length, core coder, extension flags
        .get();
}

// HE-AAC signalled by its object type: the core's fields, then the output index and the core type.
Bytes sbrConfig(uint32_t objectType, uint32_t coreIndex, uint32_t channels, uint32_t outputIndex)
{
    // The frequency index and channels of the core come first, the output frequency behind them. A
    // reader that stops after the first index would report half the rate that is heard.
    return BitWriter()
        .bits(objectType, 5)
        .bits(coreIndex, 4)
        .bits(channels, 4)
        .bits(outputIndex, 4)
        .bits(kAACLowComplexity, 5)
        .bits(0, 3)
        .get();
}

// HE-AAC signalled behind an AAC LC configuration: sync word 0x2B7, object type 5, the SBR flag.
Bytes explicitSbrConfig(uint32_t coreIndex, uint32_t channels, uint32_t outputIndex)
{
    // The plain part takes 5 + 4 + 4 + 3 = 16 bits, so a reader that knows nothing of the
    // extension finds a complete two-byte configuration. The sync word begins in the third byte,
    // and the 21 bits of the extension are padded to five bytes in all.
    return BitWriter()
        .bits(kAACLowComplexity, 5)
        .bits(coreIndex, 4)
        .bits(channels, 4)
        .bits(0, 3)  // frame length, core coder, extension flags
        .bits(0x2B7, 11)
        .bits(5, 5)
        .bits(1, 1)
        .bits(outputIndex, 4)
        .get();
}

// The 'alac' box: version and flags, then the configuration whose 9th byte counts the channels
// and whose last word is the rate.
Bytes alacBox(uint32_t rate, uint8_t channels)
{
    // The configuration is 24 bytes. Counted from zero, the channels are at offset 9 and the rate
    // at offset 20, behind the four bytes of version and flags.
    return atom("alac",
        ByteWriter()
            .be32(0)     // version, flags
            .be32(4096)  // frame length
            .u8(0)       // compatible version
            .u8(16)      // bit depth
            .u8(40)
            .u8(10)
            .u8(14)  // rice parameters
            .u8(channels)
            .be16(255)  // maximum run
            .be32(0)    // maximum frame bytes
            .be32(0)    // average bit rate
            .be32(rate));
}

// 'dfLa' with a STREAMINFO block: 20 bits of rate, 3 of channels less one, 5 of bits less one.
Bytes dfLaBox(uint32_t rate, uint32_t channels)
{
    // The block has to come to the 34 bytes it states: 4 of block sizes, 6 of frame sizes, 8 of
    // packed bits and 16 of checksum. The packed bits are 20 + 3 + 5, then a sample count of 36
    // bits written as 4 and 32. The rate field has 20 bits, so 96000 fits here although it does
    // not fit the sample entry.
    return atom("dfLa",
        ByteWriter()
            .be32(0)     // version, flags
            .u8(0x80)    // last block, type 0 (STREAMINFO)
            .be24(34)    // its length
            .be16(4096)  // minimum block size
            .be16(4096)  // maximum block size
            .be24(0)     // minimum frame size
            .be24(0)     // maximum frame size
            .bytes(BitWriter().bits(rate, 20).bits(channels - 1, 3).bits(15, 5).bits(0, 4).bits(0, 32).get())
            .fill(16));  // MD5
}

Bytes dOpsBox(uint8_t channels)
{
    // The rate of 44100 in this box differs on purpose from the 48000 that the test expects, so a
    // reader that took it for the playing rate would be noticed.
    return atom("dOps",
        ByteWriter()
            .u8(0)  // version
            .u8(channels)
            .be16(312)    // pre-skip
            .be32(44100)  // input rate, not the output rate
            .be16(0)      // output gain
            .u8(0));      // channel mapping family
}

// A QuickTime version 2 sound entry: a 64-bit float rate and a 32-bit channel count.
Bytes version2Entry(std::string_view type, double rate, uint32_t channels)
{
    // memcpy is the defined way to get at the bits of the double; be64 then writes them with the
    // highest byte first, as the file wants them.
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &rate, sizeof rateBits);
    // The stated size of 72 counts the 8-byte header and 64 bytes of fields. The 3 at the place of
    // the old channel count is a fixed value, and the real count follows as 32 bits, so a reader
    // that treats this entry like version 0 gets its channels wrong.
    return atom(type,
        ByteWriter()
            .fill(6)  // reserved
            .be16(1)  // data reference
            .be16(2)  // version
            .be16(0)  // revision
            .be32(0)  // vendor
            .be16(3)
            .be16(16)
            .be16(0xFFFE)
            .be16(0)
            .be32(65536)
            .be32(72)  // size of the fields
            .be64(rateBits)
            .be32(channels)
            .be32(0x7F000000)
            .be32(16)   // bits per channel
            .be32(0)    // format flags
            .be32(2)    // bytes per packet
            .be32(1));  // frames per packet
}

// A descriptor whose length takes one byte, or four as some writers write it.
Bytes descriptor(uint8_t tag, const Bytes& body, int lengthBytes = 1)
{
    ByteWriter written;
    written.u8(tag);
    const auto length = static_cast<uint32_t>(body.size());
    // Each byte carries seven bits of the length, and the high bit says that another byte follows.
    // A length of 5 in four bytes is 80 80 80 05. With a single byte the body may not be longer
    // than 127.
    for (int index = lengthBytes - 1; index > 0; --index) written.u8(0x80 | (length >> (7 * index) & 0x7F));
    return written.u8(length & 0x7F).bytes(body);
}

Bytes esds(const Bytes& config, int lengthBytes = 1, uint8_t streamFlags = 0, const Bytes& flagFields = {})
{
    // Thirteen bytes of fixed fields come before the nested descriptor with the tag 5, which holds
    // the AudioSpecificConfig.
    const Bytes decoderConfig = ByteWriter()
                                    .u8(0x40)    // object type: MPEG-4 audio
                                    .u8(0x15)    // stream type: audio
                                    .be24(0)     // buffer size
                                    .be32(6400)  // maximum bit rate
                                    .be32(6400)  // average bit rate
                                    .bytes(descriptor(0x05, config, lengthBytes));
    // The upper bits of streamFlags announce optional fields between the flags and the next
    // descriptor. flagFields has to match them in number and order, or the reader looks for the
    // tag 4 at the wrong place.
    const Bytes stream = ByteWriter()
                             .be16(1)  // ES_ID
                             .u8(streamFlags)
                             .bytes(flagFields)
                             .bytes(descriptor(0x04, decoderConfig, lengthBytes))
                             .bytes(descriptor(0x06, Bytes{0x02}, lengthBytes));  // SLConfig
    return atom("esds", ByteWriter().be32(0).bytes(descriptor(0x03, stream, lengthBytes)));
}

struct EntryFields {
    uint16_t channels = 2;
    // The upper 16 bits are whole hertz, so the field reaches 65535 Hz. Rows with a higher rate
    // set it to 0 and give the rate in a box of the codec.
    uint32_t sampleRate = 44100u << 16;  // 16.16
    uint16_t version = 0;
};

Bytes sampleEntry(std::string_view type, EntryFields fields, const Bytes& children = {})
{
    ByteWriter body;
    body.fill(6)  // reserved
        .be16(1)  // data reference
        .be16(fields.version)
        .be16(0)  // revision
        .be32(0)  // vendor
        .be16(fields.channels)
        .be16(16)  // sample size
        .be16(0)   // compression
        .be16(0)   // packet size
        .be32(fields.sampleRate);
    // A version 1 entry has four more 32-bit fields before its child atoms. They are written only
    // for that version; the rows with versions 2 and 3 keep the short layout on purpose.
    if (fields.version == 1) body.fill(16);  // samples per packet, bytes per packet, frame, sample
    return atom(type, body.bytes(children));
}

Bytes track(std::string_view handler, const Bytes& entry)
{
    // The list of descriptions states one entry. It has to lie under 'mdia', 'minf' and 'stbl' in
    // turn, beside the handler that tells whether the track is sound.
    const Bytes stsd = atom("stsd", ByteWriter().be32(0).be32(1).bytes(entry));
    return atom("trak",
        {atom("tkhd", ByteWriter().fill(84)),
            atom("mdia",
                {atom("mdhd", ByteWriter().fill(24)), handlerAtom(handler),
                    atom("minf", {atom("smhd", ByteWriter().fill(8)), atom("stbl", {stsd})})})});
}

Bytes fileWithTracks(std::initializer_list<Bytes> tracks)
{
    // Every file built here has a movie header and an empty item list, so a row can differ from
    // another only in its tracks.
    return concat({ftyp(), atom("moov", {mvhd(1000, 2000), concat(tracks), udta({ilst({})})})});
}

// --- Reading

MemoryRead readM4A(const Bytes& file) { return readFromMemory("song.m4a", file, aacGetFileInfo); }

std::optional<std::string> textOf(const NMBStringRef& string)
{
    // Null becomes nullopt and an empty text stays a text, so a row can tell a tag that is missing
    // from one that is there but empty.
    if (string.isNull()) return std::nullopt;
    return NMBStringCopyUTF8Text(string);
}

// A cache over bytes held in memory, for the calls that take one.
class CachedBytes {
public:
    explicit CachedBytes(const Bytes& bytes, uint32_t capacity = kReaderCacheCapacity)
    {
        fork_ = feOpenExistingDataFile(files_.add("atoms", bytes), 0);
        // EXPECT is used because ASSERT returns from the function, which GoogleTest does not allow
        // in a constructor.
        EXPECT_NE(fork_, 0);
        EXPECT_EQ(rcOpenCache(&cache_, fork_, capacity), noErr);
    }
    ~CachedBytes() { rcCloseCacheAndFile(&cache_); }
    // A copy would close the same cache and file a second time in its destructor.
    CachedBytes(const CachedBytes&) = delete;
    CachedBytes& operator=(const CachedBytes&) = delete;

    readCache* cache() { return &cache_; }
    MemoryFiles& files() { return files_; }

private:
    MemoryFiles files_;
    FSIORefNum fork_ = 0;
    readCache cache_;
};

// --- Atom headers and the atom search

TEST(AtomHeader, SwapTurnsFileOrderIntoNumbers)
{
    const Bytes stored = ByteWriter().be32(0x00012345).text("moov");
    QTAtomHeader header;
    // The bytes are copied as they lie in the file. The size 0x00012345 differs when read
    // backwards, so a swap left out or done twice shows.
    std::memcpy(&header, stored.data(), sizeof header);
    aacSwapAtom(&header);
    EXPECT_EQ(header.size, 0x00012345u);
    EXPECT_EQ(header.type, fourCharCode("moov"));
}

constexpr uint64_t kToTheFileSize = UINT64_MAX;

struct SearchCase {
    std::string name;
    Bytes chain;
    uint64_t start = 0;
    uint64_t limit = kToTheFileSize;
    // Three outcomes are told apart: noErr when the atom is found, -1 when the chain ends without
    // it, and another code when a read fails.
    OSErr result = noErr;
    uint64_t position = 0;   // when found, or where a read failed
    uint32_t sizeField = 0;  // when found
};

std::vector<SearchCase> searchCases()
{
    const Bytes free16 = atom("free", ByteWriter().fill(8));
    const Bytes moov = atom("moov", Bytes{});
    // 'free' takes 16 bytes, so the 'moov' behind it is at 16. A size of 0 means the atom runs to
    // the end and nothing follows; a size of 1 means the real size is in the next 8 bytes,
    // counting a header of 16, so 24 leaves 8 bytes of content. Sizes that cannot be right, such
    // as 4, or 1000 in a short file, end the chain as not found. A header cut off by the end of
    // the file is a failed read instead.
    return {
        {"FindsAnAtomBehindAnother", concat({free16, moov}), 0, kToTheFileSize, noErr, 16, 8},
        {"FindsTheAtomAtTheStart", concat({free16, moov}), 16, kToTheFileSize, noErr, 16, 8},
        {"EndsAtTheEndOfTheChain", concat({free16, free16}), 0, kToTheFileSize, -1},
        {"SizeZeroEndsTheChain", concat({ByteWriter().be32(0).text("free").fill(8), moov}), 0, kToTheFileSize, -1},
        {"SizeZeroOfTheSoughtTypeIsFound", concat({ByteWriter().be32(0).text("moov"), free16}), 0, kToTheFileSize,
            noErr, 0, 0},
        {"SizeOneStepsOverThe64BitSize", concat({ByteWriter().be32(1).text("mdat").be64(24).fill(8), moov}), 0,
            kToTheFileSize, noErr, 24, 8},
        {"A64BitSizeBelowItsHeaderEndsTheChain", concat({ByteWriter().be32(1).text("mdat").be64(8), moov}), 0,
            kToTheFileSize, -1},
        {"ASizePastTheFileEndsTheChain", concat({ByteWriter().be32(1000).text("free").fill(8), moov}), 0,
            kToTheFileSize, -1},
        {"ASizeBelowTheHeaderEndsTheChain", concat({ByteWriter().be32(4).text("free").fill(4), moov}), 0,
            kToTheFileSize, -1},
        {"AnAtomAtTheLimitIsOutside", concat({free16, moov}), 0, 16, -1},
        {"AStartAtTheLimitFindsNothing", concat({free16, moov}), 16, 16, -1},
        {"AHeaderCutByTheEndOfTheFileIsAFailedRead", concat({free16, ByteWriter().be32(8)}), 0, kToTheFileSize, eofErr,
            16},
        {"A64BitSizeCutByTheEndOfTheFileIsAFailedRead", ByteWriter().be32(1).text("mdat").be32(0), 0, kToTheFileSize,
            eofErr, 0},
    };
}

class AtomSearch : public ::testing::TestWithParam<SearchCase> { };

TEST_P(AtomSearch, FollowsTheChain)
{
    const SearchCase& c = GetParam();
    CachedBytes bytes(c.chain);
    // Goes in as the place to start and comes back as the place of the atom found, or of the
    // header that could not be read.
    uint64_t position = c.start;
    QTAtomHeader header;
    EXPECT_EQ(findQTAtom(fourCharCode("moov"), &position, c.limit, bytes.cache(), &header), c.result);
    if (c.result == noErr) {
        EXPECT_EQ(header.type, fourCharCode("moov"));
        EXPECT_EQ(header.size, c.sizeField);
    }
    // After a plain "not found" the position is left unchecked.
    if (c.result != -1) {
        EXPECT_EQ(position, c.position);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomSearch, ::testing::ValuesIn(searchCases()), caseName<SearchCase>);

TEST(AtomSearchFailure, AnswersThePlatformsCode)
{
    // A window of 16 bytes, so that the second header needs a read of its own.
    CachedBytes bytes(concat({atom("free", ByteWriter().fill(24)), atom("moov", Bytes{})}), 16);
    bytes.files().resetCounts();
    bytes.files().failRead(1, EIO);
    uint64_t position = 0;
    QTAtomHeader header;
    EXPECT_EQ(
        findQTAtom(fourCharCode("moov"), &position, kToTheFileSize, bytes.cache(), &header), feResultFromErrno(EIO));
    // The first header was read and stepped over: 'free' is 8 + 24 = 32 bytes, and the position
    // names the header whose read failed.
    EXPECT_EQ(position, 32u);
}

// --- Movie header: play time and bit-rate estimate

struct TimeCase {
    std::string name;
    Bytes file;
    uint32_t seconds;
    uint32_t kbps;
};

std::vector<TimeCase> timeCases()
{
    // One second whose sound data holds 128 times k bytes.
    const auto oneSecondAtK = [](uint32_t k) { return movieThenSound(mvhd(1000, 1000), {128 * k}); };
    // At 180002 bytes the cover is far larger than the 32000 bytes of sound behind it, so counting
    // it would raise the rate many times over.
    const Bytes cover = item("covr", ByteWriter().bytes({0xFF, 0xD8}).fill(180000, 0x5A), kJPEGValue);
    // A kbit is 1024 bits here, so 128 bytes a second make 1, and the result rises to the next
    // multiple of 8: 129 × 128 = 16512 bytes in one second are 129, reported as 136. A scale or
    // duration of zero gives no time, and less than a second gives 0 seconds and no rate. The time
    // has to fit more than 16 bits, as 100000 seconds show, and the ull suffix keeps 48000 ×
    // 100000, which exceeds 32 bits, from overflowing.
    return {
        {"FiveMinutesOf128", movieFirst(mvhd(44100, 13230000), 4804136), 300, 128},
        {"KOf128Stays", oneSecondAtK(128), 1, 128},
        {"KOf129RisesTo136", oneSecondAtK(129), 1, 136},
        {"KOf1RisesTo8", oneSecondAtK(1), 1, 8},
        // A cover in the movie is no sound: 16000 bytes a second are 128 kbit/s, whatever precedes them.
        {"ACoverBeforeTheSoundIsNotCounted",
            concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({ilst({cover})})}), mdat(32000 - 8)}), 2, 128},
        {"MediaDataAtomsCountTogether", movieThenSound(mvhd(1000, 2000), {8000, 8000, 16000}), 2, 128},
        {"AMediaDataOfSizeZeroRunsToTheEnd",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                ByteWriter().be32(0).text("mdat").fill(16384 - 8)}),
            1, 128},
        {"AMediaDataWithA64BitSize",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                ByteWriter().be32(1).text("mdat").be64(16384).fill(16384 - 16)}),
            1, 128},
        // Without sound data the bytes behind the movie header, less 4096 for other atoms, count.
        {"WithoutMediaDataTheBytesBehindTheHeaderCount",
            concat({ftyp(), atom("moov", {mvhd(1000, 1000), udta({ilst({})})}),
                atom("free", ByteWriter().fill(4096 + 16384 - 8 - 156))}),
            1, 128},
        {"ZeroTimeScale", movieFirst(mvhd(0, 1000), 40 + 4096 + 16384), 0, 0},
        {"ZeroDuration", movieFirst(mvhd(1000, 0), 40 + 4096 + 16384), 0, 0},
        {"UnderASecondHasNoRate", movieFirst(mvhd(1000, 999), 40 + 4096 + 16384), 0, 0},
        {"FewerThan4096BytesBehindTheHeaderGiveNoRate", movieFirst(mvhd(1000, 1000), 0), 1, 0},
        {"MoreThan65535Seconds", movieFirst(mvhd(1, 100000), 0), 100000, 0},
        {"Version1TimesAt64Bits", movieThenSound(mvhdVersion1(1000, 2000), {2 * 16384}), 2, 128},
        {"Version1DurationBeyond32Bits", movieFirst(mvhdVersion1(48000, 48000ull * 100000), 0), 100000, 0},
        {"SoundBeforeTheMovie", concat({ftyp(), mdat(16000), atom("moov", {mvhd(1000, 1000), udta({ilst({})})})}), 1,
            128},
    };
}

class PlayTime : public ::testing::TestWithParam<TimeCase> { };

TEST_P(PlayTime, AndBitRate)
{
    const TimeCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    EXPECT_TRUE(file.read);
    // The length is in whole seconds, so 999 units at a scale of 1000 count as 0.
    EXPECT_EQ(file.record.mp3SongLen, c.seconds);
    EXPECT_EQ(file.record.mp3BitRate, c.kbps);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayTime, ::testing::ValuesIn(timeCases()), caseName<TimeCase>);

// --- The atom chain

struct ChainCase {
    std::string name;
    Bytes file;
    bool read;
    // Two seconds is what the shared movie header gives; rows that cannot be read set this to 0.
    uint32_t seconds = 2;
};

std::vector<ChainCase> chainCases()
{
    // Kept without its header, so that the same content can also be wrapped in a 'moov' with a
    // 64-bit size or a size of zero.
    const Bytes movieBody = concat({mvhd(1000, 2000), udta({ilst({})})});
    const Bytes movie = atom("moov", movieBody);
    // Two kinds of gaps are kept apart. Without 'ftyp' at the front, 'moov' or a complete 'mvhd'
    // the file is not read at all; without user data, 'meta' or an item list it is read, only
    // without tags. The short header ends behind the time scale and so has no duration. User data
    // beside the movie does not count as the movie's.
    return {
        {"TheUsualOrder", concat({ftyp(), movie}), true},
        {"AnEmptyFile", Bytes{}, false, 0},
        {"AnotherFirstAtom", concat({atom("free", Bytes{}), ftyp(), movie}), false, 0},
        {"NoMovie", concat({ftyp(), mdat(100)}), false, 0},
        {"NoMovieHeader", concat({ftyp(), atom("moov", {udta({ilst({})})})}), false, 0},
        {"AShortMovieHeader",
            concat({ftyp(),
                atom("moov", {atom("mvhd", ByteWriter().be32(0).be32(0).be32(0).be32(1000)), udta({ilst({})})})}),
            false, 0},
        // Nobody tagged these: they are read without tags.
        {"NoUserData", concat({ftyp(), atom("moov", {mvhd(1000, 3000)})}), true, 3},
        {"NoItemList", concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({})})}), true},
        {"NoMetaInTheUserData", concat({ftyp(), atom("moov", {mvhd(1000, 2000), atom("udta", Bytes{})})}), true},
        {"MovieBehindALargeMediaData", concat({ftyp(), mdat(100000), movie}), true},
        {"MovieBehindA64BitMediaData",
            concat({ftyp(), ByteWriter().be32(1).text("mdat").be64(16 + 70000).fill(70000), movie}), true},
        {"AMovieWithA64BitSize",
            concat({ftyp(), ByteWriter().be32(1).text("moov").be64(16 + movieBody.size()).bytes(movieBody)}), true},
        // Followed by its size of 4, it would land on a 'skip' atom that leads to the movie.
        {"AnAtomTooSmallForItsHeaderEndsTheSearch",
            concat({ftyp(),
                ByteWriter()
                    .be32(4)   // size
                    .be32(16)  // type, or the size of an atom 4 bytes in
                    .text("skip")
                    .fill(8),
                movie}),
            false, 0},
        {"AMovieOfSizeZeroRunsToTheEnd", concat({ftyp(), ByteWriter().be32(0).text("moov").bytes(movieBody)}), true},
        {"UserDataOutsideTheMovieIsNotItsOwn",
            concat({ftyp(), atom("moov", {mvhd(1000, 2000)}), udta({ilst({textItem(sign("nam"), "Not its own")})})}),
            true},
    };
}

class AtomChain : public ::testing::TestWithParam<ChainCase> { };

TEST_P(AtomChain, IsFollowed)
{
    const ChainCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    EXPECT_EQ(file.read, c.read);
    // Checked for files that cannot be read as well: those must leave the length at 0.
    EXPECT_EQ(file.record.mp3SongLen, c.seconds);
    EXPECT_TRUE(file.record.mp3SongTitleString.isNull());
    // No row has a tag of its own inside the movie, so the version has to stay at none, even where
    // a list exists but is empty.
    EXPECT_EQ(file.record.mp3TagVersion, amdTagNone);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomChain, ::testing::ValuesIn(chainCases()), caseName<ChainCase>);

// --- Text items

struct TextCase {
    std::string name;
    Bytes items;
    // A pointer to a member lets one test body check whichever field the row names.
    NMBStringRef audioTags::*field;
    std::optional<std::string> expected;
};

std::vector<TextCase> textCases()
{
    // This 'data' atom is 12 bytes long: a header and a value type, but neither locale nor value.
    // It has to leave the comment null, not empty.
    const Bytes dataWithoutRoom = atom(sign("cmt"), ByteWriter().be32(12).text("data").be32(kUTF8Value));
    // Repeated items join with one blank, in the order of the file, and an empty second value
    // still adds that blank. Comments that begin with a player's own key are dropped, whatever
    // their case, but the same word further in is kept. A genre number beats a genre text on
    // either side of it; 200 has no name, and the text still does not take its place. Numbers
    // count from one, so 10 is Metal.
    return {
        {"Title", textItem(sign("nam"), "Caf\u00E9 Noir"), &audioTags::mp3SongTitleString, "Caf\u00E9 Noir"},
        {"Artist", textItem(sign("ART"), "Zo\u00EB"), &audioTags::mp3ArtistString, "Zo\u00EB"},
        {"Album", textItem(sign("alb"), "\u0141\u00F3d\u017A"), &audioTags::mp3AlbumString, "\u0141\u00F3d\u017A"},
        {"Composer", textItem(sign("wrt"), "J\u00FCrgen"), &audioTags::mp3ComposerString, "J\u00FCrgen"},
        {"Comment", textItem(sign("cmt"), "Nice"), &audioTags::mp3CommentString, "Nice"},
        {"Lyrics", textItem(sign("lyr"), "La la\nla"), &audioTags::mp3LyricsString, "La la\nla"},
        {"DescriptionGoesToTheLyrics", textItem("desc", "About"), &audioTags::mp3LyricsString, "About"},
        {"EncodingTool", textItem(sign("too"), "Encoder"), &audioTags::mp3EncoderAppString, "Encoder"},
        {"TwoCommentsJoin", concat({textItem(sign("cmt"), "first"), textItem(sign("cmt"), "second")}),
            &audioTags::mp3CommentString, "first second"},
        {"LyricsAndDescriptionJoinInFileOrder", concat({textItem("desc", "one"), textItem(sign("lyr"), "two")}),
            &audioTags::mp3LyricsString, "one two"},
        {"PlayerDataIsDropped", textItem(sign("cmt"), "iTunNORM 00000A2B 00000A2B"), &audioTags::mp3CommentString,
            std::nullopt},
        {"PlayerDataInAnyCase", textItem(sign("cmt"), "itunnorm 00000A2B"), &audioTags::mp3CommentString, std::nullopt},
        {"DiscDatabaseData", textItem(sign("cmt"), "ITUNES_CDDB_1"), &audioTags::mp3CommentString, std::nullopt},
        {"GaplessData", concat({textItem(sign("cmt"), "iTunSMPB 0"), textItem(sign("cmt"), "ItunPgap 1")}),
            &audioTags::mp3CommentString, std::nullopt},
        {"PlayerDataThenAComment", concat({textItem(sign("cmt"), "iTunNORM 0"), textItem(sign("cmt"), "Real")}),
            &audioTags::mp3CommentString, "Real"},
        {"PlayerDataOnlyCountsAtTheStart", textItem(sign("cmt"), "see iTunNORM"), &audioTags::mp3CommentString,
            "see iTunNORM"},
        {"AnEmptyValueIsAnEmptyText", textItem(sign("nam"), ""), &audioTags::mp3SongTitleString, ""},
        {"AnEmptyValueJoinsAsATrailingBlank", concat({textItem(sign("nam"), "first"), textItem(sign("nam"), "")}),
            &audioTags::mp3SongTitleString, "first "},
        {"ADataAtomWithNoRoomForAValue", dataWithoutRoom, &audioTags::mp3CommentString, std::nullopt},
        {"GenreText", textItem(sign("gen"), "Rock"), &audioTags::mp3Genre2String, "Rock"},
        {"GenreNumberWinsOverTextBeforeIt",
            concat({textItem(sign("gen"), "Rock"), item("gnre", ByteWriter().be16(10), 0)}),
            &audioTags::mp3Genre2String, "Metal"},
        {"GenreNumberWinsOverTextBehindIt",
            concat({item("gnre", ByteWriter().be16(10), 0), textItem(sign("gen"), "Rock")}),
            &audioTags::mp3Genre2String, "Metal"},
        {"AnUnknownGenreNumberStillWinsOverText",
            concat({item("gnre", ByteWriter().be16(200), 0), textItem(sign("gen"), "Rock")}),
            &audioTags::mp3Genre2String, std::nullopt},
    };
}

class TextItem : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextItem, GoesToItsField)
{
    const TextCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.items}));
    EXPECT_TRUE(file.read);
    // The field is read through the row's member pointer, and a null string compares as nullopt.
    EXPECT_EQ(textOf(file.record.*c.field), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextItem, ::testing::ValuesIn(textCases()), caseName<TextCase>);

// --- Number items

struct NumberCase {
    std::string name;
    Bytes items;
    uint16_t year = 0;
    int16_t genre = 0;
    std::optional<std::string> genreName = std::nullopt;
    uint16_t track = 0;
    uint16_t amount = 0;
};

std::vector<NumberCase> numberCases()
{
    // The track number is the second 16-bit word and the count the third. The shorter row below
    // ends behind the number, so its count stays 0.
    const Bytes trackOf12 = item("trkn", ByteWriter().be16(0).be16(5).be16(12).be16(0), 0);
    // The values behind the items are year, genre code, genre name, track and count. The year is
    // the first four characters taken as digits without a check: "abcd" is 49 × 1000 + 50 × 100 +
    // 51 × 10 + 52 = 54562. A date of two characters is skipped, and the track behind it is still
    // read. Genre 200 keeps its number but has no name.
    return {
        {"TrackAndCount", trackOf12, 0, 0, std::nullopt, 5, 12},
        {"TrackWithoutACount", item("trkn", ByteWriter().be16(0).be16(7), 0), 0, 0, std::nullopt, 7, 0},
        {"YearOfADate", textItem(sign("day"), "2009-05-12T07:00:00Z"), 2009},
        {"YearOfLettersIsMadeOfTheirCodes", textItem(sign("day"), "abcd"),
            uint16_t{(97 - 48) * 1000 + (98 - 48) * 100 + (99 - 48) * 10 + (100 - 48)}},
        {"AYearTooShortForItsItemIsSkipped", concat({textItem(sign("day"), "21"), trackOf12}), 0, 0, std::nullopt, 5,
            12},
        {"GenreCodeAndName", item("gnre", ByteWriter().be16(18), 0), 0, 18, "Rock"},
        {"GenreZeroHasNoName", item("gnre", ByteWriter().be16(0), 0), 0, 0, std::nullopt},
        {"Genre200HasNoName", item("gnre", ByteWriter().be16(200), 0), 0, 200, std::nullopt},
        {"OtherItemsAreSteppedOver",
            concat({item("disk", ByteWriter().be16(0).be16(1).be16(2), 0), item("----", ByteWriter().text("x")),
                textItem(sign("day"), "2021")}),
            2021},
    };
}

class NumberItem : public ::testing::TestWithParam<NumberCase> { };

TEST_P(NumberItem, GoesToItsFields)
{
    const NumberCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.items}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.mp3Year, c.year);
    EXPECT_EQ(file.record.mp3Genre, c.genre);
    EXPECT_EQ(textOf(file.record.mp3Genre2String), c.genreName);
    EXPECT_EQ(file.record.mp3TheTrack, c.track);
    EXPECT_EQ(file.record.mp3TrackAmount, c.amount);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberItem, ::testing::ValuesIn(numberCases()), caseName<NumberCase>);

// --- Where the item walk ends

struct WalkCase {
    std::string name;
    Bytes udta;
    std::optional<std::string> title;
    std::optional<std::string> artist;
};

std::vector<WalkCase> walkCases()
{
    const Bytes title = textItem(sign("nam"), "A");
    const Bytes artist = textItem(sign("ART"), "B");
    // An item's own size moves the walk on, so a size of 0, one of 4, or one beyond the list ends
    // it, and what was read before is kept. A false size one level down is milder: the item of 26
    // bytes whose 'data' claims 100 loses its value, but the walk steps over its 26 bytes and
    // finds the artist.
    return {
        {"ReadsEveryItem", udta({ilst({title, artist})}), "A", "B"},
        {"EndsAtTheEndOfTheList", udta({ilst({title}), artist}), "A", std::nullopt},
        {"AnItemOfSizeZeroEndsIt",
            udta({ilst({title, ByteWriter().be32(0).text(sign("ART")).bytes(atom("data", Bytes(8))), artist})}), "A",
            std::nullopt},
        {"AnItemTooSmallForItsHeaderEndsIt", udta({ilst({title, ByteWriter().be32(4).text(sign("cmt")), artist})}), "A",
            std::nullopt},
        {"AnItemClaimingMoreThanTheListEndsIt",
            udta({ilst({title, ByteWriter().be32(1000).text(sign("ART")).bytes(atom("data", Bytes(9, 'B')))})}), "A",
            std::nullopt},
        {"AValueClaimingMoreThanItsItemIsNotRead",
            udta({ilst(
                {ByteWriter().be32(26).text(sign("nam")).be32(100).text("data").be32(1).be32(0).text("AB"), artist})}),
            std::nullopt, "B"},
        {"TheListMayFollowOtherAtomsInMeta", udta({atom("free", Bytes(20)), ilst({title})}), "A", std::nullopt},
    };
}

class ItemWalk : public ::testing::TestWithParam<WalkCase> { };

TEST_P(ItemWalk, StaysInTheList)
{
    const WalkCase& c = GetParam();
    // Sound behind the movie, so that a value read past its item would still find bytes.
    const MemoryRead file = readM4A(concat({ftyp(), atom("moov", {mvhd(1000, 2000), c.udta}), mdat(200)}));
    EXPECT_TRUE(file.read);
    // Title and artist together show where the walk ended: the title is mostly read first, and the
    // artist only when the walk got past the item in question.
    EXPECT_EQ(textOf(file.record.mp3SongTitleString), c.title);
    EXPECT_EQ(textOf(file.record.mp3ArtistString), c.artist);
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemWalk, ::testing::ValuesIn(walkCases()), caseName<WalkCase>);

// --- Pictures

Bytes fakeJPEG(size_t size, uint8_t fill)
{
    // The size counts the four marker bytes, so it must be at least 4. The rest is filler and no
    // real image data; the reader goes by the first bytes.
    return ByteWriter()
        .bytes({0xFF, 0xD8, 0xFF, 0xE0})  // start of image, APP0
        .fill(size - 4, fill);
}

TEST(CoverItem, TheLastPictureIsKept)
{
    // Different sizes and fillings make it certain which of the two pictures was kept.
    const Bytes first = fakeJPEG(200, 0x11);
    const Bytes second = fakeJPEG(300, 0x22);
    const MemoryRead file = readM4A(taggedFile({item("covr", first, kJPEGValue), item("covr", second, kJPEGValue)}));
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.mp3CoverArtType, fourCharCode("JPEG"));
    ASSERT_TRUE(file.record.mp3CoverArt.has_value());
    EXPECT_EQ(*file.record.mp3CoverArt, second);
}

TEST(CoverItem, AHeadAskedForKeepsTheSizeAndTheFirstBytesOnly)
{
    // A long segment before the frame header, so that a head of a small fixed length would end
    // before the dimensions of the picture. The reader has to follow the segments to know how much
    // to keep.
    constexpr size_t kAppLength = 30000;
    const Bytes picture = jpegPicture(400000, kAppLength, 600, 600);
    // The title stands behind the cover, so it is found only when the walk steps over the picture
    // correctly, however little of it is read.
    const Bytes file =
        concat({taggedFile({item("covr", picture, kJPEGValue), textItem("\xA9nam", "Behind")}), mdat(1000)});
    for (const uint8_t wanted : {amdPictureWhole, amdPictureHead, amdPictureNone}) {
        MemoryFiles files;
        const NMBStringRef path = files.add("song.m4a", file);
        // From here on, only the bytes read by the call under test are counted.
        files.resetCounts();
        audioTags record;
        ASSERT_TRUE(aacGetFileInfo(path, &record, amdReadRequest{.picture = wanted})) << int{wanted};
        EXPECT_EQ(textOf(record.mp3SongTitleString), "Behind");
        if (wanted == amdPictureNone) {
            EXPECT_FALSE(record.mp3CoverArt.has_value());
            // The picture alone has 400000 bytes, so a total below 100000 shows that it was
            // skipped and not read and thrown away.
            EXPECT_LT(files.bytesRead(), 100000u);
            continue;
        }
        // The full size is reported for a head too, so a caller can tell that the bytes kept are
        // only a part.
        EXPECT_EQ(record.mp3CoverArtSize, picture.size());
        ASSERT_TRUE(record.mp3CoverArt.has_value());
        const Bytes& kept = *record.mp3CoverArt;
        if (wanted == amdPictureWhole) {
            EXPECT_EQ(kept, picture);
            continue;
        }
        // The head must reach 10 bytes from the start of the frame header, and still stay close to
        // the long segment before it, not take in the whole picture.
        EXPECT_GE(kept.size(), jpegPictureFrameHeaderAt(kAppLength) + 10);
        EXPECT_LT(kept.size(), kAppLength + 2 * kPictureHeadBytes);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), picture.begin()));
        EXPECT_LT(files.bytesRead(), 100000u);
    }
}

struct CoverCase {
    std::string name;
    Bytes item;
    uint32_t type;
    Bytes picture;  // empty when none is stored
};

// Without this GoogleTest would print a row as a dump of its raw bytes.
void PrintTo(const CoverCase& row, std::ostream* os) { *os << row.name; }

std::vector<CoverCase> coverCases()
{
    // A 'data' size of 0xFFD8 makes the item's bytes 00 00 FF D8 at offset 8, and one of 0xFFFE
    // bytes 00 00 FF FE: both look like the start of a picture that lies further on.
    const Bytes jpegOfSizeFFD8 = fakeJPEG(0xFFD8 - 16, 0x33);
    // The picture is 0xFFFE - 16 bytes long: 8 of signature and 0xFFFE - 24 of filling. With 16
    // bytes of header, value type and locale its 'data' atom gets exactly the size 0xFFFE.
    const Bytes png = ByteWriter().bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}).fill(0xFFFE - 24, 0x44);
    const Bytes bmp = ByteWriter().text("BM").fill(300, 0x55);
    const Bytes jpeg = fakeJPEG(200, 0x66);
    // The first bytes of the value decide the format, so a JPEG marked with the value type 14 of
    // PNG is still a JPEG. A value with no signature the reader knows, such as a GIF, is not
    // stored. The row with a false size has an item of 224 bytes whose 'data' claims 416, and
    // gives no picture either.
    return {
        {"DataSizeThatLooksLikeAJpegStart", item("covr", jpegOfSizeFFD8, kJPEGValue), fourCharCode("JPEG"),
            jpegOfSizeFFD8},
        {"DataSizeThatLooksLikeAUtf16Mark", item("covr", png, 14), fourCharCode("PNGf"), png},
        {"BmpByItsSignature", item("covr", bmp, 27), fourCharCode("BMPf"), bmp},
        {"TheBytesTellTheFormatNotTheValueType", item("covr", jpeg, 14), fourCharCode("JPEG"), jpeg},
        {"OnlyTheFirstDataCounts",
            atom("covr",
                concat({atom("data", ByteWriter().be32(13).be32(0).bytes(jpeg)),
                    atom("data", ByteWriter().be32(14).be32(0).bytes(png))})),
            fourCharCode("JPEG"), jpeg},
        {"NoKnownSignatureIsNoPicture", item("covr", ByteWriter().text("GIF89a").fill(300), 12), 0, {}},
        {"ADataSizePastTheItemIsNoPicture",
            ByteWriter().be32(24 + 200).text("covr").be32(16 + 400).text("data").be32(13).be32(0).bytes(jpeg), 0, {}},
        {"AnotherChildThanDataIsNoPicture", atom("covr", atom("name", ByteWriter().be32(13).be32(0).bytes(jpeg))), 0,
            {}},
    };
}

class CoverValue : public ::testing::TestWithParam<CoverCase> { };

TEST_P(CoverValue, IsThePicture)
{
    const CoverCase& c = GetParam();
    const MemoryRead file = readM4A(taggedFile({c.item}));
    // A picture that cannot be used does not make the file unreadable; the read succeeds in each
    // row.
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.mp3CoverArtType, c.type);
    if (c.picture.empty()) {
        EXPECT_FALSE(file.record.mp3CoverArt.has_value());
    } else {
        ASSERT_TRUE(file.record.mp3CoverArt.has_value());
        EXPECT_EQ(*file.record.mp3CoverArt, c.picture);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverValue, ::testing::ValuesIn(coverCases()), caseName<CoverCase>);

// --- Sizes that claim more than the file holds

TEST(ClaimedSizes, AreNotAllocated)
{
    // Close to 4 GiB, so a reader that allocated what a size field claims would be noticed at
    // once.
    const Bytes huge = ByteWriter().be32(0xFFFFFFF0);
    // The false size is placed once in the 'data' atom inside a sound item of 32 bytes, and twice
    // in the item itself, as text and as picture.
    const std::vector<std::pair<std::string, Bytes>> items = {
        {"text value", ByteWriter().be32(32).text(sign("nam")).bytes(huge).text("data").fill(16)},
        {"text item", ByteWriter().bytes(huge).text(sign("nam")).be32(24).text("data").fill(16)},
        {"picture item", ByteWriter().bytes(huge).text("covr").be32(24).text("data").fill(16)},
    };
    for (const auto& [name, claim] : items) {
        SCOPED_TRACE(name);
        const Bytes file = concat({taggedFile({claim, textItem(sign("ART"), "B")}), mdat(20000)});
        MemoryFiles files;
        const NMBStringRef path = files.add("claims.m4a", file);
        audioTags record;
        // Reset after the file has been built, so the buffers of the test itself do not count.
        tLargestAllocation = 0;
        EXPECT_TRUE(aacGetFileInfo(path, &record));
        // The file is the natural bound: no value in it can be longer than the file.
        EXPECT_LE(tLargestAllocation, file.size());
        EXPECT_TRUE(record.mp3SongTitleString.isNull());
        EXPECT_FALSE(record.mp3CoverArt.has_value());
    }
}

TEST(TextValue, PastTheFileIsAFailedReadThatStoresNothing)
{
    // The value claims 1 MiB but only five bytes follow. The item's size claims even more, so the
    // item does not give the false value away.
    CachedBytes bytes(ByteWriter()
                          .be32(0xFFFFFFF0)  // item size
                          .text(sign("nam"))
                          .be32(16 + (1 << 20))  // 'data' size: a value of 1 MiB
                          .text("data")
                          .be32(kUTF8Value)
                          .be32(0)  // locale
                          .text("short"));
    NMBStringRef field = NMBStringFromLiteral("old");
    // The cache is already open, so its window is not part of what is measured.
    tLargestAllocation = 0;
    EXPECT_NE(aacReadQuickTimeToNMBStringRef(bytes.cache(), 0, &field), noErr);
    EXPECT_LT(tLargestAllocation, size_t{1000});
    // A failed read must leave the earlier text alone, neither cleared nor joined with a part of
    // the new one.
    EXPECT_EQ(textOf(field), "old");
}

TEST(TextValue, JoinsWhatTheFieldHolds)
{
    CachedBytes bytes(textItem(sign("nam"), "new"));
    // The value is appended behind a blank and does not replace what is there; this is what joins
    // repeated items of a file.
    NMBStringRef field = NMBStringFromLiteral("old");
    EXPECT_EQ(aacReadQuickTimeToNMBStringRef(bytes.cache(), 0, &field), noErr);
    EXPECT_EQ(textOf(field), "old new");
}

// --- Sample description of the first audio track

struct SoundCase {
    std::string name;
    Bytes file;
    uint32_t samplingRate;
    uint8_t channelMode;
};

std::vector<SoundCase> soundCases()
{
    // Puts a configuration into the usual 'esds' of an 'mp4a' entry, for the rows in which entry
    // and configuration agree or contradict each other.
    const auto mp4a = [](EntryFields fields, const Bytes& config) {
        return fileWithTracks({track("soun", sampleEntry("mp4a", fields, esds(config)))});
    };
    const Bytes stereo44100 = audioSpecificConfig(kAACLowComplexity, kIndex44100, 2);
    const Bytes mono22050 = audioSpecificConfig(kAACLowComplexity, kIndex22050, 1);
    const EntryFields entry22050{.channels = 2, .sampleRate = 22050u << 16};
    // The stream descriptor claims 127 bytes, more than follow it. The configuration inside says
    // mono at 22050, but the row expects the entry's 44100 and stereo, which shows that nothing
    // inside was used.
    const Bytes overlongStream = atom("esds",
        ByteWriter()
            .be32(0)   // version, flags
            .u8(0x03)  // ES_Descriptor
            .u8(0x7F)  // its length, more than the atom holds
            .be16(1)   // ES_ID
            .u8(0)     // flags
            .bytes(descriptor(0x04, ByteWriter().fill(13).bytes(descriptor(0x05, mono22050)))));
    // For the channels the configuration wins over the entry, unless it says 0; six channels are
    // neither mono nor stereo and count as unknown. For the rate the entry wins, and the
    // configuration fills in where the entry has 0. HE-AAC is the exception: its output rate
    // replaces the core rate of the entry. Index 13 names no rate, so there the core's 22050 is
    // doubled to 44100. Entry layouts the reader cannot follow give neither rate nor channels.
    return {
        {"Stereo", mp4a({}, stereo44100), 44100, kStereo},
        {"MonoByTheConfigurationThoughTheEntrySaysTwo", mp4a(entry22050, mono22050), 22050, kMono},
        {"FivePointOneIsNeitherMonoNorStereo", mp4a({.channels = 6}, audioSpecificConfig(2, kIndex44100, 6)), 44100,
            kChannelModeUnknown},
        {"ConfigurationZeroLeavesItToTheEntry", mp4a({.channels = 1}, audioSpecificConfig(2, kIndex44100, 0)), 44100,
            kMono},
        {"NoDescriptorLeavesItToTheEntry", fileWithTracks({track("soun", sampleEntry("mp4a", {.channels = 1}))}), 44100,
            kMono},
        {"DescriptorLengthsInFourBytes",
            fileWithTracks({track("soun", sampleEntry("mp4a", entry22050, esds(mono22050, 4)))}), 22050, kMono},
        {"StreamFlagsWithTheirFields",
            fileWithTracks({track("soun",
                sampleEntry("mp4a", entry22050,
                    esds(mono22050, 1, 0x80 | 0x40 | 0x20,
                        ByteWriter()
                            .be16(7)  // depends on ES_ID
                            .u8(3)    // URL length
                            .text("a:b")
                            .be16(9))))}),  // OCR ES_ID
            22050, kMono},
        {"ObjectTypeEscape", mp4a({}, audioSpecificConfig(42, kIndex44100, 1)), 44100, kMono},
        {"FrequencyEscapeFillsAnEmptyRate",
            mp4a({.sampleRate = 0}, audioSpecificConfig(2, kExplicitFrequency, 1, 37800)), 37800, kMono},
        {"FrequencyIndexFillsAnEmptyRate", mp4a({.sampleRate = 0}, mono22050), 22050, kMono},
        {"TheEntrysRateWinsOverTheConfiguration", mp4a({.sampleRate = 48000u << 16}, mono22050), 48000, kMono},
        {"ADescriptorClaimingMoreThanTheAtomIsNotRead",
            fileWithTracks({track("soun", sampleEntry("mp4a", {.channels = 2}, overlongStream))}), 44100, kStereo},
        {"QuickTimeVersion1Entry", mp4a({.version = 1}, mono22050), 44100, kMono},
        {"AVersion2EntryTooShortForItsFieldsIsNotRead", mp4a({.version = 2}, mono22050), 0, kChannelModeUnknown},
        {"AnEntryLayoutOfItsOwnIsNotRead", mp4a({.version = 3}, mono22050), 0, kChannelModeUnknown},
        // HE-AAC: the output rate is twice the core's, however the configuration says so.
        {"HeAacByObjectType5", mp4a(entry22050, sbrConfig(5, kIndex22050, 2, kIndex44100)), 44100, kStereo},
        {"HeAacV2ByObjectType29", mp4a(entry22050, sbrConfig(29, kIndex22050, 1, kIndex44100)), 44100, kMono},
        {"HeAacSignalledBehindTheCoreConfiguration", mp4a(entry22050, explicitSbrConfig(kIndex22050, 2, kIndex44100)),
            44100, kStereo},
        {"HeAacWithoutAnOutputIndexDoublesTheCore", mp4a(entry22050, explicitSbrConfig(kIndex22050, 2, 13)), 44100,
            kStereo},
        {"AnUnsetSbrFlagLeavesTheCoreRate",
            mp4a(entry22050,
                BitWriter()
                    .bits(2, 5)
                    .bits(kIndex22050, 4)
                    .bits(2, 4)
                    .bits(0, 3)
                    .bits(0x2B7, 11)
                    .bits(5, 5)
                    .bits(0, 1)
                    .get()),
            22050, kStereo},
        {"AppleLosslessMono", fileWithTracks({track("soun", sampleEntry("alac", {.channels = 1}))}), 44100, kMono},
        // Above 65535 Hz the entry's 16.16 field holds 0; the 'alac' box holds the rate.
        {"AppleLossless96k",
            fileWithTracks({track("soun", sampleEntry("alac", {.channels = 2, .sampleRate = 0}, alacBox(96000, 1)))}),
            96000, kMono},
        {"FlacFromItsStreamInfo",
            fileWithTracks({track("soun", sampleEntry("fLaC", {.channels = 2, .sampleRate = 0}, dfLaBox(96000, 6)))}),
            96000, kChannelModeUnknown},
        {"OpusFromItsHeader",
            fileWithTracks(
                {track("soun", sampleEntry("Opus", {.channels = 2, .sampleRate = 48000u << 16}, dOpsBox(1)))}),
            48000, kMono},
        {"LinearPcmVersion2", fileWithTracks({track("soun", version2Entry("lpcm", 192000.0, 1))}), 192000, kMono},
        {"SowtByItsEntry",
            fileWithTracks({track("soun", sampleEntry("sowt", {.channels = 1, .sampleRate = 22050u << 16}))}), 22050,
            kMono},
        {"AppleLosslessStereo",
            fileWithTracks({track("soun", sampleEntry("alac", {.channels = 2, .sampleRate = 48000u << 16}))}), 48000,
            kStereo},
        {"ATrackOfAnotherHandlerIsSkipped",
            fileWithTracks(
                {track("text", sampleEntry("mp4a", {.channels = 1})), track("soun", sampleEntry("alac", {}))}),
            44100, kStereo},
        {"Ac3ByItsEntry", fileWithTracks({track("soun", sampleEntry("ac-3", {.sampleRate = 48000u << 16}))}), 48000,
            kStereo},
        {"EnhancedAc3ByItsEntry", fileWithTracks({track("soun", sampleEntry("ec-3", {.channels = 1}))}), 44100, kMono},
        {"NoTrack", fileWithTracks({}), 0, kChannelModeUnknown},
        {"NoSoundTrack", fileWithTracks({track("vide", sampleEntry("mp4a", {}))}), 0, kChannelModeUnknown},
    };
}

class SampleDescription : public ::testing::TestWithParam<SoundCase> { };

TEST_P(SampleDescription, GivesRateAndChannels)
{
    const SoundCase& c = GetParam();
    const MemoryRead file = readM4A(c.file);
    // The read succeeds without a sound track too; rate and channels then stay at 0 and unknown.
    EXPECT_TRUE(file.read);
    EXPECT_EQ(file.record.mp3SamplingRate, c.samplingRate);
    EXPECT_EQ(file.record.mp3ChannelMode, c.channelMode);
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleDescription, ::testing::ValuesIn(soundCases()), caseName<SoundCase>);

TEST(ChannelMode, IsUnknownEvenWhenTheReadFails)
{
    // Zero would mean stereo, so the reader has to set the mode to unknown itself, also when it
    // gives up on a movie without a header.
    const MemoryRead file = readM4A(concat({ftyp(), atom("moov", Bytes{})}));
    EXPECT_FALSE(file.read);
    EXPECT_EQ(file.record.mp3ChannelMode, kChannelModeUnknown);
}

// --- Raw ADTS streams

struct AdtsFields {
    uint32_t frequencyIndex = kIndex44100;
    uint32_t channels = 2;
    // At 44100 Hz a frame of 186 bytes for 1024 samples is 64.1 kbit/s. The field has 13 bits, so
    // a frame cannot be longer than 8191 bytes.
    uint32_t length = 186;  // header included
    uint32_t rawBlocks = 1;
    uint32_t layer = 0;
};

// One frame: the 7-byte header without CRC, then the rest of its length as payload.
Bytes adtsFrame(const AdtsFields& f)
{
    // The fields add up to 56 bits, the 7 bytes of a header without a checksum. Profile and number
    // of raw blocks are stored less one. A length below 7 gets no payload, since the subtraction
    // would wrap around; the row with a length of 6 needs this.
    return ByteWriter()
        .bytes(BitWriter()
                   .bits(0xFFF, 12)  // sync
                   .bits(0, 1)       // MPEG-4
                   .bits(f.layer, 2)
                   .bits(1, 1)  // no CRC
                   .bits(1, 2)  // AAC LC, less one
                   .bits(f.frequencyIndex, 4)
                   .bits(0, 1)
                   .bits(f.channels, 3)
                   .bits(0, 4)
                   .bits(f.length, 13)
                   .bits(0x7FF, 11)  // buffer fullness: variable
                   .bits(f.rawBlocks - 1, 2)
                   .get())
        .fill(f.length > 7 ? f.length - 7 : 0, 0x21);
}

Bytes adtsStream(size_t frames, const AdtsFields& f = {})
{
    // The frame is built once and repeated, which matters for the long streams of several thousand
    // frames.
    const Bytes frame = adtsFrame(f);
    Bytes stream;
    stream.reserve(frame.size() * frames);
    for (size_t i = 0; i < frames; ++i) stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

MemoryRead readAac(const Bytes& file) { return readFromMemory("clip.aac", file, aacGetFileInfo); }

struct AdtsCase {
    std::string name;
    Bytes file;
    bool read;
    uint32_t seconds = 0;
    uint32_t kbps = 0;
    uint32_t samplingRate = 0;
    uint8_t channelMode = 0;
    const char* title = nullptr;
};

void PrintTo(const AdtsCase& row, std::ostream* os) { *os << row.name; }

std::vector<AdtsCase> adtsCases()
{
    // 87 frames of 1024 samples at 44100 Hz are 2.02 s; 186 bytes each are 64.1 kbit/s.
    const Bytes twoSeconds = adtsStream(87);
    const Bytes tag = id3Tag(3, {id3Frame(3, "TIT2", id3Text(0, "Raw"))}, 100);
    // A tag of 128 bytes at the end of the file; without taking it off, the reader would run into
    // it after the last frame.
    const Bytes id3v1 = ByteWriter().text("TAG").fill(125);
    // 2 MiB of frames: the first MiB is counted, the rest scaled by its size; 352.8 kbit/s.
    const AdtsFields big{.length = 1024};
    const Bytes frame = adtsFrame({});
    // 50 of the 186 bytes: the header is complete and states a length that the file no longer
    // holds.
    const Bytes cutFrame(frame.begin(), frame.begin() + 50);
    // Times are cut to whole seconds and rates rounded to the nearest kbit of 1000 bits, unlike
    // the steps of 8 for movies: 2048 frames of 1024 bytes are 47.55 s and 352.8 kbit/s, reported
    // as 47 and 353. A frame with two raw blocks holds 2048 samples, so 44 of them last as long as
    // 88 simple ones. A first frame needs a matching second one behind it, unless it ends with the
    // file.
    return {
        {"TwoSecondsStereo", twoSeconds, true, 2, 64, 44100, kStereo},
        {"BehindAnId3v2Tag", concat({tag, twoSeconds}), true, 2, 64, 44100, kStereo, "Raw"},
        {"BeforeAnId3v1Tag", concat({twoSeconds, id3v1}), true, 2, 64, 44100, kStereo},
        {"Mono22050", adtsStream(44, {.frequencyIndex = kIndex22050, .channels = 1, .length = 93}), true, 2, 16, 22050,
            kMono},
        {"TwoRawBlocksAFrame", adtsStream(44, {.length = 372, .rawBlocks = 2}), true, 2, 64, 44100, kStereo},
        {"OneFrameToTheEnd", adtsFrame({}), true, 0, 64, 44100, kStereo},
        {"LongStreamsAreScaledBeyondTheCountedPart", adtsStream(2048, big), true, 47, 353, 44100, kStereo},
        {"ACutLastFrameCountsWhatCameBefore", concat({twoSeconds, cutFrame}), true, 2, 64, 44100, kStereo},
        {"AnUnconfirmedFirstFrame", concat({adtsFrame({}), ByteWriter().fill(500)}), false},
        {"ASecondFrameOfAnotherRate", concat({adtsFrame({}), adtsFrame({.frequencyIndex = kIndex22050})}), false},
        {"AReservedFrequencyIndex", adtsStream(4, {.frequencyIndex = 13}), false},
        {"TheEscapeFrequencyIndex", adtsStream(4, {.frequencyIndex = 15}), false},
        {"ALayerOtherThanZero", adtsStream(4, {.layer = 1}), false},
        {"AFrameShorterThanItsHeader", adtsStream(4, {.length = 6}), false},
        {"NotAtTheStart", concat({Bytes(1, 0), twoSeconds}), false},
        {"AnId3TagAndNothingBehind", tag, false, 0, 0, 0, 0, "Raw"},
    };
}

class AdtsStream : public ::testing::TestWithParam<AdtsCase> { };

TEST_P(AdtsStream, IsRead)
{
    const AdtsCase& c = GetParam();
    const MemoryRead file = readAac(c.file);
    EXPECT_EQ(file.read, c.read);
    // Checked before the early return, because an ID3 tag is kept even when no sound follows it
    // and the read fails.
    EXPECT_EQ(textOf(file.record.mp3SongTitleString), c.title ? std::optional<std::string>(c.title) : std::nullopt);
    if (!c.read) return;
    EXPECT_EQ(file.record.mp3SongLen, c.seconds);
    EXPECT_EQ(file.record.mp3BitRate, c.kbps);
    EXPECT_EQ(file.record.mp3SamplingRate, c.samplingRate);
    EXPECT_EQ(file.record.mp3ChannelMode, c.channelMode);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdtsStream, ::testing::ValuesIn(adtsCases()), caseName<AdtsCase>);

TEST(AdtsStreamReads, ALongStreamIsCountedOverItsFirstMebibyteOnly)
{
    // Eight times the part that is counted, so the length has to be scaled from the first MiB and
    // the number of reads must not grow with the file.
    const Bytes file = adtsStream(8192, {.length = 1024});  // 8 MiB
    const MemoryRead read = readAac(file);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(read.record.mp3SongLen, 190u);  // 8192 × 1024 / 44100
    // The first window, 64 KiB windows over the rest of the first MiB and its last frame, and one
    // for an ID3v1 tag at the end.
    EXPECT_LE(read.platformReads, 19);
}

// --- Files of 4 GiB and more, and long ones: sparse files on disk

class SparseFile {
public:
    // Holds the parts at their offsets; the rest reads as zeros. False when the file system
    // cannot hold such a file.
    bool write(const std::string& name, uint64_t size, const std::vector<std::pair<uint64_t, Bytes>>& parts)
    {
        path_ = dir_.path() + "/" + name;
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // ftruncate sets the length without writing, so on a file system with sparse files the
        // gaps take no room.
        bool written = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
        for (const auto& [offset, bytes] : parts) {
            // The first failure stops further writes, and a part that was written only partly
            // counts as a failure.
            written = written &&
                ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                    static_cast<ssize_t>(bytes.size());
        }
        // close comes first in the condition, so the file is closed even when an earlier step
        // failed.
        return ::close(fd) == 0 && written;
    }
    NMBStringRef path() const { return pathRef(path_); }

private:
    TempDir dir_;
    std::string path_;
};

TEST(LargeFile, AMovieBeyondFourGigabytesIsFound)
{
    // 36864 seconds at exactly 1000 kbit/s of sound between 'ftyp' and 'moov'.
    constexpr uint64_t kSoundBytes = uint64_t{128} * 1000 * 36864;
    // A size above 4 GiB does not fit the 32-bit field, so that holds 1 and the real size follows.
    // It includes this header of 16 bytes, so the movie begins at 32 + kSoundBytes.
    const Bytes mediaHeader = ByteWriter().be32(1).text("mdat").be64(kSoundBytes);
    const Bytes movie = atom("moov", {mvhd(1000, 36864000), udta({ilst({textItem(sign("nam"), "Far")})})});
    const uint64_t moovStart = 32 + kSoundBytes;
    // Makes sure that the movie lies beyond what 32 bits can address: 128 × 1000 × 36864 is
    // 4718592000, above 4294967296.
    ASSERT_GT(moovStart, uint64_t{1} << 32);
    SparseFile file;
    // Only the headers and the movie are written; the sound between them is left as a gap. Where
    // such a file cannot be made, the test is skipped and does not fail.
    if (!file.write("far.m4a", moovStart + movie.size(), {{0, ftyp()}, {32, mediaHeader}, {moovStart, movie}}))
        GTEST_SKIP() << "no room for a sparse file of 4.7 GB here";
    audioTags record;
    EXPECT_TRUE(aacGetFileInfo(file.path(), &record));
    EXPECT_EQ(record.mp3SongLen, 36864u);
    EXPECT_EQ(record.mp3BitRate, 1000u);
    EXPECT_EQ(textOf(record.mp3SongTitleString), "Far");
}

TEST(LargeFile, FiveHoursKeepTheirExactRate)
{
    // 8192 bytes a second are 64 kbit/s; a 16.16 quotient of 1/18000 would make it 56.
    constexpr uint64_t kSeconds = 18000;
    // The sound atom takes what is left behind the head, a little over 8192 bytes a second. In
    // 16.16, 1/18000 is 3.64 steps cut to 3, so 64 would shrink to about 52.7 and then rise to 56;
    // the exact rate needs the plain division.
    const uint64_t size = 40 + 4096 + 8192 * kSeconds;
    const Bytes head = concat({ftyp(), atom("moov", {mvhd(44100, 44100 * kSeconds), udta({ilst({})})})});
    const Bytes mediaHeader = ByteWriter().be32(static_cast<uint32_t>(size - head.size())).text("mdat");
    SparseFile file;
    if (!file.write("book.m4b", size, {{0, head}, {head.size(), mediaHeader}}))
        GTEST_SKIP() << "no room for a sparse file of 147 MB here";
    audioTags record;
    EXPECT_TRUE(aacGetFileInfo(file.path(), &record));
    EXPECT_EQ(record.mp3SongLen, kSeconds);
    EXPECT_EQ(record.mp3BitRate, 64u);
}

// --- Real files

struct FixtureCase {
    std::string name;
    std::string file;
    uint32_t seconds;
    uint32_t kbps;
    uint32_t samplingRate;
    uint8_t channelMode;
    std::optional<std::string> title, artist, album, composer, comment, lyrics, encoder, genreName;
    int16_t genre;
    uint16_t year, track, amount;
    uint32_t coverType;
    size_t coverBytes;
    // Set only where the tag is not the file's own kind, as for ADTS behind an ID3v2.4 tag.
    std::optional<uint16_t> tagVersion = std::nullopt;  // MP4 when the file has a title
};

const std::string kLyrics = "La la la\nCaf\u00E9 noir, sans sucre";

std::vector<FixtureCase> fixtureCases()
{
    // Apart from the names, a row lists time, rate, frequency and mode, then the eight texts, then
    // genre code, year, track, count and cover. The first two files differ in the genre: one holds
    // only the text, so its code stays 0, while the other holds the number 18. Files without tags
    // expect nullopt, not empty texts.
    return {
        {"MovieAfterMediaData", "moov-after-mdat.m4a", 2, 64, 44100, kStereo, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
            "\u0141\u00F3d\u017A Nights", "J\u00FCrgen \u00C5berg", "Enregistr\u00E9 \u00E0 Montr\u00E9al", kLyrics,
            "Fixture Encoder", "Rock", 0, 2021, 3, 12, 0, 0},
        {"MovieFirst", "moov-first.m4a", 2, 64, 44100, kStereo, "Caf\u00E9 Noir", "Zo\u00EB M\u00FCller",
            "\u0141\u00F3d\u017A Nights", "J\u00FCrgen \u00C5berg", "Enregistr\u00E9 \u00E0 Montr\u00E9al", kLyrics,
            "Fixture Encoder", "Rock", 18, 2021, 3, 12, fourCharCode("JPEG"), 392},
        {"MonoUntagged", "aac-mono-22050-untagged.m4a", 2, 32, 22050, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Audiobook", "audiobook.m4b", 3, 32, 22050, kMono, "Le Livre", "Zo\u00EB M\u00FCller", "Le Livre",
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Audiobook", 0, 2021, 1, 1, 0, 0},
        // 4379 bytes of 'mdat' over 1 s are 34.2 kbit/s, raised to 40; the 13886-byte cover before
        // them is no sound.
        {"MovieFirstWithABigCover", "moov-first-big-cover.m4a", 1, 40, 22050, kMono, "Caf\u00E9 Noir", std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0,
            fourCharCode("JPEG"), 13886},
        {"NoItemList", "aac-no-item-list.m4a", 1, 40, 22050, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"AppleLossless96000", "alac-96000-mono.m4a", 1, 8, 96000, kMono, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Flac", "flac-8000-mono.m4a", 1, 40, 8000, kMono, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"Opus", "opus-48000-stereo.m4a", 1, 40, 48000, kStereo, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        // 23 frames of 1024 samples at 22050 Hz: 1.068 s; 4532 bytes over it are 33.9 kbit/s.
        {"Adts", "adts-22050-mono.aac", 1, 34, 22050, kMono, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0},
        {"AdtsBehindAnId3v24Tag", "adts-id3v2-22050-mono.aac", 1, 34, 22050, kMono, "Caf\u00E9 Noir",
            "Zo\u00EB M\u00FCller", "\u00C9t\u00E9 \u00E0 Paris", std::nullopt, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, amdTagID3v24},
    };
}

class RealFile : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(RealFile, ReadsAsMade)
{
    const FixtureCase& c = GetParam();
    audioTags record;
    ASSERT_TRUE(aacGetFileInfo(pathRef(fixturePath(c.file)), &record));
    EXPECT_EQ(record.mp3SongLen, c.seconds);
    EXPECT_EQ(record.mp3BitRate, c.kbps);
    EXPECT_EQ(record.mp3SamplingRate, c.samplingRate);
    EXPECT_EQ(record.mp3ChannelMode, c.channelMode);
    EXPECT_EQ(textOf(record.mp3SongTitleString), c.title);
    EXPECT_EQ(textOf(record.mp3ArtistString), c.artist);
    EXPECT_EQ(textOf(record.mp3AlbumString), c.album);
    EXPECT_EQ(textOf(record.mp3ComposerString), c.composer);
    EXPECT_EQ(textOf(record.mp3CommentString), c.comment);
    EXPECT_EQ(textOf(record.mp3LyricsString), c.lyrics);
    EXPECT_EQ(textOf(record.mp3EncoderAppString), c.encoder);
    EXPECT_EQ(textOf(record.mp3Genre2String), c.genreName);
    EXPECT_EQ(record.mp3Genre, c.genre);
    EXPECT_EQ(record.mp3Year, c.year);
    EXPECT_EQ(record.mp3TheTrack, c.track);
    EXPECT_EQ(record.mp3TrackAmount, c.amount);
    // The title stands for the whole tag here: with one the version has to be MP4, without one
    // none, unless the row says otherwise.
    EXPECT_EQ(record.mp3TagVersion, c.tagVersion.value_or(c.title ? amdTagMP4 : amdTagNone));
    EXPECT_EQ(record.mp3CoverArtType, c.coverType);
    // Rows without a cover expect a size of 0, so a missing picture has to count as empty here.
    EXPECT_EQ(GetHandleSize(record.mp3CoverArt), c.coverBytes);
    if (c.coverBytes != 0) {
        // The picture starts at its start-of-image marker.
        ASSERT_TRUE(record.mp3CoverArt.has_value());
        EXPECT_EQ((*record.mp3CoverArt)[0], 0xFF);
        EXPECT_EQ((*record.mp3CoverArt)[1], 0xD8);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealFile, ::testing::ValuesIn(fixtureCases()), caseName<FixtureCase>);

TEST(ProtectedType, IsReadLikeAnyOther)
{
    const NMBStringRef path = pathRef(fixturePath("moov-first.m4a"));
    audioTags plain, protectedFile;
    // The same file is read once under each type, so a difference in the record could only come
    // from the type.
    ASSERT_EQ(amdGetAudioMetaDataForFileOfType(path, amdFileTypeAAC, &plain), 0);
    ASSERT_EQ(amdGetAudioMetaDataForFileOfType(path, amdFileTypeProtectedAAC, &protectedFile), 0);
    EXPECT_EQ(protectedFile.mp3SongLen, plain.mp3SongLen);
    EXPECT_EQ(protectedFile.mp3BitRate, plain.mp3BitRate);
    EXPECT_EQ(protectedFile.mp3SongTitleString, plain.mp3SongTitleString);
    EXPECT_EQ(protectedFile.mp3CoverArt, plain.mp3CoverArt);
}

// --- Bad input built from the real files

const FileReader kReader = [](const NMBStringRef& path, audioTags* record) { return aacGetFileInfo(path, record); };

class BadInput : public ::testing::TestWithParam<std::string> { };

// The sweeps check no particular values. They cut and alter the fixtures, and what they ask is
// that the reader comes back cleanly from each variant.
TEST_P(BadInput, EveryTruncation)
{
    expectCleanReadsOfEveryTruncation(readWholeFile(fixturePath(GetParam())), kReader);
}

TEST_P(BadInput, FlippedBytes) { expectCleanReadsWithFlippedBytes(readWholeFile(fixturePath(GetParam())), kReader); }

// Fails the reads one after another, so the way out of each stage of the reader is taken, not just
// the one at the opening of the file.
TEST_P(BadInput, TheNthReadFailing)
{
    expectCleanReadsWhenTheNthReadFails(readWholeFile(fixturePath(GetParam())), kReader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadInput,
    ::testing::Values("moov-after-mdat.m4a", "moov-first.m4a", "aac-mono-22050-untagged.m4a", "audiobook.m4b",
        "moov-first-big-cover.m4a", "aac-no-item-list.m4a", "alac-96000-mono.m4a", "flac-8000-mono.m4a",
        "opus-48000-stereo.m4a", "adts-22050-mono.aac", "adts-id3v2-22050-mono.aac"),
    [](const ::testing::TestParamInfo<std::string>& row) {
        // A test name may hold only letters, digits and underscores, so hyphens are left out and
        // the suffix is cut at the dot: "moov-first.m4a" becomes "moovfirst". Names must also
        // differ from each other, which a new fixture could break if it shared its stem with one
        // already listed.
        std::string name;
        for (const char c : row.param) {
            if (c == '.') break;
            // isalnum is undefined for negative values, which a plain char can have.
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
        }
        return name;
    });

TEST(BadInputInASmallWindow, EveryTruncation)
{
    // With a window of 512 bytes the reader has to refill often, so atoms and values lie across
    // the edge of a window, and truncation is met during a refill as well as inside a window.
    expectCleanReadsOfEveryTruncation(
        readWholeFile(fixturePath("moov-first.m4a")), kReader, SweepOptions{.cacheCapacity = 512});
}

}  // namespace

#pragma once
// Small encoders for the bytes that tests are about, so that every test shows its fields one by
// one: integers in both byte orders, ID3v2 frames and tags, MPEG-4 atoms, RIFF and IFF chunks.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

class ByteWriter {
public:
    ByteWriter& u8(uint32_t value);
    ByteWriter& be16(uint32_t value);
    ByteWriter& be24(uint32_t value);
    ByteWriter& be32(uint32_t value);
    ByteWriter& be64(uint64_t value);
    ByteWriter& le16(uint32_t value);
    ByteWriter& le32(uint32_t value);
    ByteWriter& le64(uint64_t value);
    ByteWriter& synchsafe32(uint32_t value);
    ByteWriter& text(std::string_view characters);  // the bytes as they are, no terminator
    ByteWriter& bytes(const Bytes& more);
    ByteWriter& bytes(std::initializer_list<uint8_t> more);
    ByteWriter& fill(size_t count, uint8_t value = 0);

    size_t size() const { return bytes_.size(); }
    const Bytes& get() const { return bytes_; }
    operator const Bytes&() const { return bytes_; }  // NOLINT: a writer stands for its bytes

private:
    Bytes bytes_;
};

Bytes concat(std::initializer_list<Bytes> parts);

// ID3v2. A frame of major version 2 has a 3-character identifier and a 24-bit size, of 3 a 32-bit
// size, of 4 a synchsafe size.
Bytes id3Frame(int major, std::string_view identifier, const Bytes& content);
Bytes id3Frame(int major, std::string_view identifier, const Bytes& content, uint16_t flags);  // 2.3, 2.4
// Unsynchronisation: a zero byte behind every 0xFF that a zero or a sync's second byte follows,
// and behind a last 0xFF.
Bytes id3Unsynchronised(const Bytes& bytes);
// A tag with the unsynchronisation flag whose frames, headers included, are unsynchronised as
// one (as ID3v2.2 and 2.3 have it).
Bytes id3UnsynchronisedTag(int major, std::initializer_list<Bytes> frames);
// The whole tag: header (synchsafe size of the frames plus padding), frames, zero padding.
Bytes id3Tag(int major, std::initializer_list<Bytes> frames, size_t padding = 0, uint8_t flags = 0);
// A text frame's content: the encoding byte and the text bytes.
Bytes id3Text(uint8_t encoding, const Bytes& text);
Bytes id3Text(uint8_t encoding, std::string_view text);

// MPEG-4 atoms with 32-bit sizes; the type is four bytes ("\xA9nam" for the copyright sign).
Bytes atom(std::string_view type, const Bytes& body);
Bytes atom(std::string_view type, std::initializer_list<Bytes> children);

// A RIFF chunk (little-endian size) or an IFF chunk (big-endian size), with the pad byte that
// follows an odd body unless told otherwise.
Bytes riffChunk(std::string_view identifier, const Bytes& body, bool pad = true);
Bytes iffChunk(std::string_view identifier, const Bytes& body, bool pad = true);

// A JPEG of size bytes, as cameras write them: an APP1 segment of appLength bytes before the frame
// header that gives width and height, then a scan of filler up to the end marker.
Bytes jpegPicture(size_t size, size_t appLength, uint16_t width, uint16_t height);
// Where the frame header of jpegPicture starts.
size_t jpegPictureFrameHeaderAt(size_t appLength);

// FLAC: a metadata block behind its header (last-block flag, type, 24-bit length), and the bodies
// of STREAMINFO, of a picture block and of a Vorbis comment block (little-endian lengths).
Bytes flacBlock(uint8_t type, const Bytes& body, bool last = false);
Bytes flacStreamInfoBody(uint32_t rate, uint32_t channels, uint32_t bitsPerSample, uint64_t totalSamples);
Bytes flacPictureBody(uint32_t pictureType, std::string_view mime, const Bytes& picture);
// The same with a description and the pixel size the writer filled in.
Bytes flacPictureBody(uint32_t pictureType, std::string_view mime, std::string_view description, uint32_t width,
    uint32_t height, const Bytes& picture);
Bytes vorbisCommentBody(std::string_view vendor, const std::vector<std::string>& comments);
std::string base64Text(const Bytes& bytes);
// A CUESHEET block's body: the header (no catalog number, lead-in 0, not a CD), then each track
// with its index points; claimedTracks, when given, stands in the header for their count.
struct flacCueIndex {
    uint64_t offset;
    uint8_t number;
};
struct flacCueTrack {
    uint64_t offset;
    uint8_t number;
    std::vector<flacCueIndex> indexes;
};
Bytes flacCueSheetBody(const std::vector<flacCueTrack>& tracks, std::optional<uint8_t> claimedTracks = std::nullopt);
// A PNG's first bytes: signature and IHDR of a width by height picture, then filler.
Bytes pngPicture(size_t size, uint32_t width, uint32_t height);

// Ogg. The page CRC as RFC 3533 defines it, over the page with its CRC field zero.
uint32_t oggCrc(const Bytes& page);
struct OggPageFields {
    uint8_t headerType = 0;  // 1 continued packet, 2 first page, 4 last page
    uint64_t granule = 0;
    uint32_t serial = 1;
    uint32_t sequence = 0;
};
// One page of the given segments' lengths (each up to 255) over the body, its CRC filled in.
Bytes oggPage(const OggPageFields& fields, const std::vector<uint8_t>& lacing, const Bytes& body);
// One packet over as many pages as it needs, at most maxSegments segments a page; the pages
// behind the first are continued, and only the last carries the granule (the others -1).
// fields.sequence is the first page's and is advanced past the last.
Bytes oggPagesOfPacket(OggPageFields* fields, const Bytes& packet, size_t maxSegments = 255);
// The same with pages of at most segmentsPerPage[i] segments, the counts taken in turn.
Bytes oggPagesOfPacket(OggPageFields* fields, const Bytes& packet, const std::vector<size_t>& segmentsPerPage);

// APEv2: an item (value size, flags, key and its zero, value), and a tag of items between an
// optional header and the footer (version 2000).
Bytes apeItem(std::string_view key, const Bytes& value, uint32_t flags = 0);
Bytes apeItem(std::string_view key, std::string_view text);
Bytes apeTag(std::initializer_list<Bytes> items, bool withHeader = true);

// ID3v1 and ID3v1.1: texts in ISO-8859-1, each cut or padded with zeros to its field.
struct ID3v1Fields {
    Bytes title;
    Bytes artist;
    Bytes album;
    Bytes year;
    Bytes comment;  // up to 30 bytes; bytes 28 and 29 of it are ID3v1.1's zero and track
    uint8_t genre = 255;
};
Bytes id3v1Tag(const ID3v1Fields& fields);

// TAK: "tBaK", a STREAMINFO object (with its CRC), a last-frame object when lastFrame says where
// the last frame ends, the end object, then audioBytes of filler frames.
struct TakFields {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    uint16_t bits = 16;
    uint64_t samples = 44100;
    uint64_t lastFrameEnd = 0;  // none when 0
};
Bytes takFile(const TakFields& fields, size_t audioBytes);
// One TAK metadata object: type, 24-bit size, the body and its CRC (none for an empty body).
Bytes takObject(uint8_t type, const Bytes& body);

// DSD Stream File: the "DSD ", "fmt " and "data" chunks over dataBytes of filler, then the tag,
// which the metadata pointer points to when there is one. channelType 2 is stereo, 1 mono.
struct DsfFields {
    uint32_t channelType = 2;
    uint32_t channels = 2;
    uint32_t rate = 2822400;
    uint64_t samples = 2822400;  // per channel
    uint32_t bitsPerSample = 1;
};
Bytes dsfFile(const DsfFields& fields, size_t dataBytes, const Bytes& tag = {});
// DSDIFF: a chunk with its 64-bit big-endian body size and, behind an odd body, a pad byte; a form
// ("FRM8", "DSD " and the chunks) and a property chunk ("PROP", "SND " and the chunks).
Bytes dffChunk(std::string_view identifier, const Bytes& body);
Bytes dffForm(std::initializer_list<Bytes> chunks);
Bytes dffProperties(uint32_t rate, uint16_t channels, std::string_view compression = "DSD ");

// WavPack: a sub-block (id, size in words, the data and a pad byte when it is odd) and a block
// of them behind the 32-byte header (version 0x410), with audioBytes of filler behind.
Bytes wavpackSubBlock(uint8_t id, const Bytes& data);
Bytes wavpackBlock(
    uint32_t flags, uint64_t totalSamples, std::initializer_list<Bytes> subBlocks, size_t audioBytes = 0);

// Monkey's Audio: from version 3980 on the 52-byte descriptor and the 24-byte header, before it
// the older 26-byte header (bit depth by flags, blocks a frame by version); dataBytes of filler.
struct MonkeysAudioFields {
    uint16_t version = 3990;
    uint16_t level = 2000;
    uint16_t channels = 2;
    uint16_t bits = 16;
    uint32_t rate = 44100;
    uint32_t totalFrames = 1;
    uint32_t blocksPerFrame = 73728;  // the descriptor's header only
    uint32_t finalFrameBlocks = 44100;
};
Bytes monkeysAudioFile(const MonkeysAudioFields& fields, size_t dataBytes);
// TrueAudio: the 22-byte TTA1 header (format 1) and dataBytes of filler.
Bytes ttaFile(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t samples, size_t dataBytes);

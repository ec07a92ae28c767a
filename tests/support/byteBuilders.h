#pragma once
// Small encoders for the bytes that tests are about, so that every test shows its fields one by
// one: integers in both byte orders, ID3v2 frames and tags, MPEG-4 atoms, RIFF and IFF chunks.

#include <cstdint>
#include <initializer_list>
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

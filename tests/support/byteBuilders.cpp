#include "support/byteBuilders.h"

ByteWriter& ByteWriter::u8(uint32_t value)
{
    bytes_.push_back(static_cast<uint8_t>(value));
    return *this;
}

ByteWriter& ByteWriter::be16(uint32_t value) { return u8(value >> 8).u8(value); }
ByteWriter& ByteWriter::be24(uint32_t value) { return u8(value >> 16).u8(value >> 8).u8(value); }
ByteWriter& ByteWriter::be32(uint32_t value) { return u8(value >> 24).u8(value >> 16).u8(value >> 8).u8(value); }
ByteWriter& ByteWriter::be64(uint64_t value)
{
    return be32(static_cast<uint32_t>(value >> 32)).be32(static_cast<uint32_t>(value));
}
ByteWriter& ByteWriter::le16(uint32_t value) { return u8(value).u8(value >> 8); }
ByteWriter& ByteWriter::le32(uint32_t value) { return u8(value).u8(value >> 8).u8(value >> 16).u8(value >> 24); }
ByteWriter& ByteWriter::synchsafe32(uint32_t value)
{
    return u8((value >> 21) & 0x7F).u8((value >> 14) & 0x7F).u8((value >> 7) & 0x7F).u8(value & 0x7F);
}

ByteWriter& ByteWriter::text(std::string_view characters)
{
    bytes_.insert(bytes_.end(), characters.begin(), characters.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(const Bytes& more)
{
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(std::initializer_list<uint8_t> more)
{
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
}

ByteWriter& ByteWriter::fill(size_t count, uint8_t value)
{
    bytes_.insert(bytes_.end(), count, value);
    return *this;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes id3Frame(int major, std::string_view identifier, const Bytes& content)
{
    return id3Frame(major, identifier, content, 0);
}

Bytes id3Frame(int major, std::string_view identifier, const Bytes& content, uint16_t flags)
{
    ByteWriter frame;
    frame.text(identifier);
    const auto size = static_cast<uint32_t>(content.size());
    if (major == 2) {
        frame.be24(size);
    } else {
        if (major == 4)
            frame.synchsafe32(size);
        else
            frame.be32(size);
        frame.be16(flags);
    }
    return frame.bytes(content);
}

Bytes id3Tag(int major, std::initializer_list<Bytes> frames, size_t padding, uint8_t flags)
{
    const Bytes body = concat(frames);
    ByteWriter tag;
    tag.text("ID3").u8(static_cast<uint32_t>(major)).u8(0).u8(flags);
    tag.synchsafe32(static_cast<uint32_t>(body.size() + padding));
    return tag.bytes(body).fill(padding);
}

Bytes id3Unsynchronised(const Bytes& bytes)
{
    Bytes out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        if (bytes[i] == 0xFF && (i + 1 == bytes.size() || bytes[i + 1] == 0 || bytes[i + 1] >= 0xE0)) out.push_back(0);
    }
    return out;
}

Bytes id3UnsynchronisedTag(int major, std::initializer_list<Bytes> frames)
{
    const Bytes body = id3Unsynchronised(concat(frames));
    ByteWriter tag;
    tag.text("ID3").u8(static_cast<uint32_t>(major)).u8(0).u8(0x80).synchsafe32(static_cast<uint32_t>(body.size()));
    return tag.bytes(body);
}

Bytes id3Text(uint8_t encoding, const Bytes& text) { return ByteWriter().u8(encoding).bytes(text); }
Bytes id3Text(uint8_t encoding, std::string_view text) { return ByteWriter().u8(encoding).text(text); }

Bytes atom(std::string_view type, const Bytes& body)
{
    return ByteWriter().be32(static_cast<uint32_t>(8 + body.size())).text(type.substr(0, 4)).bytes(body);
}

Bytes atom(std::string_view type, std::initializer_list<Bytes> children) { return atom(type, concat(children)); }

Bytes riffChunk(std::string_view identifier, const Bytes& body, bool pad)
{
    ByteWriter chunk;
    chunk.text(identifier.substr(0, 4)).le32(static_cast<uint32_t>(body.size())).bytes(body);
    if (pad && body.size() % 2 == 1) chunk.u8(0);
    return chunk;
}

Bytes iffChunk(std::string_view identifier, const Bytes& body, bool pad)
{
    ByteWriter chunk;
    chunk.text(identifier.substr(0, 4)).be32(static_cast<uint32_t>(body.size())).bytes(body);
    if (pad && body.size() % 2 == 1) chunk.u8(0);
    return chunk;
}

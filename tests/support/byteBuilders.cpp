#include "support/byteBuilders.h"

#include <algorithm>
#include <cstddef>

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
ByteWriter& ByteWriter::le64(uint64_t value)
{
    return le32(static_cast<uint32_t>(value)).le32(static_cast<uint32_t>(value >> 32));
}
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

size_t jpegPictureFrameHeaderAt(size_t appLength) { return 2 + 4 + appLength; }

Bytes jpegPicture(size_t size, size_t appLength, uint16_t width, uint16_t height)
{
    ByteWriter jpeg;
    jpeg.bytes({0xFF, 0xD8});
    jpeg.bytes({0xFF, 0xE1}).be16(static_cast<uint32_t>(appLength + 2)).fill(appLength, 0x45);
    jpeg.bytes({0xFF, 0xC0}).be16(17).u8(8).be16(height).be16(width).u8(3);
    jpeg.bytes({1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    jpeg.bytes({0xFF, 0xDA}).be16(8).bytes({1, 1, 0, 0, 0x3F, 0});
    while (jpeg.size() + 2 < size) jpeg.u8(0x5A);
    return jpeg.bytes({0xFF, 0xD9});
}

Bytes flacBlock(uint8_t type, const Bytes& body, bool last)
{
    return ByteWriter().u8((last ? 0x80u : 0u) | type).be24(static_cast<uint32_t>(body.size())).bytes(body);
}

Bytes flacStreamInfoBody(uint32_t rate, uint32_t channels, uint32_t bitsPerSample, uint64_t totalSamples)
{
    // Rate 20 bits, channels less one 3 bits, bits per sample less one 5 bits, samples 36 bits.
    const uint64_t packed = static_cast<uint64_t>(rate) << 44 | static_cast<uint64_t>(channels - 1) << 41 |
        static_cast<uint64_t>(bitsPerSample - 1) << 36 | (totalSamples & 0xFFFFFFFFFull);
    return ByteWriter()
        .be16(4096)  // smallest block size
        .be16(4096)  // largest block size
        .be24(0)     // smallest frame size, unknown
        .be24(0)     // largest frame size, unknown
        .be64(packed)
        .fill(16, 0);  // MD5 of the samples
}

Bytes flacPictureBody(uint32_t pictureType, std::string_view mime, const Bytes& picture)
{
    return flacPictureBody(pictureType, mime, {}, 0, 0, picture);
}

Bytes flacPictureBody(uint32_t pictureType, std::string_view mime, std::string_view description, uint32_t width,
    uint32_t height, const Bytes& picture)
{
    return ByteWriter()
        .be32(pictureType)
        .be32(static_cast<uint32_t>(mime.size()))
        .text(mime)
        .be32(static_cast<uint32_t>(description.size()))
        .text(description)
        .be32(width)
        .be32(height)
        .be32(0)  // colour depth
        .be32(0)  // palette size
        .be32(static_cast<uint32_t>(picture.size()))
        .bytes(picture);
}

Bytes vorbisCommentBody(std::string_view vendor, const std::vector<std::string>& comments)
{
    ByteWriter body;
    body.le32(static_cast<uint32_t>(vendor.size())).text(vendor).le32(static_cast<uint32_t>(comments.size()));
    for (const std::string& comment : comments) body.le32(static_cast<uint32_t>(comment.size())).text(comment);
    return body;
}

Bytes flacCueSheetBody(const std::vector<flacCueTrack>& tracks, std::optional<uint8_t> claimedTracks)
{
    ByteWriter body;
    body.fill(128).be64(0).u8(0).fill(258).u8(claimedTracks.value_or(static_cast<uint8_t>(tracks.size())));
    for (const flacCueTrack& track : tracks) {
        body.be64(track.offset)
            .u8(track.number)
            .fill(12)
            .u8(0)
            .fill(13)
            .u8(static_cast<uint32_t>(track.indexes.size()));
        for (const flacCueIndex& index : track.indexes) body.be64(index.offset).u8(index.number).fill(3);
    }
    return body;
}

std::string base64Text(const Bytes& bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t bits = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) bits |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) bits |= bytes[i + 2];
        for (size_t d = 0; d < 4; ++d) text += d <= n ? kDigits[(bits >> (18 - 6 * d)) & 0x3F] : '=';
    }
    return text;
}

Bytes pngPicture(size_t size, uint32_t width, uint32_t height)
{
    ByteWriter png;
    png.bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}).be32(13).text("IHDR").be32(width).be32(height);
    png.bytes({8, 2, 0, 0, 0}).be32(0);
    if (png.size() < size) png.fill(size - png.size(), 0);
    return png;
}

uint32_t oggCrc(const Bytes& page)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

Bytes oggPage(const OggPageFields& fields, const std::vector<uint8_t>& lacing, const Bytes& body)
{
    ByteWriter page;
    page.text("OggS").u8(0).u8(fields.headerType);
    page.le32(static_cast<uint32_t>(fields.granule)).le32(static_cast<uint32_t>(fields.granule >> 32));
    page.le32(fields.serial).le32(fields.sequence).le32(0).u8(static_cast<uint32_t>(lacing.size()));
    for (const uint8_t value : lacing) page.u8(value);
    page.bytes(body);
    Bytes bytes = page;
    const uint32_t crc = oggCrc(bytes);
    for (int i = 0; i < 4; ++i) bytes[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    return bytes;
}

Bytes oggPagesOfPacket(OggPageFields* fields, const Bytes& packet, size_t maxSegments)
{
    return oggPagesOfPacket(fields, packet, std::vector<size_t>{maxSegments});
}

Bytes oggPagesOfPacket(OggPageFields* fields, const Bytes& packet, const std::vector<size_t>& segmentsPerPage)
{
    // A packet of n bytes is n / 255 full segments and one shorter one, which may be empty.
    std::vector<uint8_t> segments(packet.size() / 255, 255);
    segments.push_back(static_cast<uint8_t>(packet.size() % 255));
    Bytes pages;
    size_t segment = 0;
    size_t offset = 0;
    const uint8_t firstType = fields->headerType;
    bool first = true;
    for (size_t pageIndex = 0; segment < segments.size(); ++pageIndex) {
        const size_t count = std::min(segmentsPerPage[pageIndex % segmentsPerPage.size()], segments.size() - segment);
        const std::vector<uint8_t> lacing(segments.begin() + static_cast<std::ptrdiff_t>(segment),
            segments.begin() + static_cast<std::ptrdiff_t>(segment + count));
        size_t bodySize = 0;
        for (const uint8_t value : lacing) bodySize += value;
        const bool last = segment + count == segments.size();
        OggPageFields page = *fields;
        page.headerType = static_cast<uint8_t>((first ? firstType & 3 : 1) | (last ? firstType & 4 : 0));
        page.granule = last ? fields->granule : ~uint64_t{0};
        const Bytes body(packet.begin() + static_cast<std::ptrdiff_t>(offset),
            packet.begin() + static_cast<std::ptrdiff_t>(offset + bodySize));
        const Bytes bytes = oggPage(page, lacing, body);
        pages.insert(pages.end(), bytes.begin(), bytes.end());
        ++fields->sequence;
        segment += count;
        offset += bodySize;
        first = false;
    }
    return pages;
}

Bytes apeItem(std::string_view key, const Bytes& value, uint32_t flags)
{
    return ByteWriter().le32(static_cast<uint32_t>(value.size())).le32(flags).text(key).u8(0).bytes(value);
}

Bytes apeItem(std::string_view key, std::string_view text) { return apeItem(key, ByteWriter().text(text)); }

Bytes id3v1Tag(const ID3v1Fields& f)
{
    const auto field = [](Bytes text, size_t length) {
        text.resize(length, 0);
        return text;
    };
    return ByteWriter()
        .text("TAG")
        .bytes(field(f.title, 30))
        .bytes(field(f.artist, 30))
        .bytes(field(f.album, 30))
        .bytes(field(f.year, 4))
        .bytes(field(f.comment, 30))
        .u8(f.genre);
}

Bytes apeTag(std::initializer_list<Bytes> items, bool withHeader)
{
    Bytes body;
    for (const Bytes& item : items) body.insert(body.end(), item.begin(), item.end());
    const auto headerOrFooter = [&](uint32_t flags) {
        return ByteWriter()
            .text("APETAGEX")
            .le32(2000)
            .le32(static_cast<uint32_t>(body.size() + 32))  // items and footer
            .le32(static_cast<uint32_t>(items.size()))
            .le32(flags)
            .fill(8, 0)
            .get();
    };
    constexpr uint32_t kHasHeader = 0x80000000u;
    constexpr uint32_t kIsHeader = 0x20000000u;
    const uint32_t flags = withHeader ? kHasHeader : 0;
    Bytes tag = withHeader ? headerOrFooter(flags | kIsHeader) : Bytes{};
    tag.insert(tag.end(), body.begin(), body.end());
    const Bytes footer = headerOrFooter(flags);
    tag.insert(tag.end(), footer.begin(), footer.end());
    return tag;
}

Bytes dsfFile(const DsfFields& fields, size_t dataBytes, const Bytes& tag)
{
    constexpr uint64_t kDsdChunk = 28;
    constexpr uint64_t kFmtChunk = 52;
    constexpr uint64_t kDataHeader = 12;
    const uint64_t dataChunk = kDataHeader + dataBytes;
    const uint64_t total = kDsdChunk + kFmtChunk + dataChunk + tag.size();
    ByteWriter file;
    file.text("DSD ").le64(kDsdChunk).le64(total).le64(tag.empty() ? 0 : kDsdChunk + kFmtChunk + dataChunk);
    file.text("fmt ").le64(kFmtChunk).le32(1).le32(0).le32(fields.channelType).le32(fields.channels);
    file.le32(fields.rate).le32(fields.bitsPerSample).le64(fields.samples).le32(4096).le32(0);
    file.text("data").le64(dataChunk).fill(dataBytes, 0x69);
    file.bytes(tag);
    return file;
}

Bytes dffChunk(std::string_view identifier, const Bytes& body)
{
    ByteWriter chunk;
    chunk.text(identifier.substr(0, 4)).be64(body.size()).bytes(body);
    if (body.size() % 2 != 0) chunk.u8(0);
    return chunk;
}

Bytes dffForm(std::initializer_list<Bytes> chunks)
{
    ByteWriter body;
    body.text("DSD ");
    for (const Bytes& chunk : chunks) body.bytes(chunk);
    return dffChunk("FRM8", body);
}

Bytes dffProperties(uint32_t rate, uint16_t channels, std::string_view compression)
{
    ByteWriter channelIds;
    channelIds.be16(channels);
    for (uint16_t i = 0; i < channels; ++i) channelIds.text(i == 0 ? "SLFT" : i == 1 ? "SRGT" : "C000");
    const Bytes compressionName = ByteWriter().text(compression).u8(3).text("DSD");
    return dffChunk("PROP",
        concat({ByteWriter().text("SND "), dffChunk("FS  ", ByteWriter().be32(rate)), dffChunk("CHNL", channelIds),
            dffChunk("CMPR", compressionName)}));
}

Bytes wavpackSubBlock(uint8_t id, const Bytes& data)
{
    constexpr uint8_t kLarge = 0x80;
    constexpr uint8_t kOdd = 0x40;
    const size_t words = (data.size() + 1) / 2;
    ByteWriter block;
    block.u8(id | (data.size() % 2 != 0 ? kOdd : 0) | (words > 255 ? kLarge : 0));
    if (words > 255)
        block.u8(words & 0xFF).u8((words >> 8) & 0xFF).u8((words >> 16) & 0xFF);
    else
        block.u8(static_cast<uint32_t>(words));
    block.bytes(data);
    if (data.size() % 2 != 0) block.u8(0);
    return block;
}

Bytes wavpackBlock(uint32_t flags, uint64_t totalSamples, std::initializer_list<Bytes> subBlocks, size_t audioBytes)
{
    ByteWriter body;
    for (const Bytes& subBlock : subBlocks) body.bytes(subBlock);
    body.bytes(wavpackSubBlock(0x0A, Bytes(audioBytes, 0x5A)));  // the audio's bit stream
    ByteWriter block;
    block.text("wvpk").le32(static_cast<uint32_t>(24 + body.size())).le16(0x410);
    block.u8(0).u8(static_cast<uint32_t>(totalSamples >> 32)).le32(static_cast<uint32_t>(totalSamples));
    block.le32(0).le32(static_cast<uint32_t>(std::min<uint64_t>(totalSamples, 0xFFFFFFFFu))).le32(flags).le32(0);
    block.bytes(body);
    return block;
}

Bytes monkeysAudioFile(const MonkeysAudioFields& fields, size_t dataBytes)
{
    ByteWriter file;
    file.text("MAC ").le16(fields.version);
    if (fields.version >= 3980) {
        file.le16(0).le32(52).le32(24).le32(0).le32(0).le32(static_cast<uint32_t>(dataBytes)).le32(0).le32(0);
        file.fill(16);  // the MD5
        file.le16(fields.level).le16(0).le32(fields.blocksPerFrame).le32(fields.finalFrameBlocks);
        file.le32(fields.totalFrames).le16(fields.bits).le16(fields.channels).le32(fields.rate);
    } else {
        const uint16_t flags = fields.bits == 8 ? 0x1 : fields.bits == 24 ? 0x8 : 0;
        file.le16(fields.level).le16(flags).le16(fields.channels).le32(fields.rate).le32(0).le32(0);
        file.le32(fields.totalFrames).le32(fields.finalFrameBlocks);
    }
    file.fill(dataBytes, 0x3C);
    return file;
}

namespace {

// Fields packed from each byte's lowest bit up, the first field lowest.
class LowBitsFirstWriter {
public:
    LowBitsFirstWriter& put(uint64_t value, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i, ++at_) {
            if (at_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | ((value >> i) & 1u) << (at_ % 8));
        }
        return *this;
    }
    Bytes get() const { return bytes_; }

private:
    Bytes bytes_;
    uint32_t at_ = 0;
};

// The 24-bit CRC that TAK objects end with, in the bit order and start value that ffmpeg accepts.
uint32_t takCrc(const Bytes& bytes)
{
    uint32_t crc = 0xB704CE;
    for (uint8_t byte : bytes) {
        crc ^= uint32_t{byte} << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if ((crc & 0x1000000u) != 0) crc ^= 0x1864CFBu;
        }
    }
    return crc & 0xFFFFFF;
}

}  // namespace

Bytes takObject(uint8_t type, const Bytes& body)
{
    ByteWriter object;
    const uint32_t crc = body.empty() ? 0 : takCrc(body);
    const size_t size = body.size() + (body.empty() ? 0 : 3);
    object.u8(type).u8(size & 0xFF).u8((size >> 8) & 0xFF).u8((size >> 16) & 0xFF).bytes(body);
    if (!body.empty()) object.u8(crc & 0xFF).u8((crc >> 8) & 0xFF).u8(crc >> 16);
    return object;
}

Bytes takFile(const TakFields& f, size_t audioBytes)
{
    const Bytes info = LowBitsFirstWriter()
                           .put(2, 6)  // codec: integer 24 bit, TAK 2.0
                           .put(2, 4)  // profile
                           .put(0, 4)  // frame size: 94 ms
                           .put(f.samples, 35)
                           .put(0, 3)  // PCM
                           .put(f.rate - 6000, 18)
                           .put(f.bits - 8u, 5)
                           .put(f.channels - 1u, 4)
                           .put(0, 1)
                           .get();
    ByteWriter file;
    file.text("tBaK").bytes(takObject(1, info));
    if (f.lastFrameEnd != 0) file.bytes(takObject(7, LowBitsFirstWriter().put(0, 40).put(f.lastFrameEnd, 24).get()));
    file.bytes(takObject(0, {}));
    if (audioBytes >= 2) file.u8(0xFF).u8(0xA0).fill(audioBytes - 2, 0x3C);
    return file;
}

Bytes ttaFile(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t samples, size_t dataBytes)
{
    ByteWriter file;
    file.text("TTA1").le16(1).le16(channels).le16(bits).le32(rate).le32(samples).le32(0);
    file.fill(dataBytes, 0x3C);
    return file;
}

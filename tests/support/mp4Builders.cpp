#include "support/mp4Builders.h"

#include <cstring>

std::string sign(std::string_view rest) { return "\xA9" + std::string(rest); }

Bytes ftyp()
{
    return atom("ftyp",
        ByteWriter()
            .text("M4A ")  // major brand
            .be32(0x200)   // minor version
            .text("M4A isomiso2mp42"));
}

Bytes mvhd(uint32_t timeScale, uint32_t duration)
{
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

Bytes mvhdVersion1(uint32_t timeScale, uint64_t duration)
{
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

Bytes item(std::string_view type, const Bytes& value, uint32_t valueType)
{
    return atom(type, atom("data", ByteWriter().be32(valueType).be32(0).bytes(value)));
}

Bytes textItem(std::string_view type, std::string_view text) { return item(type, ByteWriter().text(text)); }

Bytes freeformItem(std::string_view name, std::string_view text, std::string_view mean)
{
    return atom("----",
        {atom("mean", ByteWriter().be32(0).text(mean)), atom("name", ByteWriter().be32(0).text(name)),
            atom("data", ByteWriter().be32(kUTF8Value).be32(0).text(text))});
}

Bytes ilst(std::initializer_list<Bytes> items) { return atom("ilst", concat(items)); }

Bytes udta(std::initializer_list<Bytes> metaChildren)
{
    return atom("udta", atom("meta", concat({ByteWriter().be32(0), handlerAtom("mdir"), concat(metaChildren)})));
}

Bytes mdat(size_t soundBytes) { return atom("mdat", ByteWriter().fill(soundBytes, 0x21)); }

Bytes movieFirst(const Bytes& movieHeader, size_t fileSize)
{
    Bytes file = concat({ftyp(), atom("moov", {movieHeader, udta({ilst({})})})});
    if (fileSize >= file.size() + 8) file = concat({file, mdat(fileSize - file.size() - 8)});
    return file;
}

Bytes movieThenSound(const Bytes& movieHeader, std::initializer_list<uint32_t> mediaSizes)
{
    Bytes file = concat({ftyp(), atom("moov", {movieHeader, udta({ilst({})})})});
    for (const uint32_t size : mediaSizes) file = concat({file, mdat(size - 8)});
    return file;
}

Bytes taggedFile(std::initializer_list<Bytes> items)
{
    return concat({ftyp(), atom("moov", {mvhd(1000, 2000), udta({ilst(items)})})});
}

Bytes audioSpecificConfig(uint32_t objectType, uint32_t frequencyIndex, uint32_t channels, uint32_t frequency)
{
    BitWriter config;
    if (objectType >= 31)
        config.bits(31, 5).bits(objectType - 32, 6);
    else
        config.bits(objectType, 5);
    config.bits(frequencyIndex, 4);
    if (frequencyIndex == kExplicitFrequency) config.bits(frequency, 24);
    return config.bits(channels, 4)
        .bits(0, 3)  // frame length, core coder, extension flags
        .get();
}

Bytes sbrConfig(uint32_t objectType, uint32_t coreIndex, uint32_t channels, uint32_t outputIndex)
{
    return BitWriter()
        .bits(objectType, 5)
        .bits(coreIndex, 4)
        .bits(channels, 4)
        .bits(outputIndex, 4)
        .bits(kAACLowComplexity, 5)
        .bits(0, 3)
        .get();
}

Bytes explicitSbrConfig(uint32_t coreIndex, uint32_t channels, uint32_t outputIndex)
{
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

Bytes alacBox(uint32_t rate, uint8_t channels, uint8_t bitDepth)
{
    return atom("alac",
        ByteWriter()
            .be32(0)     // version, flags
            .be32(4096)  // frame length
            .u8(0)       // compatible version
            .u8(bitDepth)
            .u8(40)
            .u8(10)
            .u8(14)  // rice parameters
            .u8(channels)
            .be16(255)  // maximum run
            .be32(0)    // maximum frame bytes
            .be32(0)    // average bit rate
            .be32(rate));
}

Bytes dfLaBox(uint32_t rate, uint32_t channels, uint32_t bitsPerSample)
{
    return atom("dfLa",
        ByteWriter()
            .be32(0)     // version, flags
            .u8(0x80)    // last block, type 0 (STREAMINFO)
            .be24(34)    // its length
            .be16(4096)  // minimum block size
            .be16(4096)  // maximum block size
            .be24(0)     // minimum frame size
            .be24(0)     // maximum frame size
            .bytes(BitWriter()
                       .bits(rate, 20)
                       .bits(channels - 1, 3)
                       .bits(bitsPerSample - 1, 5)
                       .bits(0, 4)
                       .bits(0, 32)
                       .get())
            .fill(16));  // MD5
}

Bytes dOpsBox(uint8_t channels)
{
    return atom("dOps",
        ByteWriter()
            .u8(0)  // version
            .u8(channels)
            .be16(312)    // pre-skip
            .be32(44100)  // input rate, not the output rate
            .be16(0)      // output gain
            .u8(0));      // channel mapping family
}

Bytes version2Entry(std::string_view type, double rate, uint32_t channels, uint32_t bitsPerChannel)
{
    uint64_t rateBits = 0;
    std::memcpy(&rateBits, &rate, sizeof rateBits);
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
            .be32(bitsPerChannel)
            .be32(0)    // format flags
            .be32(2)    // bytes per packet
            .be32(1));  // frames per packet
}

Bytes descriptor(uint8_t tag, const Bytes& body, int lengthBytes)
{
    ByteWriter written;
    written.u8(tag);
    const auto length = static_cast<uint32_t>(body.size());
    for (int index = lengthBytes - 1; index > 0; --index) written.u8(0x80 | (length >> (7 * index) & 0x7F));
    return written.u8(length & 0x7F).bytes(body);
}

Bytes esds(const Bytes& config, int lengthBytes, uint8_t streamFlags, const Bytes& flagFields)
{
    const Bytes decoderConfig = ByteWriter()
                                    .u8(0x40)    // object type: MPEG-4 audio
                                    .u8(0x15)    // stream type: audio
                                    .be24(0)     // buffer size
                                    .be32(6400)  // maximum bit rate
                                    .be32(6400)  // average bit rate
                                    .bytes(descriptor(0x05, config, lengthBytes));
    const Bytes stream = ByteWriter()
                             .be16(1)  // ES_ID
                             .u8(streamFlags)
                             .bytes(flagFields)
                             .bytes(descriptor(0x04, decoderConfig, lengthBytes))
                             .bytes(descriptor(0x06, Bytes{0x02}, lengthBytes));  // SLConfig
    return atom("esds", ByteWriter().be32(0).bytes(descriptor(0x03, stream, lengthBytes)));
}

Bytes sampleEntry(std::string_view type, EntryFields fields, const Bytes& children)
{
    ByteWriter body;
    body.fill(6)  // reserved
        .be16(1)  // data reference
        .be16(fields.version)
        .be16(0)  // revision
        .be32(0)  // vendor
        .be16(fields.channels)
        .be16(fields.sampleSize)
        .be16(0)  // compression
        .be16(0)  // packet size
        .be32(fields.sampleRate);
    if (fields.version == 1) body.fill(16);  // samples per packet, bytes per packet, frame, sample
    return atom(type, body.bytes(children));
}

Bytes mdhd(uint32_t timeScale, uint64_t duration, uint8_t version)
{
    ByteWriter body;
    body.u8(version).be24(0);  // flags
    if (version == 1) {
        body.be64(0)  // creation time
            .be64(0)  // modification time
            .be32(timeScale)
            .be64(duration);
    } else {
        body.be32(0)  // creation time
            .be32(0)  // modification time
            .be32(timeScale)
            .be32(static_cast<uint32_t>(duration));
    }
    return atom("mdhd",
        body.be16(0x55C4)  // language: und
            .be16(0));     // quality
}

Bytes track(std::string_view handler, const Bytes& entry, const Bytes& mediaHeader)
{
    const Bytes stsd = atom("stsd", ByteWriter().be32(0).be32(1).bytes(entry));
    return atom("trak",
        {atom("tkhd", ByteWriter().fill(84)),
            atom("mdia",
                {mediaHeader, handlerAtom(handler),
                    atom("minf", {atom("smhd", ByteWriter().fill(8)), atom("stbl", {stsd})})})});
}

Bytes fileWithTracks(std::initializer_list<Bytes> tracks)
{
    return concat({ftyp(), atom("moov", {mvhd(1000, 2000), concat(tracks), udta({ilst({})})})});
}

MemoryRead readM4A(const Bytes& file) { return readFromMemory("song.m4a", file, aacGetFileInfo); }

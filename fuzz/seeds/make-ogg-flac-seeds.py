#!/usr/bin/env python3
"""Writes the flac and ogg fuzz seeds that no encoder makes: two streams woven into one file, a
comment packet over many small pages, Ogg FLAC with a picture packet, an Opus granule below its
pre-skip, and FLAC files with a cut comment block, an ID3v2 tag with a footer and the old COVERART
key. Rerun it after changing a seed:
    fuzz/seeds/make-ogg-flac-seeds.py
"""
import base64
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def crc(page):
    value = 0
    for byte in page:
        value ^= byte << 24
        for _ in range(8):
            value = ((value << 1) ^ 0x04C11DB7) if value & 0x80000000 else value << 1
            value &= 0xFFFFFFFF
    return value


def page(packet, serial, sequence, header_type=0, granule=0, continued=False):
    lacing = [255] * (len(packet) // 255) + [len(packet) % 255]
    head = b"OggS" + bytes([0, header_type | (1 if continued else 0)]) + struct.pack("<qII", granule, serial, sequence)
    raw = head + b"\0\0\0\0" + bytes([len(lacing)]) + bytes(lacing) + packet
    return raw[:22] + struct.pack("<I", crc(raw)) + raw[26:]


def pages_of(packet, serial, sequence, segments, header_type=0, granule=0):
    """One packet over pages of at most `segments` lacing values; only the last has the granule."""
    out = b""
    chunk = segments * 255
    parts = [packet[i:i + chunk] for i in range(0, len(packet), chunk)] or [b""]
    for i, part in enumerate(parts):
        last = i == len(parts) - 1
        lacing = [255] * (len(part) // 255) + ([len(part) % 255] if last else [])
        kind = (header_type if i == 0 else 1) | (4 if last and header_type & 4 else 0)
        head = b"OggS" + bytes([0, kind]) + struct.pack("<qII", granule if last else -1, serial, sequence + i)
        raw = head + b"\0\0\0\0" + bytes([len(lacing)]) + bytes(lacing) + part
        out += raw[:22] + struct.pack("<I", crc(raw)) + raw[26:]
    return out, sequence + len(parts)


def comments(vendor, items):
    body = struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", len(items))
    for item in items:
        body += struct.pack("<I", len(item)) + item
    return body


def vorbis_id(channels, rate):
    return b"\x01vorbis" + struct.pack("<IBIiiiBB", 0, channels, rate, 0, 64000, 0, 0xB8, 1)


def opus_head(channels, pre_skip):
    return b"OpusHead" + struct.pack("<BBHIhB", 1, channels, pre_skip, 48000, 0, 0)


def stream_info(rate, channels, bits, samples):
    packed = rate << 44 | (channels - 1) << 41 | (bits - 1) << 36 | samples
    return struct.pack(">HH", 4096, 4096) + b"\0" * 6 + packed.to_bytes(8, "big") + b"\0" * 16


def block(kind, body, last=False):
    return bytes([kind | (0x80 if last else 0)]) + len(body).to_bytes(3, "big") + body


png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">II", 8, 8) + bytes([8, 2, 0, 0, 0]) + b"\0" * 60


def picture_block(kind, data):
    mime = b"image/png"
    return struct.pack(">II", kind, len(mime)) + mime + struct.pack(">IIIIII", 0, 8, 8, 24, 0, len(data)) + data


def write(reader, name, data):
    folder = os.path.join(here, reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# --- ogg
woven = page(vorbis_id(1, 8000), 7, 0, header_type=2) + page(opus_head(2, 312), 9, 0, header_type=2)
woven += page(b"\x03vorbis" + comments(b"v", [b"TITLE=Ours"]) + b"\x01", 7, 1)
woven += page(b"OpusTags" + comments(b"o", [b"TITLE=Theirs"]), 9, 1)
woven += page(b"\x05vorbis" + b"\0" * 30, 7, 2)
woven += page(b"\0" * 100, 7, 3, header_type=4, granule=16000) + page(b"\0" * 100, 9, 2, header_type=4, granule=96312)
write("ogg", "two-streams-woven.ogg", woven)

many, sequence = pages_of(vorbis_id(2, 44100), 1, 0, 255, header_type=2)
more, sequence = pages_of(b"\x03vorbis" + comments(b"v", [b"TITLE=" + b"t" * 2000, b"ARTIST=A"]) + b"\x01", 1, sequence, 2)
many += more
more, sequence = pages_of(b"\x05vorbis" + b"\0" * 30, 1, sequence, 255)
many += more + page(b"\0" * 50, 1, sequence, header_type=4, granule=44100)
write("ogg", "comment-over-small-pages.ogg", many)

mapping = b"\x7fFLAC\x01\x00" + struct.pack(">H", 2) + b"fLaC" + block(0, stream_info(44100, 2, 24, 0))
ogg_flac = page(mapping, 3, 0, header_type=2)
ogg_flac += page(block(4, comments(b"v", [b"TITLE=F"])), 3, 1)
ogg_flac += page(block(6, picture_block(3, png), last=True), 3, 2)
ogg_flac += page(b"\xff\xf8" + b"\0" * 40, 3, 3, header_type=4, granule=44100)
write("ogg", "ogg-flac-with-picture.oga", ogg_flac)

opus = page(opus_head(1, 3840), 5, 0, header_type=2) + page(b"OpusTags" + comments(b"o", []), 5, 1)
opus += page(b"\0" * 60, 5, 2, header_type=4, granule=100)
write("ogg", "opus-granule-below-pre-skip.opus", opus)

# --- flac
info = block(0, stream_info(8000, 1, 16, 8000))
cut = b"fLaC" + info + block(4, comments(b"v", [b"TITLE=Whole", b"ARTIST=Cut off"]), last=True)
write("flac", "cut-comment-block.flac", cut[:-5])

tag = b"ID3" + bytes([4, 0, 0x10]) + bytes([0, 0, 0, 20]) + b"\0" * 20 + b"3DI" + bytes([4, 0, 0x10, 0, 0, 0, 20])
write("flac", "id3v2-with-footer.flac", tag + b"fLaC" + block(0, stream_info(22050, 1, 16, 22050), last=True) + b"\0" * 100)

cover = b"COVERART=" + base64.b64encode(png)
front = b"METADATA_BLOCK_PICTURE=" + base64.b64encode(picture_block(3, png))
write("flac", "cover-in-comments.flac",
      b"fLaC" + info + block(4, comments(b"v", [cover, front, b"DATE=2021-05-04", b"TRACKNUMBER=3/12"]), last=True)
      + b"\0" * 200)

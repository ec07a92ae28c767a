#!/usr/bin/env python3
"""Writes the mp3 fuzz seeds that no tagger or encoder makes: unsynchronised and compressed ID3v2
frames, a stale second tag, and "VBRI" and "Info" header frames. Each is a small tag in front of
the 1 s stream of tests/fixtures/id3v23-tdrc.mp3. Rerun it after changing a seed:
    fuzz/seeds/make-mp3-seeds.py
"""
import os
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
audio = open(os.path.join(root, "tests/fixtures/id3v23-tdrc.mp3"), "rb").read()[53:]


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def unsynchronised(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] == 0 or data[i + 1] >= 0xE0):
            out.append(0)
    return bytes(out)


def tag(major, body, flags=0):
    return b"ID3" + bytes([major, 0, flags]) + synchsafe(len(body)) + body


def frame24(identifier, content, flags=0):
    return identifier + synchsafe(len(content)) + flags.to_bytes(2, "big") + content


def frame23(identifier, content, flags=0):
    return identifier + len(content).to_bytes(4, "big") + flags.to_bytes(2, "big") + content


def mpeg1_frames(count, header_at_36=b""):
    """count 417-byte frames of MPEG-1 Layer III, 128 kbit/s, 44100 Hz; the first one holds header_at_36."""
    first = b"\xff\xfb\x90\x00" + bytes(32) + header_at_36
    first += bytes(417 - len(first))
    return first + (b"\xff\xfb\x90\x00" + bytes(413)) * (count - 1)


title16 = b"\x01\xff\xfe" + "Title".encode("utf-16-le") + b"\0\0"
artist = b"\x00Artist"
picture = b"\x00image/jpeg\x00\x03\x00" + b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + b"\x12\xff\x00\xff\xe1" * 30 + b"\xff\xd9"
seeds = {
    "unsync-frame-24.mp3": tag(4, frame24(b"TIT2", synchsafe(len(title16)) + unsynchronised(title16), 0x0003)
                               + frame24(b"TPE1", artist)) + audio,
    "unsync-tag-23.mp3": b"ID3\x03\x00\x80" + synchsafe(len(unsynchronised(frame23(b"TIT2", title16) + frame23(b"APIC", picture))))
                         + unsynchronised(frame23(b"TIT2", title16) + frame23(b"APIC", picture)) + audio,
    "compressed-23.mp3": tag(3, frame23(b"TIT2", len(title16).to_bytes(4, "big") + b"\x07" + zlib.compress(title16), 0x00A0)
                             + frame23(b"TPE1", artist)) + audio,
    "compressed-24.mp3": tag(4, frame24(b"APIC", synchsafe(len(picture)) + zlib.compress(picture), 0x0009)) + audio,
    "stale-second-tag.mp3": tag(4, frame24(b"TIT2", b"\x03New")) + tag(3, frame23(b"TIT2", b"\x00Old")) + audio,
    "vbri.mp3": mpeg1_frames(6, b"VBRI" + (1).to_bytes(2, "big") + (1105).to_bytes(2, "big") + (75).to_bytes(2, "big")
                             + (4250000).to_bytes(4, "big") + (8500).to_bytes(4, "big")),
    "info.mp3": mpeg1_frames(6, b"Info" + (15).to_bytes(4, "big") + (8500).to_bytes(4, "big") + (3544500).to_bytes(4, "big")),
}
for name, data in seeds.items():
    with open(os.path.join(here, "mp3", name), "wb") as out:
        out.write(data)

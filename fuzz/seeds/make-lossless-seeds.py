#!/usr/bin/env python3
"""Writes the TrueAudio, Monkey's Audio and TAK fuzz seeds that the fixtures do not show: a TTA
stream between an ID3v2.4 tag and an APEv2 tag with a cover, Monkey's Audio files of an old 24-bit
header and of a descriptor longer than 52 bytes, and a six-channel TAK file with padding and MD5
objects before its STREAMINFO and the APEv2 tag with a cover. Rerun it after changing a seed:
    fuzz/seeds/make-lossless-seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def ape_tag(items):
    body = b"".join(struct.pack("<II", len(v), f) + k + b"\0" + v for k, v, f in items)
    fields = struct.pack("<III", 2000, len(body) + 32, len(items))
    return b"APETAGEX" + fields + struct.pack("<I", 0xA0000000) + b"\0" * 8 + body + \
        b"APETAGEX" + fields + struct.pack("<I", 0x80000000) + b"\0" * 8


jpeg = b"\xff\xd8\xff\xc0\x00\x11\x08\x00\x02\x00\x03\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00" + b"\0" * 100 + b"\xff\xd9"
frames = b"TIT2" + synchsafe(6) + b"\0\0" + b"\3Front"
id3 = b"ID3\4\0\0" + synchsafe(len(frames)) + frames
tta = b"TTA1" + struct.pack("<HHHIII", 1, 2, 16, 44100, 441, 0) + b"\x3c" * 300
tag = ape_tag([(b"Title", b"Seed", 0), (b"Cover Art (Front)", b"cover.jpg\0" + jpeg, 2)])
with open(os.path.join(here, "tta", "id3v2-and-apev2.tta"), "wb") as f:
    f.write(id3 + tta + tag)
old = b"MAC " + struct.pack("<HHHHIIIII", 3950, 4000, 0x8, 2, 48000, 0, 0, 2, 1000)
with open(os.path.join(here, "ape", "old-header-24bit.ape"), "wb") as f:
    f.write(old + b"\x3c" * 300 + tag)
descriptor = b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 60, 24, 0, 0, 300, 0, 0) + b"\0" * 24
header = struct.pack("<HHIIIHHI", 5000, 0, 4096, 100, 3, 24, 6, 96000)
with open(os.path.join(here, "ape", "long-descriptor-6ch.ape"), "wb") as f:
    f.write(descriptor + header + b"\x3c" * 300)


def tak_object(kind, body):
    # The CRC's value is no matter to the reader: three bytes of it.
    body = body + b"\0\0\0" if body else body
    return bytes([kind]) + len(body).to_bytes(3, "little") + body


def low_bits_first(fields):
    value, at = 0, 0
    for field, count in fields:
        value |= (field & ((1 << count) - 1)) << at
        at += count
    return value.to_bytes((at + 7) // 8, "little")


info = low_bits_first([(4, 6), (0, 4), (4, 4), (96000, 35), (0, 3), (48000 - 6000, 18), (24 - 8, 5), (6 - 1, 4),
                       (1, 1), (0, 5), (1, 1)] + [(n, 6) for n in range(1, 7)])
tak = b"tBaK" + tak_object(5, b"\0" * 20) + tak_object(6, b"\x11" * 16) + tak_object(1, info) + tak_object(0, b"")
os.makedirs(os.path.join(here, "tak"), exist_ok=True)
with open(os.path.join(here, "tak", "six-channels-padding-md5.tak"), "wb") as f:
    f.write(tak + b"\xff\xa0" + b"\x3c" * 300 + tag)

#!/usr/bin/env python3
"""Writes the WavPack fuzz seeds that wavpack does not make: a large (24-bit size) sub-block before
the channel info and sample rate, odd sub-block sizes, and an APEv2 tag with a cover behind two
blocks. Rerun it after changing a seed:
    fuzz/seeds/make-wavpack-seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def sub_block(ident, data):
    words = (len(data) + 1) // 2
    head = bytes([ident | (0x40 if len(data) % 2 else 0) | (0x80 if words > 255 else 0)])
    head += struct.pack("<I", words)[:3] if words > 255 else bytes([words])
    return head + data + (b"\0" if len(data) % 2 else b"")


def block(flags, total, index, samples, subs):
    body = b"".join(subs)
    return b"wvpk" + struct.pack("<IHBBIIIII", 24 + len(body), 0x410, 0, 0, total, index, samples, flags, 0) + body


def ape_item(key, value, flags=0):
    return struct.pack("<II", len(value), flags) + key + b"\0" + value


def ape_tag(items):
    body = b"".join(items)
    fields = struct.pack("<IIII", 2000, len(body) + 32, len(items), 0x80000000)
    return b"APETAGEX" + fields[:12] + struct.pack("<I", 0xA0000000) + b"\0" * 8 + body + \
        b"APETAGEX" + fields[:12] + struct.pack("<I", 0x80000000) + b"\0" * 8


flags = 0x1 | (15 << 23) | 0x800
subs = [sub_block(0x21, b"RIFF" + b"\x11" * 600), sub_block(0x0D, b"\x06\x3f\x00"),
        sub_block(0x27, b"\xa8\x93\x00"), sub_block(0x0A, b"\x5a" * 301)]
jpeg = b"\xff\xd8\xff\xc0\x00\x11\x08\x00\x02\x00\x03\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00" + b"\0" * 100 + b"\xff\xd9"
stream = block(flags, 2000, 0, 1000, subs) + block(0x1 | (15 << 23) | 0x1000, 2000, 1000, 1000,
                                                   [sub_block(0x0A, b"\x5a" * 300)])
tag = ape_tag([ape_item(b"Title", b"Seed"), ape_item(b"Cover Art (Front)", b"cover.jpg\0" + jpeg, 2)])
with open(os.path.join(here, "wavpack", "large-sub-blocks-tagged.wv"), "wb") as f:
    f.write(stream + tag)

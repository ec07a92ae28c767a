#!/usr/bin/env python3
"""Writes the DSF and DSDIFF fuzz seeds that the fixtures do not show: an ID3v2.3 tag with a
picture at a DSF file's pointer, a DSDIFF file with its ID3 chunk behind the form, and one of
odd chunk sizes with their pad bytes. Rerun it after changing a seed:
    fuzz/seeds/make-dsd-seeds.py
"""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3(major, frames):
    body = b"".join(ident + (synchsafe(len(data)) if major == 4 else struct.pack(">I", len(data))) + b"\0\0" + data
                    for ident, data in frames)
    return b"ID3" + bytes([major, 0, 0]) + synchsafe(len(body)) + body


jpeg = b"\xff\xd8\xff\xc0\x00\x11\x08\x00\x02\x00\x03\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00\xff\xd9"
tag = id3(3, [(b"TIT2", b"\0Title"), (b"APIC", b"\0image/jpeg\0\x03\0" + jpeg)])
rate, samples = 2822400, 4096
data = b"\x69" * 1024
fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, 2, rate, 1, samples, 4096, 0)
body = fmt + b"data" + struct.pack("<Q", 12 + len(data)) + data
pointer = 28 + len(body)
os.makedirs(os.path.join(here, "dsf"), exist_ok=True)
with open(os.path.join(here, "dsf", "id3v23-picture.dsf"), "wb") as f:
    f.write(b"DSD " + struct.pack("<QQQ", 28, pointer + len(tag), pointer) + body + tag)


def chunk(ident, payload):
    return ident + struct.pack(">Q", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


def prop(channels):
    return chunk(b"PROP", b"SND " + chunk(b"FS  ", struct.pack(">I", rate)) +
                 chunk(b"CHNL", struct.pack(">H", channels) + b"SLFTSRGTC   "[:4 * channels]) +
                 chunk(b"CMPR", b"DSD \x0enot compressed\0"))


os.makedirs(os.path.join(here, "dff"), exist_ok=True)
form = chunk(b"FRM8", b"DSD " + chunk(b"FVER", struct.pack(">I", 0x01050000)) + prop(2) +
             chunk(b"DSD ", b"\x69" * 1024))
with open(os.path.join(here, "dff", "id3-behind-the-form.dff"), "wb") as f:
    f.write(form + chunk(b"ID3 ", id3(4, [(b"TIT2", b"\3Title"), (b"TPE1", b"\3Artist")])))
texts = chunk(b"DIIN", chunk(b"DIAR", struct.pack(">I", 5) + b"Odd A") + chunk(b"DITI", struct.pack(">I", 3) + b"Odd"))
with open(os.path.join(here, "dff", "odd-sizes-mono.dff"), "wb") as f:
    f.write(chunk(b"FRM8", b"DSD " + prop(1) + chunk(b"DSD ", b"\x69" * 1023) + texts))

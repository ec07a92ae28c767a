#!/usr/bin/python3
"""Makes a music library for the library benchmark, built like a real one: Artist/Album/NN Title.ext,
files of 100 KB to 1 MB (most of them small), every file with its own tags. Two mixes:
- "classic": 60% MP3, 25% m4a, 10% WAV, 5% AIFF, 31% with a cover of 20 to 600 KB;
- "linux" (the default): 32% FLAC (a quarter with a picture of 100 to 600 KB), 27% MP3, 13% m4a,
  10% Opus, 5% Ogg Vorbis, 5% WAV or AIFF, 2% DSF, 2% WavPack, 1% Monkey's Audio, 1% Matroska or
  WebM, 2% WMA; the others with covers as in the classic mix.

Each file starts from a real fixture and is grown the way real files are: an MPEG stream by more
of its own frames, an m4a by more sample data in its 'mdat', a WAV or AIFF by more sample data in
its 'data' or 'SSND' chunk, a cover by more entropy-coded data (JPEG) or another chunk (PNG) after
the headers that give its pixel size.

Each FLAC file is grown by more of its own frames, each Ogg file by more of its own audio pages,
numbered on and with their granule positions and checksums set again.

WavPack files are written by wavpack, Matroska, WebM and WMA files by ffmpeg (from noise, as long
as the file's size asks), DSF and Monkey's Audio files are laid out here as the tests' builders lay
them out; mutagen writes every tag but Matroska's, which ffmpeg writes with the cover attached.

With "real" sizes, each file is then grown to the size of a real track: MP3, m4a and the others
3 to 10 MB, FLAC, WAV and AIFF 20 to 40 MB, a third of them with a cover of 50 to 600 KB. The bytes
added are a hole (a sparse file) inside the audio data, where no reader of tags looks: between two
frames or pages, or at the end of the 'mdat', 'data' or 'SSND' chunk, whose size fields grow with
it. The headers, tags, covers and the last bytes are real data.

Usage: makeLibrary.py FIXTURES OUTPUT [COUNT] [classic|linux] [small|real]"""

import os
import random
import shutil
import struct
import sys

import base64
import io
import subprocess
import tempfile

from mutagen.aiff import AIFF
from mutagen.apev2 import APEv2, APEValue, BINARY
from mutagen.asf import ASF, ASFByteArrayAttribute
from mutagen.dsf import DSF
from mutagen.flac import FLAC, Picture
from mutagen.ogg import OggPage
from mutagen.oggopus import OggOpus
from mutagen.oggvorbis import OggVorbis
from mutagen.id3 import APIC, COMM, ID3, TALB, TCOM, TCON, TENC, TIT2, TPE1, TRCK, TYER, USLT
from mutagen.mp4 import MP4, MP4Cover

FIXTURES, OUTPUT = sys.argv[1], sys.argv[2]
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
MIX = sys.argv[4] if len(sys.argv) > 4 else "linux"
SIZES = sys.argv[5] if len(sys.argv) > 5 else "small"
if MIX not in ("classic", "linux"):
    sys.exit("makeLibrary.py: the mix is classic or linux, not %s" % MIX)
if SIZES not in ("small", "real"):
    sys.exit("makeLibrary.py: the sizes are small or real, not %s" % SIZES)
random.seed(2026)

KB = 1000
SMALLEST, LARGEST = 100 * KB, 1000 * KB
COVER_SMALLEST, COVER_LARGEST = 20 * KB, 600 * KB
COVER_SHARE = 0.31
TAGGED_SHARE = 0.90  # WAV files carry no picture
TRACKS_PER_ALBUM, ALBUMS_PER_ARTIST = 12, 4

MP3_BASES = ["cbr-128k-44100-stereo.mp3", "cbr-64k-no-info-frame.mp3", "mpeg2-layer3-22050-mono.mp3"]
M4A_BASES = ["moov-after-mdat.m4a", "moov-first.m4a", "aac-mono-22050-untagged.m4a"]
WAV_BASES = ["pcm-16bit-stereo.wav", "pcm-8bit-mono.wav", "pcm-24bit-extensible.wav", "pcm-16bit-list-info.wav"]
AIFF_BASES = ["stereo-16bit.aiff", "aifc-none-8000-mono.aifc"]
FLAC_BASES = ["flac-44100-stereo-untagged.flac", "flac-8000-mono-tagged.flac"]
OPUS_BASES = ["opus-48000-stereo-untagged.opus", "opus-8000-mono.opus"]
VORBIS_BASES = ["vorbis-22050-stereo-untagged.ogg", "vorbis-8000-mono.ogg"]
FLAC_COVER_SHARE = 0.25
FLAC_COVER_SMALLEST = 100 * KB
if SIZES == "real":
    COVER_SMALLEST = FLAC_COVER_SMALLEST = 50 * KB
    COVER_SHARE, FLAC_COVER_SHARE = 1 / 3 * TAGGED_SHARE, 1 / 3
MB = 1000 * KB
REAL_SIZES = {"flac": (20 * MB, 40 * MB), "wav": (20 * MB, 40 * MB), "aiff": (20 * MB, 40 * MB)}
REAL_SIZE = (3 * MB, 10 * MB)
ARTISTS = ["Zoë Müller", "The Quiet Hours", "Ana Łukasiewicz", "Kōji Tanaka", "Salt & Sand", "Up-Down", "Mårten"]
GENRES = ["Rock", "Jazz", "(17)", "Electronic", "Classical", "Pop", "(52)"]
WORDS = ["Blue", "Sky", "Night", "Café", "River", "Été", "Light", "Noir", "Echo", "Glass", "Road"]


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def file_size():
    """Most files are small, as in a real library: 100 KB times 10 to a power skewed towards 0."""
    return int(SMALLEST * 10 ** (random.random() ** 2))


def filler(count):
    """Bytes that hold no 0xFF, so that no padding reads as a marker or a frame sync."""
    return bytes(random.getrandbits(8) & 0xFE for _ in range(count)) if count < 4096 else \
        (bytes(random.getrandbits(8) & 0xFE for _ in range(4096)) * (count // 4096 + 1))[:count]


# Covers: the fixtures' own JPEG and PNG, grown after the headers that give the pixel size.
def fixture_covers():
    covers = []
    for name in ["apic-jpeg-front-cover.mp3", "apic-png.mp3"]:
        covers.append(ID3(os.path.join(FIXTURES, name)).getall("APIC")[0])
    return covers


COVERS = fixture_covers()


def cover_of_size(size):
    picture = random.choice(COVERS)
    data = picture.data
    if picture.mime == "image/jpeg":  # more scan data before the end marker
        grown = data[:-2] + filler(max(0, size - len(data))) + b"\xff\xd9"
    else:  # a private ancillary chunk after IHDR
        body = filler(max(0, size - len(data) - 12))
        chunk = struct.pack(">I", len(body)) + b"prVt" + body + b"\0\0\0\0"
        ihdr_end = 8 + 25
        grown = data[:ihdr_end] + chunk + data[ihdr_end:]
    return picture.mime, grown


# MPEG audio: the fixture's frames, repeated.
def mpeg_frames(data):
    start = 0
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        start = 10 + size
    end = len(data) - 128 if data[-128:-125] == b"TAG" else len(data)
    return data[start:end]


def grown_mp3(base, size):
    frames = mpeg_frames(fixture(base))
    return (frames * (size // len(frames) + 1))[:size]


# RIFF and IFF: the sample data chunk grown, every size field set again.
def chunks(data, offset, big_endian):
    form = ">I" if big_endian else "<I"
    while offset + 8 <= len(data):
        ident = data[offset:offset + 4]
        (length,) = struct.unpack(form, data[offset + 4:offset + 8])
        yield ident, data[offset + 8:offset + 8 + length]
        offset += 8 + length + (length & 1)


def grown_chunked(data, sample_chunk, size, big_endian):
    form = ">I" if big_endian else "<I"
    body = b""
    for ident, content in chunks(data, 12, big_endian):
        if ident == sample_chunk:
            content = (content * (size // max(1, len(content)) + 1))[:size]
            if len(content) & 1:
                content = content[:-1]
        body += ident + struct.pack(form, len(content)) + content + (b"\0" if len(content) & 1 else b"")
    return data[:4] + struct.pack(form, len(body) + 4) + data[8:12] + body


# MPEG-4: more sample data at the end of 'mdat', where no chunk offset points.
def grown_m4a(base, size):
    data = bytearray(fixture(base))
    offset = 0
    while offset + 8 <= len(data):
        (length,) = struct.unpack(">I", data[offset:offset + 4])
        if data[offset + 4:offset + 8] == b"mdat":
            extra = max(0, size - len(data))
            data[offset:offset + 4] = struct.pack(">I", length + extra)
            return bytes(data[:offset + length]) + filler(extra) + bytes(data[offset + length:])
        offset += length
    return bytes(data)


# FLAC: the metadata blocks as they are, then the fixture's frames repeated.
def grown_flac(base, size):
    data = fixture(base)
    offset = 4
    while True:
        header = data[offset]
        length = int.from_bytes(data[offset + 1:offset + 4], "big")
        offset += 4 + length
        if header & 0x80:
            break
    frames = data[offset:]
    audio = (frames * (max(0, size - offset) // len(frames) + 1))[:max(len(frames), size - offset)]
    # STREAMINFO's sample count grown with the frames, so that the rate stays the fixture's.
    head = bytearray(data[:offset])
    field = int.from_bytes(head[8 + 13:8 + 18], "big")
    samples = (field & 0xFFFFFFFFF) * len(audio) // len(frames)
    head[8 + 13:8 + 18] = ((field & ~0xFFFFFFFFF) | (samples & 0xFFFFFFFFF)).to_bytes(5, "big")
    return bytes(head) + audio


# Ogg: the header pages as they are, then the audio pages again and again, each copy numbered on,
# its granule positions moved on by the length of the pages before it; the last one ends the stream.
def grown_ogg(base, size):
    data = fixture(base)
    stream = io.BytesIO(data)
    pages = []
    while stream.tell() < len(data):
        pages.append(OggPage(stream))
    headers = [page for page in pages if page.position == 0]
    audio = [(page, page.position) for page in pages if page.position != 0]
    length = audio[-1][1]
    out = [page.write() for page in headers]
    total = sum(len(page) for page in out)
    sequence = headers[-1].sequence + 1
    copy = 0
    while copy == 0 or total < size:
        for index, (page, position) in enumerate(audio):
            page.sequence = sequence
            page.position = position + copy * length
            page.last = False
            sequence += 1
            out.append(page.write())
            total += len(out[-1])
        copy += 1
    last, position = audio[-1]
    last.last = True
    out[-1] = last.write()
    return b"".join(out)


def flac_picture(cover):
    picture = Picture()
    picture.type = 3
    picture.mime = cover[0]
    picture.data = cover[1]
    return picture


def vorbis_comments(tags, i):
    tags["TITLE"] = title(i)
    tags["ARTIST"] = random.choice(ARTISTS)
    tags["ALBUM"] = "Album %d" % (i // TRACKS_PER_ALBUM)
    tags["ALBUMARTIST"] = random.choice(ARTISTS)
    tags["COMPOSER"] = "Composer %d" % (i % 17)
    tags["DATE"] = str(1960 + i % 60)
    tags["GENRE"] = random.choice(GENRES)
    tags["COMMENT"] = "Comment %d" % i
    tags["TRACKNUMBER"] = str(i % TRACKS_PER_ALBUM + 1)
    tags["TRACKTOTAL"] = str(TRACKS_PER_ALBUM)
    tags["DISCNUMBER"] = "1"
    if i % 7 == 0:
        tags["LYRICS"] = "La la la %d\nCafé noir" % i


def tag_flac(path, i, cover):
    audio = FLAC(path)
    audio.delete()
    audio.clear_pictures()
    vorbis_comments(audio, i)
    if cover:
        audio.add_picture(flac_picture(cover))
    audio.save()


def tag_ogg(kind):
    def tagger(path, i, cover):
        audio = kind(path)
        audio.delete()
        vorbis_comments(audio, i)
        if cover:
            audio["METADATA_BLOCK_PICTURE"] = base64.b64encode(flac_picture(cover).write()).decode("ascii")
        audio.save()
    return tagger


def title(i):
    return " ".join(random.sample(WORDS, 2)) + " %d" % i


def id3_frames(tags, i, cover):
    tags.add(TIT2(encoding=3, text=title(i)))
    tags.add(TPE1(encoding=1, text=random.choice(ARTISTS)))
    tags.add(TALB(encoding=0 if i % 5 else 1, text="Album %d" % (i // TRACKS_PER_ALBUM)))
    tags.add(TCOM(encoding=1, text="Composer %d" % (i % 17)))
    tags.add(TENC(encoding=0, text="LAME 3.100"))
    tags.add(TCON(encoding=0, text=random.choice(GENRES)))
    tags.add(TRCK(encoding=0, text="%d/%d" % (i % TRACKS_PER_ALBUM + 1, TRACKS_PER_ALBUM)))
    tags.add(TYER(encoding=0, text=str(1960 + i % 60)))
    tags.add(COMM(encoding=0, lang="eng", desc="", text="Comment %d" % i))
    if i % 7 == 0:
        tags.add(USLT(encoding=1, lang="eng", desc="", text="La la la %d\nCafé noir" % i))
    if cover:
        tags.add(APIC(encoding=0, mime=cover[0], type=3, desc="", data=cover[1]))


def tag_mp3(path, i, cover):
    tags = ID3()
    id3_frames(tags, i, cover)
    tags.save(path, v2_version=3 if i % 2 else 4)


def tag_dsf(path, i, cover):
    audio = DSF(path)
    audio.add_tags()
    id3_frames(audio.tags, i, cover)
    audio.save()


def tag_ape(path, i, cover):
    tags = APEv2()
    tags["Title"] = title(i)
    tags["Artist"] = random.choice(ARTISTS)
    tags["Album"] = "Album %d" % (i // TRACKS_PER_ALBUM)
    tags["Composer"] = "Composer %d" % (i % 17)
    tags["Year"] = str(1960 + i % 60)
    tags["Genre"] = random.choice(GENRES)
    tags["Comment"] = "Comment %d" % i
    tags["Track"] = "%d/%d" % (i % TRACKS_PER_ALBUM + 1, TRACKS_PER_ALBUM)
    if cover:
        name = b"cover.jpg" if cover[0] == "image/jpeg" else b"cover.png"
        tags["Cover Art (Front)"] = APEValue(name + b"\0" + cover[1], BINARY)
    tags.save(path)


def tag_wma(path, i, cover):
    audio = ASF(path)
    audio["Title"] = title(i)
    audio["Author"] = random.choice(ARTISTS)
    audio["WM/AlbumTitle"] = "Album %d" % (i // TRACKS_PER_ALBUM)
    audio["WM/AlbumArtist"] = random.choice(ARTISTS)
    audio["WM/Composer"] = "Composer %d" % (i % 17)
    audio["WM/Year"] = str(1960 + i % 60)
    audio["WM/Genre"] = random.choice(GENRES)
    audio["WM/TrackNumber"] = str(i % TRACKS_PER_ALBUM + 1)
    if cover:
        mime = cover[0].encode("utf-16-le") + b"\0\0"
        picture = struct.pack("<BI", 3, len(cover[1])) + mime + b"\0\0" + cover[1]
        audio["WM/Picture"] = [ASFByteArrayAttribute(picture)]
    audio.save()


def tag_m4a(path, i, cover):
    tags = MP4(path)
    tags.clear()
    tags["\xa9nam"] = title(i)
    tags["\xa9ART"] = random.choice(ARTISTS)
    tags["\xa9alb"] = "Album %d" % (i // TRACKS_PER_ALBUM)
    tags["\xa9wrt"] = "Composer %d" % (i % 17)
    tags["\xa9day"] = str(1960 + i % 60)
    tags["\xa9too"] = "Lavf60"
    tags["\xa9cmt"] = "Comment %d" % i
    tags["trkn"] = [(i % TRACKS_PER_ALBUM + 1, TRACKS_PER_ALBUM)]
    if cover:
        kind = MP4Cover.FORMAT_JPEG if cover[0] == "image/jpeg" else MP4Cover.FORMAT_PNG
        tags["covr"] = [MP4Cover(cover[1], imageformat=kind)]
    tags.save()


def tag_aiff(path, i, cover):
    audio = AIFF(path)
    if audio.tags is None:
        audio.add_tags()
    audio.tags.add(TIT2(encoding=1, text=title(i)))
    audio.tags.add(TPE1(encoding=1, text=random.choice(ARTISTS)))
    audio.tags.add(TALB(encoding=0, text="Album %d" % (i // TRACKS_PER_ALBUM)))
    audio.tags.add(TRCK(encoding=0, text="%d/%d" % (i % TRACKS_PER_ALBUM + 1, TRACKS_PER_ALBUM)))
    if cover:
        audio.tags.add(APIC(encoding=0, mime=cover[0], type=3, desc="", data=cover[1]))
    audio.save(v2_version=3)


# Of every 100 files of the linux mix; the files of a kind are spread over the library, so that
# a small one (the CI's smoke run) holds most kinds too.
LINUX_SHARES = [("flac", 32), ("mp3", 27), ("m4a", 13), ("opus", 10), ("vorbis", 5), ("wav", 5), ("dsf", 2),
                ("wavpack", 2), ("ape", 1), ("matroska", 1), ("wma", 2)]
LINUX_SLOTS = [kind for kind, share in LINUX_SHARES for _ in range(share)]


def kind_of(i):
    share = i % 20
    if MIX == "classic":  # 12 MP3, 5 m4a, 2 WAV, 1 AIFF of every 20
        return "mp3" if share < 12 else "m4a" if share < 17 else "wav" if share < 19 else "aiff"
    kind = LINUX_SLOTS[i * 37 % 100]
    if kind == "wav":
        return "wav" if (i // 100) % 2 else "aiff"
    if kind == "matroska":
        return "webm" if (i // 100) % 2 else "mka"
    return kind


def pick_cover(kind, size):
    """The cover a file gets, if any, and the file's size grown to hold it."""
    if kind in ("wav", "webm"):  # WebM holds no attachments
        return None, size
    if kind == "flac":
        if random.random() >= FLAC_COVER_SHARE:
            return None, size
        smallest = FLAC_COVER_SMALLEST
    else:
        if random.random() >= COVER_SHARE / TAGGED_SHARE:
            return None, size
        smallest = COVER_SMALLEST
    cover_size = int(smallest * (COVER_LARGEST / smallest) ** (random.random() ** 2))
    size = min(LARGEST, max(size, cover_size + SMALLEST // 2))
    return cover_of_size(min(cover_size, size - SMALLEST // 2)), size


SUFFIXES = {"mp3": ".mp3", "m4a": ".m4a", "wav": ".wav", "aiff": ".aiff", "flac": ".flac", "opus": ".opus",
            "vorbis": ".ogg", "dsf": ".dsf", "wavpack": ".wv", "ape": ".ape", "mka": ".mka", "webm": ".webm",
            "wma": ".wma"}
# Encoded at 128 kbit/s: 16,000 bytes a second of noise, which no encoder makes much smaller.
ENCODED_BYTES_PER_SECOND = 16000


# DSF: DSD64 stereo in blocks of 4096 bytes a channel, as the tests lay it out.
def dsf_file(size):
    channels, block, rate = 2, 4096, 2822400
    blocks = max(1, size // (block * channels))
    data = filler(block * blocks * channels)
    samples = block * blocks * 8
    fmt = b"fmt " + struct.pack("<QIIIIIIQII", 52, 1, 0, 2, channels, rate, 1, samples, block, 0)
    body = fmt + b"data" + struct.pack("<Q", 12 + len(data)) + data
    return b"DSD " + struct.pack("<QQQ", 28, 28 + len(body), 0) + body


# Monkey's Audio 3.99: descriptor, header and a seek table of one entry, frames of filler; the
# frame count matches the bytes at the fixture's rate of about 1.4 MB a minute.
def ape_file(size):
    blocks_per_frame = 73728
    frames = max(1, size // 200000)
    data = filler(max(1000, size - 100))
    descriptor = b"MAC " + struct.pack("<HHIIIIIII", 3990, 0, 52, 24, 4, 0, len(data), 0, 0) + b"\0" * 16
    header = struct.pack("<HHIIIHHI", 2000, 0, blocks_per_frame, 22050, frames, 16, 2, 44100)
    return descriptor + header + struct.pack("<I", 80) + data


# Real sizes: a hole inserted at a place inside the audio data, and the size fields that cover it.
def with_hole(path, at, hole, fields):
    """fields: (offset, struct format) of size fields that grow by the hole."""
    with open(path, "r+b") as f:
        for offset, form in fields:
            f.seek(offset)
            (value,) = struct.unpack(form, f.read(struct.calcsize(form)))
            f.seek(offset)
            f.write(struct.pack(form, value + hole))
        f.seek(at)
        tail = f.read()
        f.truncate(at)
        f.truncate(at + hole)
        f.seek(at + hole)
        f.write(tail)


def ogg_page_middle(data):
    """The start of the middle one of the audio pages, none of which is the last."""
    offset, audio = 0, []
    while offset + 27 <= len(data) and data[offset:offset + 4] == b"OggS":
        segments = data[offset + 26]
        length = 27 + segments + sum(data[offset + 27:offset + 27 + segments])
        if struct.unpack("<q", data[offset + 6:offset + 14])[0] > 0:
            audio.append(offset)
        offset += length
    return audio[len(audio) // 2] if len(audio) > 1 else None


def grow_to_real_size(path, kind):
    smallest, largest = REAL_SIZES.get(kind, REAL_SIZE)
    with open(path, "rb") as f:
        data = f.read()
    hole = max(0, random.randint(smallest, largest) - len(data))
    if hole == 0:
        return
    if kind == "mp3":
        start = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]) if data[:3] == b"ID3" else 0
        with_hole(path, start + (len(data) - start) // 2, hole, [])
    elif kind == "flac":
        offset = 4
        while offset + 4 <= len(data):
            header = data[offset]
            offset += 4 + int.from_bytes(data[offset + 1:offset + 4], "big")
            if header & 0x80:
                break
        with_hole(path, offset + (len(data) - offset) // 2, hole, [])
    elif kind in ("opus", "vorbis"):
        middle = ogg_page_middle(data)
        if middle is not None:
            with_hole(path, middle, hole, [])
    elif kind == "m4a":
        offset = 0
        while offset + 8 <= len(data):
            (length,) = struct.unpack(">I", data[offset:offset + 4])
            if length < 8:
                return
            if data[offset + 4:offset + 8] == b"mdat":
                with_hole(path, offset + length, hole, [(offset, ">I")])
                return
            offset += length
    elif kind in ("wav", "aiff"):
        big = kind == "aiff"
        form, chunk = (">I", b"SSND") if big else ("<I", b"data")
        hole -= hole & 1
        offset = 12
        while offset + 8 <= len(data):
            (length,) = struct.unpack(form, data[offset + 4:offset + 8])
            if data[offset:offset + 4] == chunk:
                end = offset + 8 + length
                if length & 1:
                    return  # a pad byte would have to move
                with_hole(path, end, hole, [(4, form), (offset + 4, form)])
                return
            offset += 8 + length + (length & 1)


def run(*command):
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def wav_header(data_bytes, rate=44100, channels=2):
    return b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", data_bytes)


# WavPack by wavpack itself, from noise that it can hardly pack.
def wavpack_file(size):
    with tempfile.TemporaryDirectory() as folder:
        source, packed = os.path.join(folder, "in.wav"), os.path.join(folder, "out.wv")
        pcm = (max(4, size) // 4) * 4
        with open(source, "wb") as f:
            f.write(wav_header(pcm) + filler(pcm))
        run("wavpack", "-q", "-y", source, "-o", packed)
        with open(packed, "rb") as f:
            return f.read()


def ffmpeg_file(kind, size, i=0, cover=None):
    """WMA, or Opus in Matroska or Vorbis in WebM with ffmpeg's tags and the cover attached."""
    seconds = max(1.0, size / ENCODED_BYTES_PER_SECOND)
    codec = {"wma": ["-c:a", "wmav2"], "mka": ["-c:a", "libopus"], "webm": ["-c:a", "libvorbis"]}[kind]
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "out" + SUFFIXES[kind])
        command = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   "anoisesrc=d=%.3f:c=white:r=48000:a=0.5:seed=%d" % (seconds, i), "-ac", "2"]
        if kind != "wma":
            command += ["-metadata", "title=" + title(i), "-metadata", "artist=" + random.choice(ARTISTS),
                        "-metadata", "album=Album %d" % (i // TRACKS_PER_ALBUM), "-metadata",
                        "date=%d" % (1960 + i % 60), "-metadata", "genre=" + random.choice(GENRES),
                        "-metadata", "track=%d" % (i % TRACKS_PER_ALBUM + 1)]
            if cover and kind == "mka":
                picture = os.path.join(folder, "cover.jpg" if cover[0] == "image/jpeg" else "cover.png")
                with open(picture, "wb") as f:
                    f.write(cover[1])
                command += ["-attach", picture, "-metadata:s:t", "mimetype=" + cover[0]]
        run(*(command + codec + ["-b:a", "128k", out]))
        with open(out, "rb") as f:
            return f.read()


def made(kind, audio_size):
    """The file's bytes before tagging, and the function that tags it."""
    if kind == "mp3":
        return grown_mp3(random.choice(MP3_BASES), audio_size), tag_mp3
    if kind == "m4a":
        return grown_m4a(random.choice(M4A_BASES), audio_size), tag_m4a
    if kind == "wav":
        return grown_chunked(fixture(random.choice(WAV_BASES)), b"data", audio_size, False), None
    if kind == "aiff":
        return grown_chunked(fixture(random.choice(AIFF_BASES)), b"SSND", audio_size, True), tag_aiff
    if kind == "flac":
        return grown_flac(random.choice(FLAC_BASES), audio_size), tag_flac
    if kind == "opus":
        return grown_ogg(random.choice(OPUS_BASES), audio_size), tag_ogg(OggOpus)
    if kind == "dsf":
        return dsf_file(audio_size), tag_dsf
    if kind == "ape":
        return ape_file(audio_size), tag_ape
    if kind == "wavpack":
        return wavpack_file(audio_size), tag_ape
    if kind == "wma":
        return ffmpeg_file(kind, audio_size), tag_wma
    return grown_ogg(random.choice(VORBIS_BASES), audio_size), tag_ogg(OggVorbis)


def main():
    if os.path.exists(OUTPUT):
        shutil.rmtree(OUTPUT)
    total = 0
    covered = 0
    for i in range(COUNT):
        kind = kind_of(i)
        cover, size = pick_cover(kind, file_size())
        covered += cover is not None
        audio_size = size - (len(cover[1]) if cover else 0)
        if kind in ("mka", "webm"):  # ffmpeg writes the tags and attaches the cover (Matroska only)
            data, tagger = ffmpeg_file(kind, audio_size, i, cover), None
        else:
            data, tagger = made(kind, audio_size)
        album = i // TRACKS_PER_ALBUM
        folder = os.path.join(OUTPUT, "Artist %03d" % (album // ALBUMS_PER_ARTIST), "Album %03d" % album)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%02d %s%s" % (i % TRACKS_PER_ALBUM + 1, title(i), SUFFIXES[kind]))
        with open(path, "wb") as f:
            f.write(data)
        if tagger:
            tagger(path, i, cover)
        if SIZES == "real":
            grow_to_real_size(path, kind)
        total += os.path.getsize(path)
    print("made %d files (%s mix, %s sizes), %.0f MB, %d with a cover, in %s" % (COUNT, MIX, SIZES, total / 1e6,
                                                                                 covered, OUTPUT))


main()

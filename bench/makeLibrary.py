#!/usr/bin/python3
"""Makes a music library for the library benchmark from the real fixtures: nested folders of
artist/album/track files, about 60% MP3, 25% m4a, 10% WAV, 5% AIFF, a third with a cover picture,
every file with its own tags.

Usage: makeLibrary.py FIXTURES OUTPUT [COUNT]"""

import os
import random
import shutil
import sys

from mutagen.aiff import AIFF
from mutagen.id3 import ID3NoHeaderError, APIC, COMM, ID3, TALB, TCOM, TCON, TENC, TIT2, TPE1, TRCK, TYER, USLT
from mutagen.mp4 import MP4, MP4Cover

FIXTURES, OUTPUT = sys.argv[1], sys.argv[2]
COUNT = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
random.seed(2026)

MP3_BASES = ["cbr-128k-44100-stereo.mp3", "vbr-xing-lame.mp3", "mpeg2-layer3-22050-mono.mp3", "cbr-64k-no-info-frame.mp3"]
M4A_BASES = ["moov-after-mdat.m4a", "moov-first.m4a", "aac-mono-22050-untagged.m4a"]
WAV_BASES = ["pcm-8bit-mono.wav", "alaw-8000-mono.wav", "pcm-6ch-5.1-extensible.wav", "pcm-16bit-stereo.wav"]
AIFF_BASES = ["aifc-none-8000-mono.aifc", "stereo-16bit.aiff"]
ARTISTS = ["Zoë Müller", "The Quiet Hours", "Ana Łukasiewicz", "Kōji Tanaka", "Salt & Sand", "Up/Down", "Mårten"]
GENRES = ["Rock", "Jazz", "(17)", "Electronic", "Classical", "Pop", "(52)"]
WORDS = ["Blue", "Sky", "Night", "Café", "River", "Été", "Light", "Noir", "Echo", "Glass", "Road"]


def fixture(name):
    return os.path.join(FIXTURES, name)


def cover_bytes():
    """The JPEG and PNG covers, cut out of the fixtures that hold them."""
    covers = []
    for name in ["apic-jpeg-front-cover.mp3", "apic-png.mp3"]:
        tags = ID3(fixture(name))
        covers.append(tags.getall("APIC")[0])
    return covers


COVERS = cover_bytes()


def title(i):
    return " ".join(random.sample(WORDS, 2)) + " %d" % i


def tag_mp3(path, i, with_cover):
    tags = ID3()
    tags.add(TIT2(encoding=3, text=title(i)))
    tags.add(TPE1(encoding=1, text=random.choice(ARTISTS)))
    tags.add(TALB(encoding=0 if i % 5 else 1, text="Album %d" % (i // 12)))
    tags.add(TCOM(encoding=1, text="Composer %d" % (i % 17)))
    tags.add(TENC(encoding=0, text="LAME 3.100"))
    tags.add(TCON(encoding=0, text=random.choice(GENRES)))
    tags.add(TRCK(encoding=0, text="%d/12" % (i % 12 + 1)))
    tags.add(TYER(encoding=0, text=str(1960 + i % 60)))
    tags.add(COMM(encoding=0, lang="eng", desc="", text="Comment %d" % i))
    if i % 7 == 0:
        tags.add(USLT(encoding=1, lang="eng", desc="", text="La la la %d\nCafé noir" % i))
    if with_cover:
        cover = COVERS[i % 2]
        tags.add(APIC(encoding=0, mime=cover.mime, type=3, desc="", data=cover.data))
    tags.save(path, v2_version=3 if i % 2 else 4)


def tag_m4a(path, i, with_cover):
    tags = MP4(path)
    tags.clear()
    tags["\xa9nam"] = title(i)
    tags["\xa9ART"] = random.choice(ARTISTS)
    tags["\xa9alb"] = "Album %d" % (i // 12)
    tags["\xa9wrt"] = "Composer %d" % (i % 17)
    tags["\xa9day"] = str(1960 + i % 60)
    tags["\xa9too"] = "Lavf60"
    tags["\xa9cmt"] = "Comment %d" % i
    tags["trkn"] = [(i % 12 + 1, 12)]
    if with_cover:
        cover = COVERS[i % 2]
        kind = MP4Cover.FORMAT_JPEG if cover.mime == "image/jpeg" else MP4Cover.FORMAT_PNG
        tags["covr"] = [MP4Cover(cover.data, imageformat=kind)]
    tags.save()


def tag_aiff(path, i, with_cover):
    audio = AIFF(path)
    if audio.tags is None:
        audio.add_tags()
    audio.tags.add(TIT2(encoding=1, text=title(i)))
    audio.tags.add(TPE1(encoding=1, text=random.choice(ARTISTS)))
    audio.tags.add(TALB(encoding=0, text="Album %d" % (i // 12)))
    audio.tags.add(TRCK(encoding=0, text="%d/12" % (i % 12 + 1)))
    if with_cover:
        cover = COVERS[i % 2]
        audio.tags.add(APIC(encoding=0, mime=cover.mime, type=3, desc="", data=cover.data))
    audio.save(v2_version=3)


def main():
    if os.path.exists(OUTPUT):
        shutil.rmtree(OUTPUT)
    for i in range(COUNT):
        share = i % 20  # 12 MP3, 5 m4a, 2 WAV, 1 AIFF of every 20
        if share < 12:
            base, suffix, tagger = random.choice(MP3_BASES), ".mp3", tag_mp3
        elif share < 17:
            base, suffix, tagger = random.choice(M4A_BASES), ".m4a", tag_m4a
        elif share < 19:
            base, suffix, tagger = random.choice(WAV_BASES), ".wav", None
        else:
            base, suffix, tagger = random.choice(AIFF_BASES), ".aiff", tag_aiff
        album = i // 12  # twelve tracks an album, four albums an artist
        folder = os.path.join(OUTPUT, "Artist %03d" % (album // 4), "Album %03d" % album)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%04d %s%s" % (i, title(i).replace("/", "-"), suffix))
        shutil.copyfile(fixture(base), path)
        if suffix == ".mp3":
            try:
                ID3(path).delete()  # the copy's own tag goes
            except ID3NoHeaderError:
                pass
        if tagger:
            tagger(path, i, i % 3 == 0)
    print("made %d files in %s" % (COUNT, OUTPUT))


main()

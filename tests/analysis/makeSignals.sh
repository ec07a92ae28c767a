#!/usr/bin/env bash
# Makes the analysis tests' signals in DIR, once: noise and tones through real encoders, resamplers
# and bit-depth changes, and damaged copies. Several test processes may call it at once.
# Usage: makeSignals.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
# The stamp holds this script's checksum, so that a changed script makes the signals again.
stamp=$(sha256sum "$0" | cut -d' ' -f1)
[ "$(cat "$dir/.done" 2>/dev/null)" = "$stamp" ] && exit 0
cd "$dir"
ff() { ffmpeg -nostdin -v error -y "$@"; }

# Full-band white noise with a low and a high tone, about -12 dBFS, 3 seconds.
mix="[0][1][2]amix=inputs=3:normalize=0,volume=0.5"
ff -f lavfi -i "anoisesrc=d=3:c=white:r=44100:a=0.1:s=7" -f lavfi -i "sine=f=440:d=3:r=44100" \
  -f lavfi -i "sine=f=5000:d=3:r=44100" -filter_complex "$mix,aformat=channel_layouts=stereo" \
  -c:a pcm_s16le genuine.wav
ff -i genuine.wav -c:a flac genuine.flac
ff -i genuine.wav -ac 1 -c:a flac genuine-mono.flac
# A DC offset of a tenth of full scale.
ff -i genuine.wav -af "dcshift=0.1" -c:a flac -sample_fmt s16 dc-offset.flac
# Real 24-bit content: the noise made at 24 bits.
ff -f lavfi -i "anoisesrc=d=3:c=white:r=48000:a=0.1:s=9" -af "aformat=channel_layouts=stereo" \
  -c:a flac -sample_fmt s32 -bits_per_raw_sample 24 genuine-24.flac
# Music-like roll-off: the noise through a gentle first-order low-pass, its top octaves quiet.
ff -i genuine.wav -af "lowpass=f=3000:p=1" -c:a flac quiet-top.flac
# Loudness that steps down by 10 dB after 8 seconds, long enough for a loudness range and a DR value.
ff -f lavfi -i "anoisesrc=d=16:c=pink:r=44100:a=0.2:s=5" \
  -af "volume='if(lt(t,8),1,0.316)':eval=frame,aformat=channel_layouts=stereo" -c:a flac -sample_fmt s16 steps.flac
# Digital silence and a file too short for most measures.
ff -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 3 -c:a flac -sample_fmt s16 silence.flac
ff -i genuine.wav -t 0.4 -c:a flac short.flac

# Lossy encoders, decoded back into FLAC.
lame --quiet -b 128 genuine.wav lame.mp3
ff -i lame.mp3 -c:a flac -sample_fmt s16 from-mp3.flac
ff -i genuine.wav -c:a aac -b:a 128k aac.m4a
ff -i aac.m4a -c:a flac -sample_fmt s16 from-aac.flac
oggenc --quiet -q 3 -o vorbis.ogg genuine.wav 2>/dev/null
ff -i vorbis.ogg -c:a flac -sample_fmt s16 from-vorbis.flac
opusenc --quiet --bitrate 96 genuine.wav opus.opus 2>/dev/null
ff -i opus.opus -c:a flac -sample_fmt s16 from-opus.flac
# The MP3 upsampled to 96 kHz as well: both hold, the lossy source wins.
sox from-mp3.flac -r 96000 from-mp3-96k.flac

# Lower rates resampled up with sox, and 16 bits stored in 24.
sox genuine.wav -r 22050 low-22050.wav
sox low-22050.wav -r 44100 upsampled-22050.flac
sox genuine.wav -r 96000 -b 24 upsampled-44100.flac
sox genuine.wav -b 24 padded.flac

# Damaged copies: cut in the middle, and a run of garbage over a third of the frames.
head -c "$(($(stat -c %s genuine.flac) / 2))" genuine.flac >cut.flac
cp genuine.flac garbage.flac
size=$(stat -c %s garbage.flac)
head -c $((size / 3)) /dev/urandom | dd of=garbage.flac bs=1 seek=$((size / 3)) conv=notrunc status=none
# Its metadata blocks whole and not one frame: tags to read, nothing to decode.
python3 - <<'PY'
data = open("genuine.flac", "rb").read()
open("headers-only.flac", "wb").write(data[:data.index(b"\xff\xf8", 4)])
PY
printf 'not audio at all\n' >not-audio.flac
: >empty.flac

printf '%s\n' "$stamp" >.done

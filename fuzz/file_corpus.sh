#!/bin/sh
# Makes the seed corpus of the file fuzzer (fuzz/corpus/file): tiny files, a
# few hundred bytes each, in the containers and encodings libsndfile reads,
# made with sox and ffmpeg. Each is a short tone (80 frames at 8 kHz, longer
# where a codec needs whole frames); the set also holds a file without
# samples, one of three channels and damaged ones (cut off, header lengths
# beyond the data). Regression inputs that a fuzzing run found are kept in
# the same directory under names of their own and are not made here, as are
# hand-made headers (sample rates the tool refuses or barely takes) and an
# Apple Lossless CAF file written by libsndfile (caf-alac16.caf).
# usage: fuzz/file_corpus.sh [DIR]      (default: fuzz/corpus/file)
set -e
out=${1:-$(dirname "$0")/corpus/file}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tone() { sox -n -r "${2:-8000}" -c "${3:-1}" "$tmp/tone.wav" synth "${1:-0.01}" sine 440 sine 660 gain -3; }
s() { # s NAME [sox output options...]: the tone as NAME
    name=$1; shift
    sox -q "$tmp/tone.wav" "$@" "$out/$name"
}
f() { # f NAME [ffmpeg output options...]
    name=$1; shift
    ffmpeg -loglevel error -y -i "$tmp/tone.wav" "$@" "$out/$name"
}

tone
s wav-u8.wav -b 8 -e unsigned
s wav-s16.wav -b 16
s wav-s24.wav -b 24
s wav-s32.wav -b 32
s wav-float.wav -b 32 -e floating-point
s wav-double.wav -b 64 -e floating-point
s wav-alaw.wav -e a-law
s wav-ulaw.wav -e u-law
s wav-ima-adpcm.wav -e ima-adpcm
s wav-ms-adpcm.wav -e ms-adpcm
s wav-gsm.wav -e gsm-full-rate
s aiff-s8.aiff -b 8
s aiff-s16.aiff -b 16
s aiff-s24.aiff -b 24
s aiff-s32.aiff -b 32
s aifc-float.aifc -b 32 -e floating-point
s au-s16.au -b 16
s au-ulaw.au -e u-law
s caf-s16.caf -b 16
s caf-float.caf -b 32 -e floating-point
s flac-s8.flac -b 8
s flac-s16.flac -b 16
s flac-s24.flac -b 24
s w64-s16.w64 -b 16
s voc-u8.voc -b 8
s ircam-s16.sf -b 16
for ext in sph avr htk sds xi paf mat4 mat5 pvf; do s "other-s16.$ext" -b 16; done
s other-s8.8svx -b 8
s other-alaw.wve -e a-law
f caf-alac-other-writer.caf -c:a alac
f rf64-s16.wav -c:a pcm_s16le -rf64 always
f aiff-be-s16.aiff -c:a pcm_s16be
f caf-alaw.caf -c:a pcm_alaw
tone 0.05
f ogg-vorbis.ogg -c:a libvorbis -q:a 0
f opus.opus -c:a libopus -b:a 8k -ar 8000
f mp3.mp3 -c:a libmp3lame -b:a 8k
tone 0.01 8000 2
s wav-s16-stereo.wav -b 16
s flac-s24-stereo.flac -b 24
s aiff-float-stereo.aifc -b 32 -e floating-point
tone 0.01 8000 3
s wav-s16-3ch.wav -b 16
tone 0.01 96000 1
s wav-s24-96k.wav -b 24
tone
sox -q "$tmp/tone.wav" "$out/wav-empty.wav" trim 0 0
# Damaged: cut off inside the data, inside the header; a data length past the end.
head -c 100 "$out/wav-s16.wav" > "$out/wav-s16-cut.wav"
head -c 30 "$out/wav-s16.wav" > "$out/wav-header-cut.wav"
head -c 200 "$out/flac-s16.flac" > "$out/flac-s16-cut.flac"
head -c 150 "$out/aiff-s16.aiff" > "$out/aiff-s16-cut.aiff"
head -c 300 "$out/ogg-vorbis.ogg" > "$out/ogg-vorbis-cut.ogg"
# Cut inside the data in the containers that state the data's length: the
# header announces more audio than the file holds.
for f in w64-s16.w64 rf64-s16.wav caf-s16.caf aiff-s24.aiff au-s16.au wav-ms-adpcm.wav wav-ima-adpcm.wav; do
    head -c $(($(stat -c %s "$out/$f") - 60)) "$out/$f" > "$out/cut-data-$f"
done
# An AU header whose data size is unknown (0xFFFFFFFF), as a writer to a
# pipe leaves it: no length, whole.
{ head -c 8 "$out/au-s16.au"; printf '\377\377\377\377'; tail -c +13 "$out/au-s16.au"; } > "$out/au-s16-streamed.au"
# Cut off after the header: a FLAC stream without frames and an Ogg Vorbis
# stream without audio pages decode to nothing without a decoding error.
head -c 66 "$out/flac-s16.flac" > "$out/flac-s16-headers-only.flac"
head -c $(($(stat -c %s "$out/ogg-vorbis.ogg") - 100)) "$out/ogg-vorbis.ogg" > "$out/ogg-vorbis-headers-only.ogg"
ls "$out" | wc -l

#!/bin/sh
# Writes the audio tests' Ogg Vorbis fixtures into $1 (made at build time
# with sox and oggenc; nothing binary is kept in the repository).
#   tone_0_3 / tone_0_7 / tone_1_0 / tone_1_5   stereo 44.1 kHz, in seconds
#   frames_88200    exactly 88,200 stereo frames (2.0 s)
#   tone_2_01       2.01 s stereo
#   mono_22050      1.0 s mono at 22.05 kHz
#   empty           a stream without a single sample
#   UPPER.OGG       the 0.3 s tone under a capital extension
#   not_ogg.ogg     text under an Ogg name
#   q<level>_<rate>.ogg   0.3 s of tone and noise at every quality level the
#                   encoder takes (-1 written m1 .. 10), stereo at 44.1 kHz
#                   and mono at 22.05 and 8 kHz: each level and rate has
#                   codebooks of its own
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make() {  # name rate channels length frequency
  sox -q -r "$2" -n -r "$2" -c "$3" -b 16 "$tmp/$1.wav" synth "$4" sine "$5" vol 0.5
  oggenc -Q --serial 7 -o "$out/$1.ogg" "$tmp/$1.wav"
}
make tone_0_3 44100 2 0.3 440
make tone_0_7 44100 2 0.7 550
make tone_1_0 44100 2 1.0 660
make tone_1_5 44100 2 1.5 330
make frames_88200 44100 2 88200s 440
make tone_2_01 44100 2 2.01 880
make mono_22050 22050 1 1.0 440
sox -q -r 44100 -n -r 44100 -c 2 -b 16 "$tmp/empty.wav" synth 0.5 sine 440 trim 0 0
oggenc -Q --serial 7 -o "$out/empty.ogg" "$tmp/empty.wav"
cp "$out/tone_0_3.ogg" "$out/UPPER.OGG"
printf 'This is not an Ogg Vorbis stream.\n' > "$out/not_ogg.ogg"
for rate in 44100 22050 8000; do
  channels=1
  [ "$rate" = 44100 ] && channels=2
  sox -q -r "$rate" -n -r "$rate" -c "$channels" -b 16 "$tmp/q_$rate.wav" synth 0.3 sine 440 synth 0.3 whitenoise mix vol 0.5
  for q in -1 0 1 2 3 4 5 6 7 8 9 10; do
    oggenc -Q --serial 7 -q "$q" -o "$out/q$(echo "$q" | sed 's/-/m/')_$rate.ogg" "$tmp/q_$rate.wav"
  done
done
touch "$out/stamp"

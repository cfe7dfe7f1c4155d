#!/bin/sh
# Writes the demo package's music and sound effects into $1 with sox and
# oggenc (repeatable sox randomness and fixed stream serial numbers, so a
# rebuild gives the same bytes):
#   music/gameplay4.ogg       menu and map music: a 16-note tune, about 8 s
#   music/minigame_wait.ogg   waiting loop: two alternating soft chords, 4 s
#   music/minigame.ogg        mini-game tune: a fast arpeggio, about 6 s
#   sfx/click.ogg             button click: a short plucked note
#   sfx/firework1..6.ogg      firework bangs: noise bursts of falling length
#   sfx/rollover.ogg          a hot spot's popup: a soft high note
#   sfx/crate_no_money.ogg    an empty crate: a low falling pair of notes
#   sfx/crate_with_money.ogg  a crate with money: a bright rising triad
set -eu
out=$1
mkdir -p "$out/music" "$out/sfx"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rate=22050

# note <file> <seconds> <sox synth arguments...>: one faded note.
note() {
  file=$1 length=$2
  shift 2
  sox -R -q -n -r $rate -c 2 -b 16 "$file" synth "$length" "$@" vol 0.4 fade 0.01 "$length" 0.05
}

# tune <output> <seconds per note> <wave> <notes...>: the notes one after another.
tune() {
  output=$1 length=$2 wave=$3
  shift 3
  i=0
  parts=
  for n in "$@"; do
    i=$((i + 1))
    note "$tmp/n$i.wav" "$length" "$wave" "$n"
    parts="$parts $tmp/n$i.wav"
  done
  # shellcheck disable=SC2086
  sox -R -q $parts "$tmp/tune.wav"
  oggenc -Q --serial 11 -q 2 -o "$output" "$tmp/tune.wav"
  rm -f "$tmp"/n*.wav "$tmp/tune.wav"
}

tune "$out/music/gameplay4.ogg" 0.5 pluck \
  C4 E4 G4 C5 A4 F4 D4 G4 E4 G4 C5 E5 D5 B4 G4 C5
tune "$out/music/minigame.ogg" 0.18 square \
  C5 E5 G5 E5 D5 F5 A5 F5 E5 G5 B5 G5 F5 A5 C6 A5 \
  C5 E5 G5 E5 D5 F5 A5 F5 E5 G5 B5 G5 F5 A5 C6 A5 G5 C6
sox -R -q -n -r $rate -c 2 -b 16 "$tmp/wait.wav" synth 2 sine C4 sine E4 sine G4 vol 0.3 \
  fade 0.2 2 0.2 : synth 2 sine A3 sine C4 sine E4 vol 0.3 fade 0.2 2 0.2
oggenc -Q --serial 12 -q 2 -o "$out/music/minigame_wait.ogg" "$tmp/wait.wav"
note "$tmp/click.wav" 0.08 pluck A5
oggenc -Q --serial 13 -q 2 -o "$out/sfx/click.ogg" "$tmp/click.wav"
i=1
for length in 0.5 0.45 0.4 0.35 0.3 0.25; do
  sox -R -q -n -r $rate -c 2 -b 16 "$tmp/bang.wav" synth "$length" brownnoise vol 0.5 fade 0 "$length" "$length"
  oggenc -Q --serial $((20 + i)) -q 2 -o "$out/sfx/firework$i.ogg" "$tmp/bang.wav"
  i=$((i + 1))
done
note "$tmp/rollover.wav" 0.15 sine E6
oggenc -Q --serial 14 -q 2 -o "$out/sfx/rollover.ogg" "$tmp/rollover.wav"
tune "$out/sfx/crate_no_money.ogg" 0.15 square E3 C3
tune "$out/sfx/crate_with_money.ogg" 0.08 sine C6 E6 G6

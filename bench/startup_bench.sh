#!/bin/bash
# startup_bench.sh [runs]: times warm starts of the game as the README's first
# command gives them, from the command to the main menu's first frame on
# screen (a bench: it prints figures and checks nothing).
#
# It runs scripts/run-game.sh with the program's test build, whose main menu
# writes its first frame to the user folder (TestShot); the time is taken
# when that file appears. The first start warms the build, the Wine prefix
# and its server; each later start is one figure. The runs use a Wine prefix
# of their own (build/wine-bench), so the player's profiles stay untouched.
# Without DISPLAY it starts an Xvfb of its own, as the tests do.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
export BUILD_ROOT=${BUILD_ROOT:-$top/build}
export WINE_PLAY_ROOT=$BUILD_ROOT/wine-bench
export VELM_GAME_PROGRAM=velmtwoweb_test
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  n=91
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp +extension GLX >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
fi
marker=$(mktemp)
cleanup() {
  pkill -f "$VELM_GAME_PROGRAM.exe" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -f "$marker"
}
trap cleanup EXIT

# One start: seconds from the command to the main menu's shot, or "timeout".
start_once() {
  touch "$marker"
  local t0 t1 pid shot=
  t0=$(date +%s.%N)
  bash "$top/scripts/run-game.sh" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 3000); do
    shot=$(find "$WINE_PLAY_ROOT" -name mainmenu.bmp -newer "$marker" 2>/dev/null | head -1)
    [ -n "$shot" ] && break
    sleep 0.01
  done
  t1=$(date +%s.%N)
  pkill -f "$VELM_GAME_PROGRAM.exe" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ -n "$shot" ]; then echo "$t1 - $t0" | bc; else echo timeout; fi
}

echo "warm-up start (build, prefix, server): $(start_once) s"
total=0 n=0
for i in $(seq "$runs"); do
  s=$(start_once)
  echo "warm start $i: $s s (command to main menu)"
  [ "$s" != timeout ] && total=$(echo "$total + $s" | bc) && n=$((n + 1))
done
[ "$n" -gt 0 ] && printf 'mean of %d warm starts: %.2f s\n' "$n" "$(echo "$total / $n" | bc -l)"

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
# Without DISPLAY it starts an Xvfb of its own, as the tests do. Each start
# runs as a process group of its own, and only that group is ended: games
# that other runs (a parallel test run's, say) started are left alone.
set -uo pipefail
set -m  # each background start leads its own process group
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
started=  # the start that runs now (its process group)
# Ends the start's group: run-game.sh and the game it became (the script
# execs the Wine wrapper, which execs Wine), and any build it still runs.
end_start() {
  [ -n "$started" ] || return 0
  kill -- -"$started" 2>/dev/null
  wait "$started" 2>/dev/null
  started=
}
cleanup() {
  end_start
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -f "$marker"
}
trap cleanup EXIT

# One start: sets `took` to the seconds from the command to the main menu's
# shot, or "timeout". (Not run in a command substitution: its subshell has no
# job control, so the start would share the bench's process group.)
took=
start_once() {
  touch "$marker"
  local t0 t1 shot=
  t0=$(date +%s.%N)
  bash "$top/scripts/run-game.sh" >/dev/null 2>&1 &
  started=$!
  for _ in $(seq 3000); do
    shot=$(find "$WINE_PLAY_ROOT" -name mainmenu.bmp -newer "$marker" 2>/dev/null | head -1)
    [ -n "$shot" ] && break
    sleep 0.01
  done
  t1=$(date +%s.%N)
  end_start
  if [ -n "$shot" ]; then took=$(echo "$t1 - $t0" | bc); else took=timeout; fi
}

echo "machine load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
start_once
echo "warm-up start (build, prefix, server): $took s"
total=0 n=0 all=()
for i in $(seq "$runs"); do
  start_once
  echo "warm start $i: $took s (command to main menu)"
  [ "$took" != timeout ] && total=$(echo "$total + $took" | bc) && n=$((n + 1)) && all+=("$took")
done
if [ "$n" -gt 0 ]; then
  median=$(printf '%s\n' "${all[@]}" | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}')
  printf 'mean of %d warm starts: %.2f s, median %.2f s\n' "$n" "$(echo "$total / $n" | bc -l)" "$median"
fi
echo "machine load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

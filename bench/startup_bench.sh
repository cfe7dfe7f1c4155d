#!/bin/bash
# startup_bench.sh [--busy] [warm-runs [cold-runs]]: times starts of the game
# as the README's first command gives them, from the command to the main
# menu's first frame (a bench: it prints figures and checks nothing).
#
# Two figures, each the median of its runs:
#   - warm start: Wine's server, its system processes and its desktop window
#     are up from the start before (as when the game is started again soon
#     after it was closed); 5 runs by default;
#   - start after Wine's server has shut down: the server of the bench's
#     prefix has exited (as it does a while after the last game closed), so
#     the start brings up the server, Wine's system processes and the desktop
#     window again; the files stay in the page cache; 3 runs by default.
# --busy runs one CPU burner per CPU the bench may use (its affinity, e.g.
# `taskset -c 0,1 bash bench/startup_bench.sh --busy`) for the whole bench.
#
# It runs scripts/run-game.sh with the program's test build, whose main menu
# writes its first frame to the user folder (TestShot, written under another
# name and renamed when whole); the time is taken when that file's name
# appears. The bench knows the file's path (the user folder inside the
# bench's prefix), removes it before each start and tests that one path
# every 5 ms with shell builtins only (the wait starts no process). Between
# starts only the game's own process is ended (run-game.sh execs the Wine
# wrapper, which execs the game), never Wine's server, its system processes
# or its desktop window; for the second figure the bench ends the server of
# the warm starts (wineserver -k), then gives each later server a linger of
# 1 s after the last program, so that it shuts down by itself, and waits for
# it to be gone before each start.
#
# Left out of the figures (printed with them): the first start, which may
# build the program, create the prefix and start the server (its time is
# printed on its own line); the shipped program's own start (the test build
# is the same program plus its test functions); writing the frame to disk
# (a 24-bit picture of the screen, taken after the next frame): a watcher of
# the screen from outside saw the menu's title 0.002 to 0.07 s before the
# bench's figure on two cores of a loaded machine, up to 1.1 s before it
# with a CPU burner per core; the wait's 5 ms step. The runs use a Wine prefix of their own (build/wine-bench), so
# the player's profiles stay untouched. Without DISPLAY it starts an Xvfb of
# its own, as the tests do. Only processes the bench started are ended.
set -uo pipefail
set -m  # each background start leads its own process group
top=$(cd "$(dirname "$0")/.." && pwd)
busy=
if [ "${1:-}" = --busy ]; then busy=1; shift; fi
runs=${1:-5}
cold_runs=${2:-3}
export BUILD_ROOT=${BUILD_ROOT:-$top/build}
export WINE_PLAY_ROOT=$BUILD_ROOT/wine-bench
export VELM_GAME_PROGRAM=velmtwoweb_test
export WINESERVER_LINGER=${WINESERVER_LINGER:-60}
xvfb=
if [ -z "${DISPLAY:-}" ]; then
  n=91
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp +extension GLX >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
fi
# The Wine environment run-game.sh gives the game (the same choice of build
# and wrapper), for the server's own commands and the shot's path.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then arch=32; else arch=64; fi
wine_env() {
  (here=$top/cmake VELM_WINE_PLAY=1 VELM_WINE_ARCH=$arch
   . "$top/cmake/wine-env.sh" && "$@")
}
prefix=$(wine_env sh -c 'echo "$WINEPREFIX"')
# The user folder: the application data folder of the prefix's user (Wine
# names it after the host user), then the company's and the game's folders.
shot=$prefix/drive_c/users/$(id -un)/AppData/Roaming/Quorvane/Velmora/mainmenu.bmp

# A wait that starts no process: read on a FIFO nobody writes times out.
tick=$(mktemp -u)
mkfifo "$tick"
exec {tick_fd}<>"$tick"
rm -f "$tick"
nap() { read -r -t "$1" -u "$tick_fd" _; }

burners=()
start_burners() {
  local i
  for i in $(seq "$(nproc)"); do
    (trap - INT TERM; while :; do :; done) &
    burners+=($!)
  done
}
started=  # the start that runs now (its process id, then the game's)
cleanup() {
  [ -n "$started" ] && kill -- -"$started" 2>/dev/null
  [ ${#burners[@]} -gt 0 ] && kill "${burners[@]}" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

# Ends the game the start became (its process is Wine's loader). While
# run-game.sh or the wrapper still ran (a start that timed out: a build, say)
# the start's whole group is ended instead.
end_start() {
  [ -n "$started" ] || return 0
  case $(readlink "/proc/$started/exe" 2>/dev/null) in
    */wine*) kill "$started" 2>/dev/null ;;
    *) kill -- -"$started" 2>/dev/null ;;
  esac
  wait "$started" 2>/dev/null
  started=
}

# One start: sets `took` to the seconds from the command to the main menu's
# shot, or "timeout", and `began` to the command's wall-clock time (printed,
# so that a watcher of the screen from outside can time the same starts).
# (Not run in a command substitution: its subshell has no job control, so
# the start would share the bench's process group.)
took= began=
start_once() {
  rm -f "$shot"
  local t0 t1 seen=
  t0=$EPOCHREALTIME
  bash "$top/scripts/run-game.sh" >/dev/null 2>&1 &
  started=$!
  for _ in $(seq 60000); do  # 300 s
    if [ -e "$shot" ]; then seen=1; break; fi
    nap 0.005
  done
  t1=$EPOCHREALTIME
  end_start
  if [ -n "$seen" ]; then took=$(printf '%.3f' "$(echo "$t1 - $t0" | bc)"); else took=timeout; fi
  began=$t0
}

median() {
  printf '%s\n' "$@" | sort -n |
    awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2;
                         printf "median %.2f s (%.2f to %.2f s, %d runs)", m, v[1], v[NR], NR}'
}

# Starts `count` times; `label` names each line; `before` runs before each.
series() {
  local label=$1 count=$2 before=$3 i all=()
  for i in $(seq "$count"); do
    $before
    start_once
    echo "$label $i: $took s (started at $began s since the epoch)"
    [ "$took" != timeout ] && all+=("$took")
  done
  [ ${#all[@]} -gt 0 ] && echo "$label: $(median "${all[@]}")"
}

server_gone() { wine_env wineserver -w </dev/null >/dev/null 2>&1; }
nothing() { :; }

echo "machine: $(nproc) CPUs for the bench ($(taskset -pc $$ 2>/dev/null | sed 's/.*: //')) of $(nproc --all);" \
     "load average (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$busy" ]; then
  start_burners
  echo "busy: ${#burners[@]} CPU burners, one per CPU of the bench"
fi
echo "left out: the first start (build, prefix, server); the test build's writing of the frame to disk after" \
     "the next frame (the menu is on the screen 0.002-0.07 s earlier on a loaded machine, up to 1.1 s busy);" \
     "the wait's 5 ms step"
start_once
echo "first start (may build, create the prefix, start the server): $took s"
series "warm start" "$runs" nothing
# The server started above lingers 60 s; from here on each server lingers 1 s.
wine_env wineserver -k </dev/null >/dev/null 2>&1
export WINESERVER_LINGER=1
series "start after the server shut down" "$cold_runs" server_gone
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

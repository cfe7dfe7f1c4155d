#!/bin/bash
# Runs the whole-process tests of a built Windows test tree again and again
# beside one CPU burner per core, and prints how often each passed:
#   bench/process_load.sh [-P K] [-R REGEX] [-d DISPLAY] BUILD_DIR N
# The whole-process tests are those with ctest label no_repeat or
# game_process (the player, the tours, the text fit, the game process, the
# control's page tests); -R narrows them to the names REGEX matches. Each one
# runs N times, one test at a time, as ctest runs it in CI; a run passes when
# ctest says "Passed" (a skip is no pass). A bench: it measures and checks
# nothing, and is no part of the test run.
#
# The load: one busy loop per core that this script may run on (its own
# affinity mask, so `taskset -c 2-7 bench/process_load.sh ...` loads and uses
# cores 2-7 only), each pinned to its core, for as long as the tests run.
# -P K runs K slices side by side, each on its own share of those cores
# (tests and burners alike), with its own Xvfb display (the first free one
# from DISPLAY on, default 90), its own Wine prefix and user folders
# (WINE_TEST_ROOT) and its own copy of the test tree (the tests write into
# their working folders); the N runs are shared out among the slices, so N
# runs take less wall time. The copies live in a scratch folder that goes
# at exit, with the burners, the displays and the slices' Wine servers; the
# logs of the runs that did not pass are kept (their folder is printed).
set -uo pipefail
set -m  # each slice and each burner leads its own process group
usage() { echo "usage: $0 [-P K] [-R REGEX] [-d DISPLAY] BUILD_DIR N" >&2; exit 2; }
slices=1 only= first_display=90
while getopts 'P:R:d:' opt; do
  case $opt in
    P) slices=$OPTARG ;;
    R) only=$OPTARG ;;
    d) first_display=${OPTARG#:} ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] && [ -f "$1/CTestTestfile.cmake" ] || usage
[ "$2" -gt 0 ] 2>/dev/null && [ "$slices" -gt 0 ] 2>/dev/null || usage
tree=$(cd "$1" && pwd)
runs=$2
# The Wine wrapper the tree's tests run under says which Wine runs them
# (wine-run.sh: 32-bit, wine-run64.sh: 64-bit) and where the Wine
# environment script lies.
emulator=$(grep -rhoE --include='*.cmake' '/[^"]*/wine-run(64)?\.sh' "$tree/tests" 2>/dev/null | head -n 1)
if [ ! -x "$emulator" ]; then
  echo "$tree is no Windows test tree (its tests run under no Wine wrapper)" >&2
  exit 2
fi
case $emulator in *64.sh) wine_arch=64 ;; *) wine_arch=32 ;; esac
unset WINEPREFIX WINEARCH TEST_DISPLAY

# The cores this script may run on, one number a line.
cores_given() {
  taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); c++) print c }'
}
mapfile -t cores < <(cores_given)
[ "${#cores[@]}" -ge "$slices" ] || { echo "-P $slices needs at least $slices cores; given: ${cores[*]}" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/process-load.XXXXXX")
logs=$(mktemp -d "${TMPDIR:-/tmp}/process-load-logs.XXXXXX")
burners=() displays=() slice_pids=()
cleanup() {
  local pid k
  for pid in "${slice_pids[@]}"; do kill -- -"$pid" 2>/dev/null; done
  for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null; done
  for k in $(seq "$slices"); do
    (here=$(dirname "$emulator"); VELM_WINE_ARCH=$wine_arch; WINE_TEST_ROOT=$scratch/slice$k/wine
     . "$here/wine-env.sh"; wineserver -k; wineserver -w) </dev/null >/dev/null 2>&1
  done
  for pid in "${displays[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
  rmdir "$logs" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# --- the slices: cores, display, Wine root, copy of the tree --------------------
slice_cores=()
for k in $(seq 0 $((slices - 1))); do
  from=$((k * ${#cores[@]} / slices)) to=$(((k + 1) * ${#cores[@]} / slices))
  slice_cores+=("$(printf '%s\n' "${cores[@]:from:to-from}" | paste -sd,)")
done
display=$first_display
for k in $(seq "$slices"); do
  here=$scratch/slice$k
  mkdir -p "$here"
  while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
  taskset -c "${slice_cores[k-1]}" Xvfb :$display -screen 0 1024x768x24 -nolisten tcp +extension GLX \
    >"$here/xvfb.log" 2>&1 &
  displays+=($!)
  disown $!
  echo ":$display" > "$here/display"
  display=$((display + 1))
  # What the tests run and read, without the build's intermediate files; the
  # test lists name the tree by its path: they name the copy instead. The
  # lists stay newer than the programs and their include files, so ctest
  # does not list the programs' tests anew.
  tar -C "$tree" --exclude=CMakeFiles --exclude=Testing --exclude='*.obj' --exclude='*.o' --exclude='*.a' \
    -cf - . | tar -C "$here" --one-top-level=tree -xf -
  grep -rlF --include='*.cmake' "$tree" "$here/tree" | xargs -r -d '\n' sed -i "s|$tree|$here/tree|g"
  find "$here/tree" -name '*_tests.cmake' -exec touch {} +
done
for k in $(seq "$slices"); do
  socket=/tmp/.X11-unix/X$(sed 's/^://' "$scratch/slice$k/display")
  for _ in $(seq 100); do [ -e "$socket" ] && break; sleep 0.1; done
  [ -e "$socket" ] || { echo "Xvfb $(cat "$scratch/slice$k/display") did not start:" >&2
    cat "$scratch/slice$k/xvfb.log" >&2; exit 1; }
done

# Runs a command in slice K's environment (cores, display, Wine root).
in_slice() {  # K COMMAND...
  local k=$1
  shift
  DISPLAY=$(cat "$scratch/slice$k/display") WINE_TEST_ROOT=$scratch/slice$k/wine \
    taskset -c "${slice_cores[k-1]}" "$@"
}
# Each slice's Wine prefix is made (and its server started) before the load.
makers=()
for k in $(seq "$slices"); do
  in_slice "$k" "$emulator" cmd /c exit </dev/null >"$scratch/slice$k/prefix.log" 2>&1 &
  makers+=($!)
done
for pid in "${makers[@]}"; do wait "$pid"; done
mapfile -t tests < <(cd "$scratch/slice1/tree" &&
  in_slice 1 ctest -N -L '^(no_repeat|game_process)$' ${only:+-R "$only"} |
  sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
[ "${#tests[@]}" -gt 0 ] || { echo "no whole-process test in $tree${only:+ matches $only}" >&2; exit 1; }

# --- the runs ----------------------------------------------------------------------
# Slice K runs every test its share of the N times, one after another, and
# writes "test<tab>passed|failed" a line.
slice() {  # K RUNS
  local k=$1 n=$2 r t log
  cd "$scratch/slice$k/tree" || return
  for r in $(seq "$n"); do
    for t in "${tests[@]}"; do
      log=$logs/slice$k.run$r.$(printf '%s' "$t" | tr -c 'A-Za-z0-9._-' _).log
      if in_slice "$k" ctest --no-tests=error --timeout 600 --output-on-failure \
           -R "^$(printf '%s' "$t" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\$" >"$log" 2>&1 &&
         grep -q '^ *1/1 Test *#[0-9]*: .* Passed ' "$log"; then
        printf '%s\tpassed\n' "$t"
        rm -f "$log"
      else
        printf '%s\tfailed\n' "$t"
      fi
    done >>"$scratch/slice$k.results"
  done
}
echo "whole-process tests: ${#tests[@]}; runs of each: $runs; slices: $slices (cores ${slice_cores[*]})"
echo "load average before the burners: $(cut -d' ' -f1-3 /proc/loadavg)"
for c in "${cores[@]}"; do
  taskset -c "$c" sh -c 'while :; do :; done' &
  burners+=($!)
  disown $!  # ended by cleanup, without a job notice
done
start=$(date +%s)
for k in $(seq "$slices"); do
  share=$((runs / slices + (k <= runs % slices ? 1 : 0)))
  [ "$share" -gt 0 ] || continue
  slice "$k" "$share" &
  slice_pids+=($!)
done
for pid in "${slice_pids[@]}"; do wait "$pid"; done
slice_pids=()
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg); wall time $(( $(date +%s) - start )) s"

# --- passes per test ---------------------------------------------------------------
cat "$scratch"/slice*.results 2>/dev/null | awk -F '\t' '
  { if (!($1 in runs)) order[++n] = $1; runs[$1]++; if ($2 == "passed") passes[$1]++ }
  END {
    w = 4; for (i = 1; i <= n; i++) if (length(order[i]) > w) w = length(order[i])
    printf "%-" w "s  %5s  %6s\n", "test", "runs", "passes"
    for (i = 1; i <= n; i++) printf "%-" w "s  %5d  %6d\n", order[i], runs[order[i]], passes[order[i]]
  }'
if [ -n "$(ls -A "$logs")" ]; then
  echo "logs of the runs that did not pass: $logs"
fi

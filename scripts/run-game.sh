#!/bin/bash
# Builds the Windows program and its demo asset folder and starts the game
# under Wine in the folder that holds "assets" (build/<tree>/game). On
# machines that cannot execute 32-bit code it builds and starts the x86_64
# build instead. Arguments are passed to the game. JOBS sets the build's
# parallel jobs (default: all cores); VELM_GAME_PROGRAM another program of the
# game folder (bench/startup_bench.sh starts the test build this way).
#
# A warm start does only what is needed: setup.sh returns at once when
# nothing changed, a configured build tree is not configured again (ninja
# re-runs CMake itself when a CMake file changed), and the build command that
# brings the program and its assets up to date runs only when a file of the
# source tree (or the set-up) changed since its last success. The program
# started is the stripped copy (game/<program>_stripped.exe; its debug
# information lies beside it as <program>_stripped.debug).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export BUILD_ROOT=${BUILD_ROOT:-$top/build}
JOBS=${JOBS:-$(nproc)}

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
The game needs a display and DISPLAY is not set.
Run this command from a desktop session, or give it an X display, e.g. a
virtual one that you can watch with a VNC viewer:
    Xvfb :5 -screen 0 1024x768x24 & DISPLAY=:5 bash scripts/run-game.sh
MSG
  exit 2
fi

bash scripts/setup.sh
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  dir=win32 tc=i686-w64-mingw32.cmake deps=deps run=wine-run.sh
else
  dir=win64 tc=x86_64-w64-mingw32.cmake deps=deps64 run=wine-run64.sh
fi
tree=$BUILD_ROOT/$dir
if [ ! -f "$tree/build.ninja" ] ||
   ! grep -qx "CMAKE_TOOLCHAIN_FILE:FILEPATH=$top/cmake/$tc" "$tree/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$tree" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$tc" \
    -DDEPS_PREFIX="$BUILD_ROOT/$deps" -DCMAKE_PREFIX_PATH="$BUILD_ROOT/$deps" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
program=${VELM_GAME_PROGRAM:-velmtwoweb}
game="$tree/game"
exe="$game/${program}_stripped.exe"
# The build's last success for this program; its time is that of the start of
# that build, so a file saved while it ran counts as changed next time.
built=$tree/.run-game-built-$program
changed() {
  [ -f "$built" ] && [ -f "$exe" ] || return 0
  [ "$BUILD_ROOT/.setup-stamp" -nt "$built" ] && return 0
  [ -n "$(find "$top" \( -path "$top/.git" -o -path "$top/build" -o -path "$BUILD_ROOT" \) -prune \
          -o -newer "$built" -print -quit)" ]
}
if changed; then
  rm -f "$built"
  touch "$built.new"
  cmake --build "$tree" -j"$JOBS" --target velm_demo_assets "${program}_stripped"
  mv "$built.new" "$built"
fi
# The game is played with the machine's own sound and a Wine prefix of its
# own (build/wine-play), never the tests' prefix or their null sound device.
export VELM_WINE_PLAY=1
echo "Velmora: the trace log is logfile.txt in the game's user folder inside $BUILD_ROOT/wine-play;"
echo "close the window or choose Quit on the main menu to end the game."
cd "$game"
exec "$top/cmake/$run" "$exe" "$@"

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
# re-runs CMake itself when a CMake file changed), and one build command
# brings the program and its assets up to date.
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
cmake --build "$tree" -j"$JOBS" --target velm_demo_assets "$program"
game="$tree/game"
exe="$game/$program.exe"
# The game is played with the machine's own sound and a Wine prefix of its
# own (build/wine-play), never the tests' prefix or their null sound device.
export VELM_WINE_PLAY=1
echo "Velmora: the trace log is logfile.txt in the game's user folder inside $BUILD_ROOT/wine-play;"
echo "close the window or choose Quit on the main menu to end the game."
cd "$game"
exec "$top/cmake/$run" "$exe" "$@"

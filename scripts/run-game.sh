#!/bin/bash
# Builds the Windows program and its demo asset folder and starts the game
# under Wine in the folder that holds "assets" (build/<tree>/game). On
# machines that cannot execute 32-bit code it builds and starts the x86_64
# build instead. Arguments are passed to the game.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export BUILD_ROOT=${BUILD_ROOT:-$top/build}
bash scripts/setup.sh
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  dir=win32 tc=i686-w64-mingw32.cmake deps=deps run=wine-run.sh
else
  dir=win64 tc=x86_64-w64-mingw32.cmake deps=deps64 run=wine-run64.sh
fi
cmake -S . -B "$BUILD_ROOT/$dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$tc" \
  -DDEPS_PREFIX="$BUILD_ROOT/$deps" -DCMAKE_PREFIX_PATH="$BUILD_ROOT/$deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_ROOT/$dir" -j"$(nproc)" --target velm_demo_assets
if ! ninja -C "$BUILD_ROOT/$dir" -t query velmtwoweb >/dev/null 2>&1; then
  echo "The game program is not in this source tree yet: only the demo assets were built." >&2
  exit 2
fi
cmake --build "$BUILD_ROOT/$dir" -j"$(nproc)" --target velmtwoweb
game="$BUILD_ROOT/$dir/game"
exe="$game/velmtwoweb.exe"
export WINE_TEST_ROOT=$BUILD_ROOT/wine
# The game is played with the machine's own sound, not the tests' null device.
export VELM_WINE_PLAY=1
cd "$game"
exec "$top/cmake/$run" "$exe" "$@"

#!/bin/bash
# Builds the Windows program and starts the game under Wine. On machines that
# cannot execute 32-bit code it builds and starts the x86_64 build instead.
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
cmake --build "$BUILD_ROOT/$dir" -j"$(nproc)"
exe="$BUILD_ROOT/$dir/game/velmtwoweb.exe"
if [ ! -f "$exe" ]; then
  echo "The game program is not built yet: only the framework libraries and their tests exist so far." >&2
  exit 2
fi
export WINE_TEST_ROOT=$BUILD_ROOT/wine
# The game is played with the machine's own sound, not the tests' null device.
export VELM_WINE_PLAY=1
exec "$top/cmake/$run" "$exe" "$@"

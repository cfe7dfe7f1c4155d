#!/bin/bash
# Builds the Windows program and starts the game under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
export BUILD_ROOT=${BUILD_ROOT:-$top/build}
bash scripts/setup.sh
cmake -S . -B "$BUILD_ROOT/win32" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/i686-w64-mingw32.cmake" \
  -DDEPS_PREFIX="$BUILD_ROOT/deps" -DCMAKE_PREFIX_PATH="$BUILD_ROOT/deps" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_ROOT/win32" -j"$(nproc)"
exe="$BUILD_ROOT/win32/game/velmtwoweb.exe"
if [ ! -f "$exe" ]; then
  echo "The game program is not built yet: only the framework libraries and their tests exist so far." >&2
  exit 2
fi
export WINE_TEST_ROOT=$BUILD_ROOT/wine
exec "$top/cmake/wine-run.sh" "$exe" "$@"

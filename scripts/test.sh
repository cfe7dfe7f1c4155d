#!/bin/bash
# Installs what is missing, builds both builds and runs every test:
#   build/native  host clang, AddressSanitizer + UBSan, portable code + fuzzers
#   build/win32   i686-w64-mingw32, everything (the shipped program); its tests
#                 run under 32-bit Wine (+ Xvfb)
#   build/win64   x86_64-w64-mingw32, only on machines whose kernel cannot run
#                 32-bit programs: the same sources and tests under 64-bit Wine
# Exit status is non-zero when any build or test fails, as each tree's test
# summary says by the rules of scripts/ctest-retry.sh (a tree in which no test
# ran fails too). The output ends with which trees' tests passed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
JOBS=${JOBS:-$(nproc)}
export BUILD_ROOT=${BUILD_ROOT:-$top/build}

bash scripts/setup.sh || { echo "setup failed"; exit 1; }

status=0
# --- native sanitizer build --------------------------------------------------
cmake -S . -B "$BUILD_ROOT/native" -G Ninja -DVELM_NATIVE=ON -DVELM_FUZZ=ON \
  -DVELM_NATIVE_DEPS="$BUILD_ROOT/deps-native" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "native configure failed"; exit 1; }
cmake --build "$BUILD_ROOT/native" -j"$JOBS" || { echo "native build failed"; exit 1; }

# --- Windows builds ------------------------------------------------------------
win_build() {  # dir toolchain deps
  cmake -S . -B "$BUILD_ROOT/$1" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$2" \
    -DDEPS_PREFIX="$BUILD_ROOT/$3" -DCMAKE_PREFIX_PATH="$BUILD_ROOT/$3" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || { echo "$1 configure failed"; exit 1; }
  cmake --build "$BUILD_ROOT/$1" -j"$JOBS" || { echo "$1 build failed"; exit 1; }
}
win_build win32 i686-w64-mingw32.cmake deps
# Some virtual machines cannot execute 32-bit code at all (not even Wine's own
# 32-bit loader); there the Windows tests run on an x86_64 build instead.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  wintests=win32
else
  echo "note: this machine cannot run 32-bit programs; Windows tests run on the x86_64 build under 64-bit Wine"
  win_build win64 x86_64-w64-mingw32.cmake deps64
  wintests=win64
fi

# --- native tests --------------------------------------------------------------
echo "=== native tests (ASan + UBSan) ==="
# The runner's rules, no second try (scripts/native-tests.sh); its summary
# names the failed, skipped and disabled tests and how many ran.
native_status=0
bash scripts/native-tests.sh -j "$JOBS" "$BUILD_ROOT/native" || native_status=1

# --- Windows tests under Wine ---------------------------------------------------
xvfb_pid=
if [ -z "${DISPLAY:-}" ]; then
  n=77
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  mkdir -p "$BUILD_ROOT"
  Xvfb :$n -screen 0 1024x768x24 -nolisten tcp +extension GLX >"$BUILD_ROOT/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  export DISPLAY=:$n
fi
export WINE_TEST_ROOT=$BUILD_ROOT/wine-tests
cleanup() {
  for arch in 32 64; do
    (here=$top/cmake; VELM_WINE_ARCH=$arch; . "$top/cmake/wine-env.sh"; wineserver -k; wineserver -w) </dev/null >/dev/null 2>&1
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
echo "=== Windows tests under Wine ($wintests, DISPLAY=$DISPLAY) ==="
# Each failed test gets one more try, picked by its name (scripts/ctest-retry.sh
# says which tests may retry and when the run fails, a run in which no Windows
# test ran included); its summary names the failed, flaky, skipped and
# disabled tests and how many tests ran.
windows_status=0
bash scripts/ctest-retry.sh -j "$JOBS" -n Windows "$BUILD_ROOT/$wintests" || windows_status=1
echo "=== summary ==="
[ $native_status -eq 0 ] && echo "native tests: passed" || echo "native tests: FAILED (see the native test summary above)"
[ $windows_status -eq 0 ] && echo "Windows tests: passed" || echo "Windows tests: FAILED (see the Windows test summary above)"
[ $native_status -eq 0 ] && [ $windows_status -eq 0 ] || status=1
[ $status -eq 0 ] && echo "all tests passed" || echo "some tests failed"
exit $status

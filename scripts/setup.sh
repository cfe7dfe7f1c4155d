#!/bin/bash
# Installs everything a fresh Debian 12 machine needs to build and test the
# project: packages, then the cross-built image/audio libraries (static, i686)
# from Debian's source packages with Debian's own patch series applied.
# Each step is skipped when its result is already there, so a second run
# takes seconds.
#   BUILD_ROOT  where the dependency prefix and sources live (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
BUILD_ROOT=${BUILD_ROOT:-$top/build}
DEPS=$BUILD_ROOT/deps
DEPS64=$BUILD_ROOT/deps64
DEPSN=$BUILD_ROOT/deps-native
SRC=$BUILD_ROOT/deps-src
JOBS=${JOBS:-$(nproc)}
SUDO=; [ "$(id -u)" = 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

log() { printf '[setup] %s\n' "$*"; }

# --- 1. packages --------------------------------------------------------------
pkgs_host="cmake ninja-build googletest bc python3 patch nasm gcab xvfb xauth clang libclang-rt-14-dev zlib1g-dev libgnutls30
  libpng-dev libjpeg62-turbo-dev g++ libgl1-mesa-dri libglx-mesa0 xz-utils ca-certificates dpkg-dev lua5.1
  pkg-config libogg-dev libvorbis-dev sox vorbis-tools
  fonts-dejavu-core python3-fonttools python3-booleanoperations python3-numpy"
# python3-booleanoperations, python3-numpy: the font tool merges overlapping
# contours and measures winding numbers (tools/make_mvc4.py).
# libogg-dev, libvorbis-dev: the native build's Ogg Vorbis decoder; sox and
# vorbis-tools make the audio tests' Ogg fixtures at build time.
pkgs_cross="wine64 wine fonts-wine g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev"
# fonts-wine: Wine's own fonts, among them the symbol font of the window
# caption's buttons (without it they read "0 1 r"); a recommendation of
# Wine's, which --no-install-recommends skips. cmake/wine-run.sh links them
# into each prefix.
# libgnutls30: WinINet's secure connections under Wine.
pkgs_i386="wine32 libgl1-mesa-dri:i386 libglx-mesa0:i386 libgl1:i386 libgnutls30:i386"
# Nothing to do when this script, the installed packages and the built
# dependencies are as they were at the last complete run: a warm start of the
# game or the tests skips the checks below.
stamp=$BUILD_ROOT/.setup-stamp
stamp_key() {
  local m
  { sha256sum "$top/scripts/setup.sh"; stat -c %Y /var/lib/dpkg/status 2>/dev/null
    for m in libpng16.a libjpeg.a libogg.a libvorbisfile.a; do
      [ -f "$DEPS/lib/$m" ] && [ -f "$DEPS64/lib/$m" ] && echo "$m"
    done
    [ -f "$DEPSN/lib/libvorbisfile.a" ] && echo native; } | sha256sum | cut -d' ' -f1
}
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_key)" ]; then
  log "up to date (packages and dependencies as at the last run)"
  exit 0
fi
need=()
# One query for every package (arch-qualified names answer with their own).
declare -A have=()
while read -r name status; do
  [ "$status" = installed ] && have[$name]=1
done < <(dpkg-query -W -f='${binary:Package} ${db:Status-Status}\n' 2>/dev/null)
native_arch=$(dpkg --print-architecture)
for p in $pkgs_host $pkgs_cross; do
  case $p in
    *:*) [ -n "${have[$p]:-}" ] || need+=("$p") ;;
    *) [ -n "${have[$p]:-}" ] || [ -n "${have[$p:$native_arch]:-}" ] || need+=("$p") ;;
  esac
done
for p in $pkgs_i386; do  # 32-bit packages: a bare name is the i386 one
  q=$p; case $p in *:*) ;; *) q=$p:i386 ;; esac
  [ -n "${have[$q]:-}" ] || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  log "installing: ${need[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends $pkgs_host $pkgs_cross
  $SUDO apt-get install -y -q --no-install-recommends $pkgs_i386
else
  log "packages present"
fi
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  log "no deb-src entries"; exit 1
fi

# --- 2. dependency sources with Debian's patches ------------------------------
fetch() {  # package
  local pkg=$1 dir=$SRC/build-src/$1
  [ -f "$dir/.patched" ] && return 0
  mkdir -p "$SRC"
  if ! ls "$SRC/${pkg}"_*.debian.tar.* >/dev/null 2>&1; then
    # Newest first; a mirror can list a security upload before it serves the
    # files, so fall back to the next version the index names.
    local v ok=
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -rV | uniq); do
      if (cd "$SRC" && apt-get source --download-only "$pkg=$v" >/dev/null 2>&1); then ok=1; break; fi
      log "$pkg $v not downloadable, trying an older version"
    done
    [ -n "$ok" ] || { log "could not fetch the source of $pkg"; exit 1; }
  fi
  local orig deb
  orig=$(ls "$SRC/${pkg}"_*.orig.tar.* | head -1)
  deb=$(ls "$SRC/${pkg}"_*.debian.tar.* | head -1)
  rm -rf "$dir"; mkdir -p "$dir"
  tar -xf "$orig" -C "$dir" --strip-components=1
  tar -xf "$deb" -C "$dir"
  if [ -f "$dir/debian/patches/series" ]; then
    grep -vE '^\s*(#|$)' "$dir/debian/patches/series" | while read -r p opt; do
      patch -d "$dir" ${opt:--p1} --forward --quiet < "$dir/debian/patches/$p"
    done
  fi
  touch "$dir/.patched"
  log "$pkg unpacked and patched"
}

build() {  # arch name srcdir marker extra-cmake-args...
  local arch=$1 name=$2 src=$3 marker=$4; shift 4
  local prefix=$DEPS tc=$top/cmake/i686-w64-mingw32.cmake
  if [ "$arch" = 64 ]; then prefix=$DEPS64; tc=$top/cmake/x86_64-w64-mingw32.cmake; fi
  [ -f "$prefix/$marker" ] && return 0
  local b=$SRC/build$arch-$name
  rm -rf "$b"; mkdir -p "$prefix"
  cmake -S "$src" -B "$b" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$tc" -DDEPS_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$b.configure.log" 2>&1 || { tail -30 "$b.configure.log"; exit 1; }
  cmake --build "$b" -j"$JOBS" > "$b.build.log" 2>&1 || { tail -30 "$b.build.log"; exit 1; }
  cmake --install "$b" > "$b.install.log" 2>&1 || { tail -30 "$b.install.log"; exit 1; }
  log "$name ($arch-bit) built"
}

for p in libpng1.6 libjpeg-turbo libogg libvorbis; do fetch "$p"; done
# i686 is the shipped program; x86_64 runs the Windows tests on machines that
# cannot execute 32-bit code.
for arch in 32 64; do
  build $arch libpng "$SRC/build-src/libpng1.6" lib/libpng16.a \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  build $arch libjpeg-turbo "$SRC/build-src/libjpeg-turbo" lib/libjpeg.a \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=nasm -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JPEG7=OFF
  build $arch libogg "$SRC/build-src/libogg" lib/libogg.a -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  build $arch libvorbis "$SRC/build-src/libvorbis" lib/libvorbisfile.a
done
# The native sanitizer build decodes Ogg Vorbis with the same sources, built
# with symbols and frame pointers: LeakSanitizer's suppressions name the one
# function of the library whose leak on damaged files is known, which an
# unnamed system library would not show (see tests/fuzz/lsan.supp).
build_native() {  # name srcdir marker extra-cmake-args...
  local name=$1 src=$2 marker=$3; shift 3
  [ -f "$DEPSN/$marker" ] && return 0
  local b=$BUILD_ROOT/deps-native.build/$name
  rm -rf "$b"; mkdir -p "$DEPSN" "$b"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS="-fno-omit-frame-pointer" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_INSTALL_PREFIX="$DEPSN" -DCMAKE_PREFIX_PATH="$DEPSN" \
    -DBUILD_SHARED_LIBS=OFF "$@" > "$b.configure.log" 2>&1 || { tail -30 "$b.configure.log"; exit 1; }
  cmake --build "$b" -j"$JOBS" > "$b.build.log" 2>&1 || { tail -30 "$b.build.log"; exit 1; }
  cmake --install "$b" > "$b.install.log" 2>&1 || { tail -30 "$b.install.log"; exit 1; }
  log "$name (native, with symbols) built"
}
build_native libogg "$SRC/build-src/libogg" lib/libogg.a -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
build_native libvorbis "$SRC/build-src/libvorbis" lib/libvorbisfile.a
log "dependencies ready in $DEPS, $DEPS64 and $DEPSN"
mkdir -p "$BUILD_ROOT" && stamp_key > "$stamp"

# Sourced by the wine-*.sh scripts (which set $here to their own directory):
# one place for the Wine environment. Everything lives under $TC. Tests and
# play never share a prefix, so running the tests leaves the player's
# profiles, preferences and high scores alone: tests use build/wine-tests
# (WINE_TEST_ROOT overrides), a game started to be played (VELM_WINE_PLAY=1,
# set by scripts/run-game.sh) uses build/wine-play (WINE_PLAY_ROOT overrides).
here=$(cd "$here" && pwd)  # absolute: the wrappers may be run from any folder
if [ -n "${VELM_WINE_PLAY:-}" ]; then
  TC=${WINE_PLAY_ROOT:-$(cd "$here/.." && pwd)/build/wine-play}
else
  TC=${WINE_TEST_ROOT:-$(cd "$here/.." && pwd)/build/wine-tests}
fi
mkdir -p "$TC"
# VELM_WINE_ARCH=32 (default): the i686 build under 32-bit Wine.
# VELM_WINE_ARCH=64: the x86_64 build under 64-bit Wine, for machines whose
# kernel cannot run 32-bit programs (wine-run64.sh sets it).
if [ "${VELM_WINE_ARCH:-32}" = 64 ]; then
  export WINEPREFIX=${WINEPREFIX:-$TC/wineprefix64}
  export WINEARCH=win64
  WINE=/usr/lib/wine/wine64
  export WINELOADER=$WINE
else
  export WINEPREFIX=${WINEPREFIX:-$TC/wineprefix}
  export WINEARCH=win32
  WINE=wine
fi
export WINEDEBUG=${WINEDEBUG:--all}
# no Mono/Gecko installer prompts; no menu/desktop entries written to $HOME
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
export DISPLAY=${TEST_DISPLAY:-${DISPLAY:-:77}}
# No sound card on test machines: ALSA's null device lets DirectSound open.
# Only for tests: a program started to be played (scripts/run-game.sh sets
# VELM_WINE_PLAY=1) keeps the machine's own sound.
if [ -z "${VELM_WINE_PLAY:-}" ]; then
  export ALSA_CONFIG_PATH=${ALSA_CONFIG_PATH:-$here/asound-null.conf}
fi
# Tests talk to servers on loopback: never through a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
export no_proxy=${no_proxy:+$no_proxy,}127.0.0.1,localhost
# Tests: Wine, ALSA, PulseAudio and Mesa write under $HOME; keep that in the
# sandbox. Play: the player's own $HOME and XDG_RUNTIME_DIR stay, so the
# desktop's sound server is reached.
if [ -z "${VELM_WINE_PLAY:-}" ]; then
  export HOME=${TEST_HOME:-$TC/home}
  export XDG_RUNTIME_DIR=${TEST_RUNTIME_DIR:-$TC/home/runtime}
  # Mesa's shader cache ignores $HOME (it asks getpwuid()); XDG_CACHE_HOME wins.
  export XDG_CACHE_HOME=$HOME/.cache XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
fi
# Debian's Wine puts each wineserver's socket directory in a new
# $TMPDIR/wine-XXXXXX and never removes it: keep those in the sandbox too.
export TMPDIR=${TEST_TMPDIR:-$TC/tmp}
if [ -z "${VELM_WINE_PLAY:-}" ]; then
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
mkdir -p "$TMPDIR"

#!/bin/sh
# Emulator for the x86_64 Windows build: runs it under 64-bit Wine.
VELM_WINE_ARCH=64 exec "$(dirname "$0")/wine-run.sh" "$@"

#!/bin/bash
# Runs the native tree's tests (AddressSanitizer + UBSan build) as CI does:
#   scripts/native-tests.sh [-j JOBS] BUILD_DIR
# through scripts/ctest-retry.sh, so the same rules decide (a run in which no
# test ran, or a test program listed none, fails), but with no second try:
# no Wine here, so a native test that fails once has failed. The sanitizers
# report leaks and stop at the first undefined behaviour unless the caller's
# ASAN_OPTIONS / UBSAN_OPTIONS say otherwise.
set -uo pipefail
jobs=$(nproc)
while getopts 'j:' opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-j JOBS] BUILD_DIR" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-j JOBS] BUILD_DIR" >&2; exit 2; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec bash "$(dirname "$0")/ctest-retry.sh" -1 -j "$jobs" -n native "$1"

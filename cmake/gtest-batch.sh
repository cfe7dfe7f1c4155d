#!/bin/bash
# Runs one GoogleTest program once for all its cases (or for the shard that
# GTEST_SHARD_INDEX / GTEST_TOTAL_SHARDS choose), for the Windows build, where
# every process start costs a Wine start:
#   gtest-batch.sh EMULATOR PROGRAM [ARGS...]
# The program's own output is passed through: each failed case is named on a
# "[  FAILED  ] Suite.Case" line, as GoogleTest prints it. The run fails when
# the program fails, when it ran no case at all (a program or shard that lists
# nothing tests nothing), and when it ended without its closing summary (a
# crash or an exit inside a case): then the case that was running is named.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 EMULATOR PROGRAM [ARGS...]" >&2; exit 2; }
emulator=$1
program=$2
shift 2
log=$(mktemp "${TMPDIR:-/tmp}/gtest-batch.XXXXXX")
trap 'rm -f "$log"' EXIT
"$emulator" "$program" --gtest_color=no "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
# The summary line: "[==========] 12 tests from 3 test suites ran. (...)"
ran=$(sed -n 's/^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from .* ran\..*$/\1/p' "$log" | tail -n 1)
if [ -z "$ran" ]; then
  running=$(sed -n 's/^\[ RUN      \] \(.*\)$/\1/p' "$log" | tail -n 1)
  echo "[  FAILED  ] ${running:-(before the first case)}: the program ended without its summary (status $status)"
  exit 1
fi
if [ "$ran" -eq 0 ]; then
  echo "FAILED: $(basename "$program") ran no test case${GTEST_SHARD_INDEX:+ in shard $GTEST_SHARD_INDEX of ${GTEST_TOTAL_SHARDS:-?}}"
  exit 1
fi
exit "$status"

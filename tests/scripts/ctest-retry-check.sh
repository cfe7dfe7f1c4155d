#!/bin/bash
# Checks scripts/ctest-retry.sh (or the runner given as $1) against scratch
# CMake projects whose tests pass, fail once, fail twice, or never start:
# each case gives the exit status and the lines the runner must print.
#   tests/scripts/ctest-retry-check.sh [RUNNER]
# Exit status 0 when every case behaves; the failing cases are named.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runner=${1:-$top/scripts/ctest-retry.sh}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ctest-retry-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One scratch project; CASE picks its tests. A test that "fails once" fails
# while its marker file is missing and leaves the marker behind; it counts
# its runs in <build>/<test>.runs.
mkdir -p "$scratch/src"
cat >"$scratch/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(retry_check C)
enable_testing()
set(once [=[echo run >>"$0.runs"; if [ -e "$0.ran" ]; then exit 0; fi; : >"$0.ran"; exit 1]=])
function(pass name)
  add_test(NAME ${name} COMMAND sh -c "exit 0")
endfunction()
function(fail_once name)
  add_test(NAME ${name} COMMAND sh -c "${once}" ${CMAKE_CURRENT_BINARY_DIR}/${name})
endfunction()
function(fail_always name)
  add_test(NAME ${name} COMMAND sh -c "exit 1")
endfunction()
if(CASE STREQUAL "all_pass")
  pass(first)
  pass(second)
  pass(third)
elseif(CASE STREQUAL "flaky")
  pass(steady)
  fail_once(shaky)
elseif(CASE STREQUAL "fails_twice")
  pass(steady)
  fail_once(shaky)
  fail_always(broken)
elseif(CASE STREQUAL "no_repeat_fails_once")
  pass(steady)
  fail_once(whole_process)
  set_tests_properties(whole_process PROPERTIES LABELS "suite;no_repeat")
elseif(CASE STREQUAL "cannot_start")
  # A test program that aborts as soon as it starts, so listing its tests
  # stops ctest before any test runs; beside it a test that would pass.
  pass(steady)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/abort.c
    "#include <stdlib.h>\nint main(void) { abort(); }\n")
  add_executable(aborts ${CMAKE_CURRENT_BINARY_DIR}/abort.c)
  include(GoogleTest)
  gtest_discover_tests(aborts DISCOVERY_MODE PRE_TEST)
elseif(CASE STREQUAL "no_tests")
endif()
CMAKE

# case | runner exit status (0 or nonzero) | lines the output must hold |
# how many times tests that fail once ran (test=runs, ...)
cases=(
  "all_pass|0|no test needed a second try;3 tests ran|"
  "flaky|0|flaky tests (failed, then passed on the second try; mend them):;  shaky;2 tests ran|shaky=2"
  "fails_twice|nonzero|FAILED twice: broken;  shaky;3 tests ran|shaky=2"
  "no_repeat_fails_once|nonzero|FAILED (no second try): whole_process;2 tests ran|whole_process=1"
  "cannot_start|nonzero|without naming a failed test;0 tests ran;FAILED: no test ran|"
  "no_tests|nonzero|0 tests ran;FAILED: no test ran|"
)
bad=0
for c in "${cases[@]}"; do
  IFS='|' read -r name want lines runs <<<"$c"
  build=$scratch/$name
  if ! cmake -S "$scratch/src" -B "$build" -G Ninja -DCASE="$name" >"$scratch/$name.cmake.log" 2>&1 ||
     ! cmake --build "$build" >>"$scratch/$name.cmake.log" 2>&1; then
    echo "FAIL $name: the scratch project does not build"; cat "$scratch/$name.cmake.log"; bad=1; continue
  fi
  bash "$runner" -j 2 "$build" >"$scratch/$name.out" 2>&1
  got=$?
  ok=1
  if { [ "$want" = 0 ] && [ $got -ne 0 ]; } || { [ "$want" = nonzero ] && [ $got -eq 0 ]; }; then
    echo "FAIL $name: exit status $got, expected $want"; ok=0
  fi
  IFS=';' read -ra need <<<"$lines"
  for l in "${need[@]}"; do
    if ! grep -qF -- "$l" "$scratch/$name.out"; then
      echo "FAIL $name: no line with \"$l\""; ok=0
    fi
  done
  IFS=',' read -ra counts <<<"$runs"
  for r in "${counts[@]}"; do
    t=${r%=*}
    n=$(cat "$build/$t.runs" 2>/dev/null | wc -l)
    if [ "$n" -ne "${r#*=}" ]; then
      echo "FAIL $name: $t ran $n times, expected ${r#*=}"; ok=0
    fi
  done
  if [ $ok -eq 1 ]; then
    echo "ok   $name (exit status $got)"
  else
    echo "---- output of the runner ($name) ----"; cat "$scratch/$name.out"; echo "----"
    bad=1
  fi
done
exit $bad

#!/bin/bash
# Checks the test runner against scratch CMake projects, each built to show
# one way a run can look green when it is not (or red when it is not): tests
# that pass, fail once, fail twice or never start, a test list that changes
# between the two tries, a program that lists no test, a failure followed by
# a skip marker, skipped and disabled tests. Each case gives the exit status
# and the lines the runner must print.
#   tests/scripts/ctest-retry-check.sh [RUNNER [NATIVE_PASS]]
# RUNNER defaults to scripts/ctest-retry.sh (the Windows tests' pass),
# NATIVE_PASS to scripts/native-tests.sh (the native tree's pass).
# Exit status 0 when every case behaves; the failing cases are named.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runner=${1:-$top/scripts/ctest-retry.sh}
native=${2:-$top/scripts/native-tests.sh}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ctest-retry-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One scratch project; CASE picks its tests. A test that "fails once" fails
# while its marker file is missing and leaves the marker behind; such tests
# (and some others) count their runs in <build>/<test>.runs.
mkdir -p "$scratch/src"
cat >"$scratch/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.19)
# Most cases need no compiler (their tests are shell commands): configuring
# stays quick.
project(retry_check NONE)
enable_testing()
set(once [=[echo run >>"$0.runs"; if [ -e "$0.ran" ]; then exit 0; fi; : >"$0.ran"; exit 1]=])
set(counted [=[echo run >>"$0.runs"; exit 0]=])
# What gtest_discover_tests gives each test it lists: ctest counts a test
# whose output holds gtest's skip marker as skipped, whatever its exit status.
set(gtest_skip SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
function(pass name)
  add_test(NAME ${name} COMMAND sh -c "exit 0")
endfunction()
function(fail_once name)
  add_test(NAME ${name} COMMAND sh -c "${once}" ${CMAKE_CURRENT_BINARY_DIR}/${name})
endfunction()
function(fail_always name)
  add_test(NAME ${name} COMMAND sh -c "exit 1")
endfunction()
# Tests written into a file that ctest reads each time it starts, as the test
# lists of gtest_discover_tests(... DISCOVERY_MODE PRE_TEST) are.
function(tests_read_at_run_time text)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/run_time_tests.cmake "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/run_time_tests.cmake)
endfunction()
set(here ${CMAKE_CURRENT_BINARY_DIR})
if(CASE STREQUAL "all_pass")
  pass(first)
  pass(second)
  pass(third)
elseif(CASE STREQUAL "flaky")
  pass(steady)
  fail_once(shaky)
  # Its second try picks it by a name that is no regular expression.
  fail_once("Typed<int>.shaky(1)+")
  # A program that runs all its gtest cases in one process: the case that
  # failed is named from its output.
  add_test(NAME batch COMMAND sh -c [=[echo run >>"$0.runs"; [ -e "$0.ran" ] && exit 0; : >"$0.ran"
    printf '[  FAILED  ] Suite.a (3 ms)\n[  FAILED  ] 1 test, listed below:\n[  FAILED  ] Suite.a\n'; exit 1]=]
    ${here}/batch)
elseif(CASE STREQUAL "fails_twice")
  pass(steady)
  fail_once(shaky)
  fail_always(broken)
  # ... whose lines end in CR LF, as a Windows program may write them.
  add_test(NAME batch COMMAND sh -c [=[printf '[  FAILED  ] Suite.a (3 ms)\r\n[  FAILED  ] Suite.b/0, where GetParam() = 4 (0 ms)\r\n[  FAILED  ] 2 tests, listed below:\r\n[  FAILED  ] Suite.a\r\n[  FAILED  ] Suite.b/0, where GetParam() = 4\r\n'; exit 1]=])
elseif(CASE STREQUAL "no_repeat_fails_once")
  pass(steady)
  fail_once(whole_process)
  set_tests_properties(whole_process PROPERTIES LABELS "suite;no_repeat")
elseif(CASE STREQUAL "renumbered")
  # After the first run a test comes first in the list (a rebuilt program
  # lists one more), so every test number after it moves by one: the number
  # that was the failed test's is now a passing test's.
  tests_read_at_run_time("
if(EXISTS \"${here}/grown\")
  add_test(arrived sh -c \"exit 0\")
endif()
add_test(steady sh -c \"exit 0\")
add_test(broken sh -c \"echo run >>${here}/broken.runs; : >${here}/grown; exit 1\")
")
elseif(CASE STREQUAL "renumbered_no_repeat")
  # After the first run the failed test is gone from the list, and the
  # whole-process test has its number.
  tests_read_at_run_time("
if(NOT EXISTS \"${here}/shrunk\")
  add_test(gone sh -c \": >${here}/shrunk; exit 1\")
endif()
add_test(whole_process sh -c [=[${counted}]=] ${here}/whole_process)
set_tests_properties(whole_process PROPERTIES LABELS no_repeat)
")
elseif(CASE STREQUAL "failed_then_skipped")
  # A program that fails a case and then skips one; beside it one that only
  # skips, which stays a skip.
  add_test(NAME fails_then_skips COMMAND sh -c [=[printf '[  FAILED  ] Suite.a (1 ms)\n[  SKIPPED ] Suite.b (0 ms)\n'; exit 1]=])
  add_test(NAME only_skips COMMAND sh -c [=[printf '[  SKIPPED ] Suite.c (0 ms)\n'; exit 0]=])
  set_tests_properties(fails_then_skips only_skips PROPERTIES ${gtest_skip})
  pass(steady)
elseif(CASE STREQUAL "skipped_and_disabled")
  pass(steady)
  add_test(NAME skips_by_status COMMAND sh -c "exit 77")
  set_tests_properties(skips_by_status PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME skips_by_marker COMMAND sh -c [=[printf '[  SKIPPED ] Suite.c (0 ms)\n'; exit 0]=])
  set_tests_properties(skips_by_marker PROPERTIES ${gtest_skip})
  add_test(NAME switched_off COMMAND sh -c "exit 1")
  set_tests_properties(switched_off PROPERTIES DISABLED TRUE)
  # A program that ran all its cases in one process, one skipped, two
  # disabled (gtest counts them but names none).
  add_test(NAME batch COMMAND sh -c [=[printf '[  SKIPPED ] Suite.d (0 ms)\n[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Suite.d\n\n  YOU HAVE 2 DISABLED TESTS\n\n'; exit 0]=])
elseif(CASE STREQUAL "lists_no_test")
  # A test program whose listing comes back empty, beside a passing test.
  pass(steady)
  enable_language(C)
  file(WRITE ${here}/silent.c "int main(void) { return 0; }\n")
  add_executable(silent ${here}/silent.c)
  include(GoogleTest)
  gtest_discover_tests(silent DISCOVERY_MODE PRE_TEST)
elseif(CASE STREQUAL "cannot_start")
  # A test program that aborts as soon as it starts, so listing its tests
  # stops ctest before any test runs; beside it a test that would pass.
  pass(steady)
  enable_language(C)
  file(WRITE ${here}/abort.c "#include <stdlib.h>\nint main(void) { abort(); }\n")
  add_executable(aborts ${here}/abort.c)
  include(GoogleTest)
  gtest_discover_tests(aborts DISCOVERY_MODE PRE_TEST)
elseif(CASE STREQUAL "sanitizer_options")
  # Passes only when the sanitizer options reach the test.
  add_test(NAME sees_options COMMAND sh -c [=[
    case "$ASAN_OPTIONS" in *detect_leaks=1*) ;; *) exit 1 ;; esac
    case "$UBSAN_OPTIONS" in *halt_on_error=1*) ;; *) exit 1 ;; esac]=])
elseif(CASE STREQUAL "no_tests")
endif()
CMAKE

# case | pass (retry: RUNNER, native: NATIVE_PASS) | exit status (0 or
# nonzero) | lines the output must hold | how many times tests ran
# (test=runs, ...)
cases=(
  "all_pass|retry|0|no test needed a second try;3 tests ran|"
  "flaky|retry|0|flaky tests, to be mended (failed, then passed on the second try): 3;  shaky;  Typed<int>.shaky(1)+;  batch;    failed cases (first try): Suite.a;4 tests ran|shaky=2,Typed<int>.shaky(1)+=2,batch=2"
  "fails_twice|retry|nonzero|FAILED twice: broken;FAILED twice: batch;    failed cases (first try): Suite.a Suite.b/0;    failed cases (second try): Suite.a Suite.b/0;  shaky;4 tests ran|shaky=2"
  "no_repeat_fails_once|retry|nonzero|FAILED (no second try): whole_process;2 tests ran|whole_process=1"
  "renumbered|retry|nonzero|FAILED twice: broken;2 tests ran|broken=2"
  "renumbered_no_repeat|retry|nonzero|FAILED, and did not run again on its second try: gone;2 tests ran|whole_process=1"
  "failed_then_skipped|retry|nonzero|FAILED twice: fails_then_skips (ctest counted it skipped, but its output shows a failure);    failed cases (first try): Suite.a;skipped tests: 2;  only_skips: case Suite.c;  fails_then_skips: case Suite.b;2 tests ran|"
  "skipped_and_disabled|retry|0|skipped tests: 3;  skips_by_status;  skips_by_marker: case Suite.c;  batch: case Suite.d;disabled tests: 3;  switched_off;  batch: 2 disabled gtest case(s), which gtest does not name;2 tests ran|"
  "lists_no_test|retry|nonzero|FAILED: the test program silent listed no test *;1 tests ran|"
  "cannot_start|retry|nonzero|FAILED: ctest exited with status *;0 tests ran;FAILED: no test ran|"
  "no_tests|retry|nonzero|0 tests ran;FAILED: no test ran|"
  # The native tree's pass: the same rules, no second try, the sanitizers'
  # options.
  "no_tests|native|nonzero|0 native tests ran;FAILED: no native test ran|"
  "lists_no_test|native|nonzero|FAILED: the test program silent listed no test *|"
  "flaky|native|nonzero|FAILED: shaky;FAILED: batch;    failed cases (first try): Suite.a|shaky=1,batch=1,Typed<int>.shaky(1)+=1"
  "sanitizer_options|native|0|1 native tests ran|"
)
bad=0
for c in "${cases[@]}"; do
  IFS='|' read -r name pass want lines runs <<<"$c"
  build=$scratch/$name.$pass
  if ! cmake -S "$scratch/src" -B "$build" -G Ninja -DCASE="$name" >"$build.cmake.log" 2>&1 ||
     ! cmake --build "$build" >>"$build.cmake.log" 2>&1; then
    echo "FAIL $name ($pass): the scratch project does not build"; cat "$build.cmake.log"; bad=1; continue
  fi
  if [ "$pass" = native ]; then
    # The options the pass itself sets, not the caller's.
    env -u ASAN_OPTIONS -u UBSAN_OPTIONS bash "$native" -j 2 "$build" >"$build.out" 2>&1
  else
    bash "$runner" -j 2 "$build" >"$build.out" 2>&1
  fi
  got=$?
  ok=1
  if { [ "$want" = 0 ] && [ $got -ne 0 ]; } || { [ "$want" = nonzero ] && [ $got -eq 0 ]; }; then
    echo "FAIL $name ($pass): exit status $got, expected $want"; ok=0
  fi
  IFS=';' read -ra need <<<"$lines"
  for l in "${need[@]}"; do
    # A whole line; one that ends in "*", a line that begins so.
    if ! awk -v want="$l" '
      want ~ /\*$/ && index($0, substr(want, 1, length(want) - 1)) == 1 { found = 1 }
      $0 == want { found = 1 }
      END { exit !found }' "$build.out"; then
      echo "FAIL $name ($pass): no line \"$l\""; ok=0
    fi
  done
  IFS=',' read -ra counts <<<"$runs"
  for r in "${counts[@]}"; do
    t=${r%=*}
    n=$(cat "$build/$t.runs" 2>/dev/null | wc -l)
    if [ "$n" -ne "${r#*=}" ]; then
      echo "FAIL $name ($pass): $t ran $n times, expected ${r#*=}"; ok=0
    fi
  done
  if [ $ok -eq 1 ]; then
    echo "ok   $name ($pass, exit status $got)"
  else
    echo "---- output ($name, $pass) ----"; cat "$build.out"; echo "----"
    bad=1
  fi
done
exit $bad

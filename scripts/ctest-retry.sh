#!/bin/bash
# Runs the tests of one build tree with ctest and says plainly whether they
# passed:
#   scripts/ctest-retry.sh [-j JOBS] [-n NAME] [-1] BUILD_DIR
# NAME labels the tests in the summary (e.g. "Windows"); -1 gives no test a
# second try.
#
# The run passes (exit status 0; 1 otherwise, 2 on a wrong call) only when
# all of these hold:
# - at least one test ran (a skipped or disabled test did not);
# - ctest named every failure it had: a test program that cannot even list
#   its tests stops ctest before any test runs, and names none;
# - every gtest program whose tests ctest lists at run time
#   (gtest_discover_tests) listed at least one: a program whose listing came
#   back empty (one that did not really start, say) would else just vanish;
# - no test that ctest counts as skipped shows a failure in its output
#   (gtest's "[  FAILED  ]", a sanitizer's report): ctest's skip pattern wins
#   over the exit status, so a program that fails and then prints gtest's
#   skip marker would else pass as skipped;
# - every test that failed passed on its second try. A Wine process can fail
#   to start under heavy parallel load, so a failed test gets one more try,
#   picked by its name (ctest's test numbers move when a test list changes
#   between the two runs). A test that passes only then is flaky: the run
#   still passes, and the summary names it so it gets mended. Tests labelled
#   no_repeat (whole-process checks, whose one run decides) get no second
#   try, nor does any test under -1.
# The summary at the end names each failed test (and, for a test that runs
# many gtest cases in one process, the cases its output names as failed),
# each flaky test, the skipped and the disabled tests with their counts (and
# the cases a test's output names as skipped), and says how many tests ran.
set -uo pipefail
# Lists are compared with sort and comm: one collation for both.
export LC_ALL=C
usage() { echo "usage: $0 [-j JOBS] [-n NAME] [-1] BUILD_DIR" >&2; exit 2; }
jobs=$(nproc)
what=
second_try=1
while getopts 'j:n:1' opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    n) what="$OPTARG " ;;
    1) second_try=0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] && [ -d "$1" ] || usage
dir=$(cd "$1" && pwd)
ctest_tmp=$dir/Testing/Temporary
mkdir -p "$ctest_tmp"
work=$(mktemp -d "${TMPDIR:-/tmp}/ctest-retry.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What the log of one ctest run (LastTest.log) tells, one fact a line,
# tab-separated:
#   test NAME               a test that ctest started (or listed as disabled)
#   one-case NAME           its command runs one gtest case (a test per case)
#   shows-failure NAME      its output shows a failure
#   failed-case NAME CASE   its output names CASE as a failed gtest case
#   skipped-case NAME CASE  ... as a skipped gtest case
#   disabled-cases NAME N   gtest says the program holds N disabled cases
# A line may end in CR (a Windows program that writes CR LF): it is dropped.
facts() {
  awk '
    { sub(/\r$/, "") }
    !out && /^[0-9]+\/[0-9]+ Testing: / {
      name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); print "test\t" name; next
    }
    !out && /^Command: / && /"--gtest_filter=[^"*?:-]*"/ { print "one-case\t" name; next }
    !out && $0 == "Output:" { out = 1; getline; next }
    !out { next }
    {
      last = sub(/<end of output>$/, "")
      if ($0 ~ /\[  FAILED  \]|^==[0-9]+==ERROR: |runtime error: /) print "shows-failure\t" name
      if (match($0, /\[  FAILED  \] [^ ,]+/)) {
        c = substr($0, RSTART + 13, RLENGTH - 13)
        if (c !~ /^[0-9]+$/) print "failed-case\t" name "\t" c
      }
      if (match($0, /\[  SKIPPED \] [^ ,]+/)) {
        c = substr($0, RSTART + 13, RLENGTH - 13)
        if (c !~ /^[0-9]+$/) print "skipped-case\t" name "\t" c
      }
      if (match($0, /YOU HAVE [0-9]+ DISABLED TEST/)) {
        c = substr($0, RSTART + 9, RLENGTH - 9); sub(/ .*/, "", c)
        print "disabled-cases\t" name "\t" c
      }
      if (last) out = 0
    }' "$@"
}
# The tests that ctest's closing list "did not run" gives for REASON
# (Skipped, Disabled), from the output of a ctest run.
did_not_run() {  # REASON FILE
  awk -v reason="($1)" '
    $0 == "The following tests did not run:" { list = 1; next }
    list && /^[ \t]+[0-9]+ - / {
      if (substr($0, length($0) - length(reason) + 1) == reason) {
        sub(/^[ \t]+[0-9]+ - /, ""); print substr($0, 1, length($0) - length(reason) - 1)
      }
      next
    }
    { list = 0 }' "$2"
}
# Column 2 (or 2 and 3) of the facts of one kind.
fact() { awk -F '\t' -v k="$1" '$1 == k { print ($3 == "" ? $2 : $2 "\t" $3) }' "$2" | sort -u; }
# The test lists gtest_discover_tests wrote for the tree below DIR: each
# program's include file, named by a CTestTestfile.cmake, includes its list.
discovered_lists() {  # DIR
  local file=$1/CTestTestfile.cmake inc sub
  [ -f "$file" ] || return 0
  sed -n 's/^include("\(.*\)")$/\1/p' "$file" | while IFS= read -r inc; do
    [ -f "$inc" ] && sed -n 's/^ *include("\(.*_tests\.cmake\)")$/\1/p' "$inc"
  done
  sed -n 's/^subdirs("\(.*\)")$/\1/p' "$file" | while IFS= read -r sub; do
    case $sub in /*) ;; *) sub=$1/$sub ;; esac
    discovered_lists "$sub"
  done
}

# Runs ctest (with ARGS) and keeps what the run told under $work/TAG.*:
#   .out           ctest's output (also shown)
#   .facts         facts() of its log
#   .ctest-failed  ctest's list of failed tests
#   .failed        those, and the tests ctest counted skipped whose output
#                  shows a failure
#   .skipped, .disabled, .ran (every test that ran and was not skipped)
# Returns ctest's exit status.
run_pass() {  # TAG ARGS...
  local tag=$1 st
  shift
  # A list or log left by an earlier run must not stand for this one.
  rm -f "$ctest_tmp/LastTestsFailed.log" "$ctest_tmp/LastTest.log"
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 600 "$@") 2>&1 | tee "$work/$tag.out"
  st=${PIPESTATUS[0]}
  facts "$ctest_tmp/LastTest.log" 2>/dev/null > "$work/$tag.facts"
  sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$ctest_tmp/LastTestsFailed.log" 2>/dev/null | sort -u \
    > "$work/$tag.ctest-failed"
  did_not_run Skipped "$work/$tag.out" | sort -u > "$work/$tag.counted-skipped"
  fact shows-failure "$work/$tag.facts" | comm -12 - "$work/$tag.counted-skipped" |
    sort -u - "$work/$tag.ctest-failed" > "$work/$tag.failed"
  comm -23 "$work/$tag.counted-skipped" "$work/$tag.failed" > "$work/$tag.skipped"
  did_not_run Disabled "$work/$tag.out" | sort -u > "$work/$tag.disabled"
  fact test "$work/$tag.facts" | comm -23 - "$work/$tag.skipped" | comm -23 - "$work/$tag.disabled" \
    > "$work/$tag.ran"
  return "$st"
}
# Of the lines "NAME<tab>CASE" on standard input, those of a test that runs
# many gtest cases: a test per case (its name perhaps with a suffix, or with
# its parameter's value for the case's index) only names itself.
own_cases() {  # TAG
  awk -F '\t' 'FILENAME == ARGV[1] { if ($1 == "one-case") one[$2]; next }
    !($1 in one) && $2 != $1 && index($1, $2 ".") != 1' "$work/$1.facts" -
}
# The gtest cases of KIND (failed-case, skipped-case) that the output of
# test NAME in run TAG names, on one line; none that only repeats the name.
cases_of() {  # TAG KIND NAME
  fact "$2" "$work/$1.facts" | own_cases "$1" | awk -F '\t' -v t="$3" '
    $1 == t { printf "%s%s", sep, $2; sep = " " }'
}
# Regex that matches exactly the names on standard input: one line per
# batch, each batch short enough for ctest's regex compiler.
name_regexes() {
  sed 's/[][\\.^$*+?(){}|]/\\&/g' | awk '
    length(r) + length($0) > 16000 { print "^(" r ")$"; r = "" }
    { r = (r == "" ? $0 : r "|" $0) }
    END { if (r != "") print "^(" r ")$" }'
}
in_list() { grep -qxF -- "$1" "$2"; }

status=0
verdicts=()   # lines of the summary on failed tests
run_pass first
first_status=$?
: > "$work/flaky"
if [ $first_status -ne 0 ] && [ ! -s "$work/first.ctest-failed" ]; then
  verdicts+=("FAILED: ctest exited with status $first_status without naming a failed test"
    "    (a test program that cannot even list its tests?)")
  status=1
fi
while IFS= read -r list; do
  if [ -f "$list" ] && ! grep -q '^add_test(' "$list"; then
    program=$(basename "$list" | sed 's/\[[0-9]*\]_tests\.cmake$//')
    verdicts+=("FAILED: the test program $program listed no test ($list)")
    status=1
  fi
done < <(discovered_lists "$dir")

for part in ran failed skipped facts; do : > "$work/second.$part"; done
: > "$work/retry"
if [ -s "$work/first.failed" ]; then
  (cd "$dir" && ctest -N -L '^no_repeat$' 2>/dev/null) | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p' |
    sort -u > "$work/no_repeat"
  if [ $second_try -eq 1 ]; then
    comm -23 "$work/first.failed" "$work/no_repeat" > "$work/retry"
  else
    : > "$work/retry"
  fi
  if [ -s "$work/retry" ]; then
    echo "=== second try of the failed ${what}tests ==="
    n=0
    while IFS= read -r regex; do
      n=$((n + 1))
      run_pass "second$n" -R "$regex"
      for part in ran failed skipped facts; do
        cat "$work/second$n.$part" >> "$work/second.$part"
      done
    done < <(name_regexes < "$work/retry")
  fi
  while IFS= read -r t; do
    note=
    in_list "$t" "$work/first.ctest-failed" ||
      note=" (ctest counted it skipped, but its output shows a failure)"
    if ! in_list "$t" "$work/retry"; then
      if [ $second_try -eq 1 ]; then
        verdicts+=("FAILED (no second try): $t$note")
      else
        verdicts+=("FAILED: $t$note")
      fi
    elif in_list "$t" "$work/second.failed"; then
      verdicts+=("FAILED twice: $t$note")
    elif in_list "$t" "$work/second.ran"; then
      echo "$t" >> "$work/flaky"
      continue
    elif in_list "$t" "$work/second.skipped"; then
      verdicts+=("FAILED, then skipped on its second try: $t$note")
    else
      verdicts+=("FAILED, and did not run again on its second try: $t$note")
    fi
    status=1
    cases=$(cases_of first failed-case "$t")
    [ -n "$cases" ] && verdicts+=("    failed cases (first try): $cases")
    cases=$(cases_of second failed-case "$t")
    [ -n "$cases" ] && verdicts+=("    failed cases (second try): $cases")
  done < "$work/first.failed"
fi

echo "=== ${what}test summary ==="
for v in "${verdicts[@]}"; do echo "$v"; done
if [ -s "$work/flaky" ]; then
  echo "flaky ${what}tests, to be mended (failed, then passed on the second try):" \
    "$(wc -l < "$work/flaky")"
  while IFS= read -r t; do
    echo "  $t"
    cases=$(cases_of first failed-case "$t")
    [ -n "$cases" ] && echo "    failed cases (first try): $cases"
  done < "$work/flaky"
elif [ $second_try -eq 1 ] && [ ! -s "$work/retry" ]; then
  echo "no ${what}test needed a second try"
fi
# Skipped and disabled tests, and the gtest cases that a test's output names
# as skipped or counts as disabled (a program that runs all its cases in one
# process).
fact skipped-case "$work/first.facts" | own_cases first > "$work/skipped.cases"
{ cut -f1 "$work/skipped.cases" | sort -u | comm -23 "$work/first.skipped" - | sed 's/$/\t/'
  cat "$work/skipped.cases"; } > "$work/skipped.all"
{ sed 's/$/\t/' "$work/first.disabled"; fact disabled-cases "$work/first.facts"; } > "$work/disabled.all"
skipped=$(wc -l < "$work/skipped.all")
disabled=$(awk -F '\t' '{ n += ($2 == "" ? 1 : $2) } END { print n + 0 }' "$work/disabled.all")
if [ "$skipped" -gt 0 ]; then
  echo "skipped ${what}tests: $skipped"
  awk -F '\t' '{ print "  " $1 ($2 == "" ? "" : ": case " $2) }' "$work/skipped.all"
fi
if [ "$disabled" -gt 0 ]; then
  echo "disabled ${what}tests: $disabled"
  awk -F '\t' '{
    print "  " $1 ($2 == "" ? "" : ": " $2 " disabled gtest case(s), which gtest does not name")
  }' "$work/disabled.all"
fi
ran=$(wc -l < "$work/first.ran")
echo "$ran ${what}tests ran"
if [ "$ran" -eq 0 ]; then
  echo "FAILED: no ${what}test ran"
  status=1
fi
exit $status

#!/bin/bash
# Runs the tests of one build tree with ctest and gives each failed test one
# more try on its own:
#   scripts/ctest-retry.sh [-j JOBS] [-n NAME] BUILD_DIR
# A Wine process can fail to start under heavy parallel load, so a failed test
# gets a second try. A test that passes only then is flaky, not passing: its
# name is printed so it gets mended, and it does not fail the run. Tests
# labelled "no_repeat" (whole-process end-to-end checks, whose run alone
# decides) get no second try.
# The run fails (exit status 1) when a test fails twice or a no_repeat test
# fails; when ctest fails without naming a failed test (a test program that
# cannot even list its tests stops ctest before any test runs); and when no
# test ran at all. The last lines say how many tests ran (NAME labels them).
set -uo pipefail
jobs=$(nproc)
what=
while getopts 'j:n:' opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    n) what="$OPTARG " ;;
    *) echo "usage: $0 [-j JOBS] [-n NAME] BUILD_DIR" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: $0 [-j JOBS] [-n NAME] BUILD_DIR" >&2; exit 2; }
dir=$(cd "$1" && pwd)
failed_log=$dir/Testing/Temporary/LastTestsFailed.log
out_log=$dir/Testing/Temporary/ctest-retry.log
mkdir -p "$dir/Testing/Temporary"

# The names in ctest's list of failed tests ("<number>:<name>" per line).
failed_names() { sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$failed_log" 2>/dev/null; }
# How many tests the run whose output is in $out_log ran (0 when ctest
# stopped before running any, or found none).
tests_run() {
  local n
  n=$(sed -n 's/^.*tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\).*$/\1/p' "$out_log" | tail -n 1)
  echo "${n:-0}"
}
run_ctest() {
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 600 "$@") 2>&1 | tee "$out_log"
}

status=0
flaky=()
# A list left by an earlier run must not stand for this one.
rm -f "$failed_log"
run_ctest
first_status=$?
ran=$(tests_run)
if [ $first_status -ne 0 ]; then
  mapfile -t first < <(failed_names)
  if [ ${#first[@]} -eq 0 ]; then
    echo "FAILED: ctest exited with status $first_status without naming a failed test (a test program that cannot start?)"
    status=1
  else
    mapfile -t norepeat < <(cd "$dir" && ctest -N -L no_repeat 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
    # --rerun-failed runs every test of ctest's list, label filters or not:
    # the no_repeat tests leave the list before the second try.
    retry=()
    while IFS= read -r line; do
      name=${line#*:}
      printf '%s\n' "${norepeat[@]}" | grep -qxF -- "$name" || retry+=("$line")
    done < "$failed_log"
    again=()
    if [ ${#retry[@]} -gt 0 ]; then
      echo "=== second try of the failed ${what}tests ==="
      printf '%s\n' "${retry[@]}" > "$failed_log"
      # ctest rewrites its list of failed tests only when some fail again; a
      # second run that stops before running a test names none.
      run_ctest --rerun-failed
      if [ $? -ne 0 ]; then
        if [ "$(tests_run)" -eq 0 ]; then
          mapfile -t again < <(printf '%s\n' "${retry[@]}" | sed 's/^[0-9]*://')
        else
          mapfile -t again < <(failed_names)
        fi
      fi
    fi
    for t in "${first[@]}"; do
      if printf '%s\n' "${norepeat[@]}" | grep -qxF -- "$t"; then
        echo "FAILED (no second try): $t"; status=1
      elif printf '%s\n' "${again[@]}" | grep -qxF -- "$t"; then
        echo "FAILED twice: $t"; status=1
      else
        flaky+=("$t")
      fi
    done
  fi
fi
rm -f "$out_log"

echo "=== ${what}test summary ==="
if [ ${#flaky[@]} -gt 0 ]; then
  echo "flaky ${what}tests (failed, then passed on the second try; mend them):"
  for t in "${flaky[@]}"; do echo "  $t"; done
else
  echo "no ${what}test needed a second try"
fi
echo "$ran ${what}tests ran"
if [ "$ran" -eq 0 ]; then
  echo "FAILED: no ${what}test ran"
  status=1
fi
exit $status

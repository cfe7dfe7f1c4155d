#!/bin/bash
# The control's cabinet holds exactly the seven files the control unpacks,
# and the program in it is stripped (no debug sections).
#   cabinet_test.sh <gcab> <objdump> <cabinet> <work folder>
set -u
gcab=$1; objdump=$2; cabinet=$3; work=$4
failures=0
expected='EULA.txt
assets\credits.txt
assets\settings.xml
assets\strings.xml
assets\velmora.qvp
readme.htm
velmtwoweb.exe'
names=$("$gcab" -l "$cabinet" | awk '{print $1}' | sort)
if [ "$names" = "$expected" ]; then
  echo "ok cabinet files"
else
  echo "FAIL cabinet files:"; echo "$names"; failures=$((failures + 1))
fi
rm -rf "$work" && mkdir -p "$work"
(cd "$work" && "$gcab" -x "$cabinet" >/dev/null) || { echo "FAIL cannot unpack"; exit 1; }
program=$work/velmtwoweb.exe
debug=$("$objdump" -h "$program" | grep -c ' \.debug_')
if [ "$debug" -eq 0 ]; then
  echo "ok program stripped ($(stat -c %s "$program") bytes)"
else
  echo "FAIL program carries $debug debug sections"; failures=$((failures + 1))
fi
strings_file=$(ls "$work"/assets/strings.xml 2>/dev/null)
if [ -n "$strings_file" ] && grep -q '<' "$strings_file"; then
  echo "ok strings file"
else
  echo "FAIL no strings file"; failures=$((failures + 1))
fi
echo "$((3 - failures)) passed, $failures failed"
[ $failures -eq 0 ]

#!/bin/bash
# The control's DLL imports only system libraries and exports its five entry
# points undecorated; with --program, a program imports only system
# libraries (the game: its DirectX, sound, network and multimedia ones too).
#   imports_test.sh <objdump> <dll>
#   imports_test.sh <objdump> <exe> --program
set -u
objdump=$1; dll=$2; kind=${3:-}
failures=0
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|SETUPAPI|MSVCRT)\.DLL$'
if [ "$kind" = --program ]; then
  allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|MSVCRT|DDRAW|DSOUND|WININET|WINMM|IPHLPAPI|VERSION|COMDLG32|COMCTL32|WS2_32)\.DLL$'
fi
imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p')
for name in $imports; do
  upper=$(echo "$name" | tr a-z A-Z)
  if [[ "$upper" =~ $allowed ]]; then echo "ok import $name"; else echo "FAIL import $name"; failures=$((failures + 1)); fi
done
if [ "$kind" = --program ]; then
  echo "$(echo $imports | wc -w) passed, $failures failed"
  [ $failures -eq 0 ]; exit
fi
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="DllCanUnloadNow DllGetClassObject DllMain DllRegisterServer DllUnregisterServer "
if [ "$exports" = "$expected" ]; then echo "ok exports $exports"; else echo "FAIL exports '$exports'"; failures=$((failures + 1)); fi
echo "$(( $(echo $imports | wc -w) + 1 - failures )) passed, $failures failed"
[ $failures -eq 0 ]

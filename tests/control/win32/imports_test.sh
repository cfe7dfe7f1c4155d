#!/bin/bash
# The control's DLL imports only system libraries and exports its five entry
# points undecorated.
#   imports_test.sh <objdump> <dll>
set -u
objdump=$1; dll=$2
failures=0
allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|SETUPAPI|MSVCRT)\.DLL$'
imports=$("$objdump" -p "$dll" | sed -n 's/^\s*DLL Name: //p')
for name in $imports; do
  upper=$(echo "$name" | tr a-z A-Z)
  if [[ "$upper" =~ $allowed ]]; then echo "ok import $name"; else echo "FAIL import $name"; failures=$((failures + 1)); fi
done
exports=$("$objdump" -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="DllCanUnloadNow DllGetClassObject DllMain DllRegisterServer DllUnregisterServer "
if [ "$exports" = "$expected" ]; then echo "ok exports $exports"; else echo "FAIL exports '$exports'"; failures=$((failures + 1)); fi
echo "$(( $(echo $imports | wc -w) + 1 - failures )) passed, $failures failed"
[ $failures -eq 0 ]

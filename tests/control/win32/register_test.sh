#!/bin/bash
# Registers the control's DLL with regsvr32 in a throw-away copy of the test
# Wine prefix's registry, reads every key and value back, creates the control
# by its ProgID, unregisters it and checks that all of it is gone.
#   register_test.sh <cmake dir> <wine arch 32|64> <dll> <progid_check.exe> <work dir>
set -u
here=$1; VELM_WINE_ARCH=$2; dll=$3; check=$4; work=$5
export VELM_WINE_ARCH
. "$here/wine-env.sh"
# The shared prefix must exist before its registry can be copied.
"$here/wine-run.sh" cmd /c exit >/dev/null 2>&1 </dev/null
mkdir -p "$work"
scratch=$(mktemp -d "$work/regprefix.XXXXXX")
trap 'WINEPREFIX="$scratch/prefix" wineserver -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT
# The copy is the registry (all that registration changes); the drives are
# the shared prefix's.
mkdir -p "$scratch/prefix/dosdevices"
cp -p "$WINEPREFIX"/*.reg "$WINEPREFIX/.update-timestamp" "$scratch/prefix/"
ln -s "$WINEPREFIX/drive_c" "$scratch/prefix/drive_c"
ln -s ../drive_c "$scratch/prefix/dosdevices/c:"
ln -s / "$scratch/prefix/dosdevices/z:"
export WINEPREFIX="$scratch/prefix"
# One server for the copy, kept while the checks run.
wineserver -p >/dev/null 2>&1 </dev/null
$WINE cmd /c exit >/dev/null 2>&1 </dev/null

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
winpath() { echo "Z:$(realpath "$1")" | sed 's|/|\\|g'; }
run() { timeout 60 $WINE "$@" </dev/null 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }
# The classes root as text (one export: every reg call costs seconds).
export_classes() {
  rm -f "$scratch/$1.reg"
  run reg export HKEY_CLASSES_ROOT "$(winpath "$scratch")\\$1.reg" /y >/dev/null
  iconv -f UTF-16LE -t UTF-8 "$scratch/$1.reg" | tr -d '\r' > "$scratch/$1.txt"
}

dllwin=$(winpath "$dll")
clsid='{49C55111-E32E-4122-810F-2715DAF6CB3B}'
libid='{16F08322-3128-40AE-A329-F8897F8A2965}'

out=$(run regsvr32 "$dllwin"); rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "regsvr32 exit $rc"
export_classes registered
out=$(run "$(winpath "$check")"); rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "control not created by its ProgID"
out=$(run regsvr32 /u "$dllwin"); rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "regsvr32 /u exit $rc"
export_classes unregistered
out=$(run "$(winpath "$check")" --absent); rc=$?
echo "$out"
[ $rc -eq 0 ] || fail "control still found after unregistration"

# Key, value name ("@" for the default) and text; "" with name "-" for a key
# that only has to exist.
python3 - "$scratch" "$dllwin" "$clsid" "$libid" <<'PY'
import sys
scratch, dll, clsid, libid = sys.argv[1:5]

def parse(path):
    keys = {}
    current = None
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1].upper(), {})
        elif current is not None and "=" in line and line.startswith(("@", '"')):
            name, _, value = line.partition("=")
            name = "@" if name == "@" else name.strip('"')
            if value.startswith('"') and value.endswith('"'):
                value = value[1:-1].replace('\\\\', '\\').replace('\\"', '"')
            current[name.upper()] = value
    return keys

root = "HKEY_CLASSES_ROOT\\"
obj = "CQuorvaneVelmorControl Object"
pid, vid = "activex.QuorvaneVelmorControl.1", "activex.QuorvaneVelmorControl"
c = "CLSID\\" + clsid
expected = [
    (pid, "@", obj), (pid + "\\CLSID", "@", clsid),
    (vid, "@", obj), (vid + "\\CLSID", "@", clsid), (vid + "\\CurVer", "@", pid),
    (c, "@", obj), (c, "AppID", libid), (c + "\\ProgID", "@", pid),
    (c + "\\VersionIndependentProgID", "@", vid),
    (c + "\\InprocServer32", "@", dll), (c + "\\InprocServer32", "ThreadingModel", "apartment"),
    (c + "\\Control", "-", ""), (c + "\\ToolboxBitmap32", "@", dll + ", 1"),
    (c + "\\MiscStatus", "@", "0"), (c + "\\MiscStatus\\1", "@", "131473"),
    (c + "\\TypeLib", "@", libid), (c + "\\Version", "@", "1.0"),
    ("AppID\\" + libid, "@", "activex"), ("AppID\\activex.DLL", "AppID", libid),
    ("TypeLib\\" + libid + "\\1.0", "@", "activex 1.0 Type Library"),
]
registered = parse(scratch + "/registered.txt")
unregistered = parse(scratch + "/unregistered.txt")
passed = failed = 0
for key, name, value in expected:
    values = registered.get((root + key).upper())
    if values is None:
        ok, got = False, "<no key>"
    elif name == "-":
        ok, got = True, ""
    else:
        got = values.get(name.upper(), "<no value>")
        ok = got == value
    print(("ok " if ok else "FAIL ") + key + " [" + name + "] " + ("" if ok else repr(got) + " expected " + repr(value)))
    passed, failed = passed + ok, failed + (not ok)
for key in (pid, vid, c, "AppID\\" + libid, "AppID\\activex.DLL", "TypeLib\\" + libid):
    left = [k for k in unregistered if k == (root + key).upper() or k.startswith((root + key + "\\").upper())]
    print(("FAIL left after unregistration: " if left else "ok gone ") + key)
    passed, failed = passed + (not left), failed + bool(left)
print("registry: %d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
PY
[ $? -eq 0 ] || failures=$((failures + 1))
echo "regsvr32 steps: $((5 - failures)) passed, $failures failed"
[ $failures -eq 0 ]

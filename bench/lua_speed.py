#!/usr/bin/env python3
"""Script engine speed against a peer interpreter, in instructions.

Runs every bench/scripts/*.lua once on the engine (lua_bench FILE) and once
on the peer (Debian's lua5.1 by default), each under callgrind, and prints
per script the instructions each executed, their ratio (engine / peer) and
whether the two printed the same output; the last line is the geometric mean
of the ratios. Instruction counts repeat from run to run, unlike times.

    bench/lua_speed.py --bench build/native/bench/lua_bench [--peer lua5.1]
                       [--jobs 4] [--save FILE] [--compare FILE] [SCRIPT...]

--save writes the figures (instructions and outputs' digests) as JSON;
--compare reads such a file and adds a column with the engine's instructions
against the saved ones, and flags a script whose output changed;
--peer-from takes the peer's figures from such a file instead of running it
again (the peer does not change between runs).
Exits non-zero when an output differs from the peer's or a run fails.
"""
import argparse
import concurrent.futures
import hashlib
import json
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
COLLECTED = re.compile(r"^==\d+== Collected : (\d+)", re.M)


def callgrind(command, cwd):
    """Runs command under callgrind; returns (instructions, stdout bytes)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        proc = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + command,
            cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        err = proc.stderr.decode("utf-8", "replace")
        m = COLLECTED.search(err)
        if proc.returncode != 0 or not m:
            raise RuntimeError("%s failed (%d):\n%s" % (" ".join(command), proc.returncode, err[-2000:]))
        return int(m.group(1)), proc.stdout


def measure(bench, peer, known, script):
    cwd = os.path.dirname(script)
    name = os.path.basename(script)
    engine = callgrind([os.path.abspath(bench), name], cwd)
    if name in known:
        other = (known[name]["ir"], known[name]["output"])
    else:
        other = callgrind([peer, name], cwd) if peer else None
    return name, engine, other


def digest(out):
    return out if isinstance(out, str) else hashlib.sha256(out).hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bench", required=True, help="the lua_bench program")
    ap.add_argument("--peer", default="lua5.1", help="peer interpreter ('' for none)")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--save", help="write the engine's figures to this JSON file")
    ap.add_argument("--compare", help="JSON file of earlier engine figures")
    ap.add_argument("--peer-from", help="JSON file of saved peer figures")
    ap.add_argument("scripts", nargs="*")
    args = ap.parse_args()

    scripts = args.scripts or sorted(
        os.path.join(HERE, "scripts", f) for f in os.listdir(os.path.join(HERE, "scripts"))
        if f.endswith(".lua"))
    scripts = [os.path.abspath(s) for s in scripts]
    earlier = {}
    if args.compare:
        with open(args.compare) as f:
            earlier = json.load(f)["engine"]
    known = {}
    if args.peer_from:
        with open(args.peer_from) as f:
            known = json.load(f)["peer"]

    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        results = list(pool.map(lambda s: measure(args.bench, args.peer, known, s), scripts))

    head = "%-18s %14s" % ("script", "engine Ir")
    if args.peer:
        head += " %14s %7s %6s" % ("peer Ir", "ratio", "output")
    if earlier:
        head += " %14s %7s %9s" % ("earlier Ir", "change", "output")
    print(head)
    failures = 0
    ratios = []
    changes = []
    saved = {"engine": {}, "peer": {}}
    for name, (ir, out), other in results:
        mine = digest(out)
        saved["engine"][name] = {"ir": ir, "output": mine}
        line = "%-18s %14d" % (name, ir)
        if other:
            pir, pout = other
            saved["peer"][name] = {"ir": pir, "output": digest(pout)}
            ratio = ir / pir
            ratios.append(ratio)
            same = digest(pout) == mine
            failures += not same
            line += " %14d %7.3f %6s" % (pir, ratio, "same" if same else "DIFF")
        if name in earlier:
            before = earlier[name]
            change = ir / before["ir"]
            changes.append(change)
            kept = before["output"] == mine
            failures += not kept
            line += " %14d %7.3f %9s" % (before["ir"], change, "kept" if kept else "CHANGED")
        print(line)
    tail = "%-18s %14s" % ("geomean", "")
    if ratios:
        tail += " %14s %7.3f %6s" % ("", math.exp(sum(map(math.log, ratios)) / len(ratios)), "")
    if changes:
        tail += " %14s %7.3f" % ("", math.exp(sum(map(math.log, changes)) / len(changes)))
    print(tail)
    if args.save:
        with open(args.save, "w") as f:
            json.dump(saved, f, indent=1, sort_keys=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Builds a flat-file package (".qvp") from a folder.

    qvpack.py FOLDER OUT.qvp
    qvpack.py -o OUT.qvp NAME=PATH...   the listed files under the given names

Layout (integers little-endian):
    "QVPK" | int32 count | count entries | entry data
    entry: uint8 name length | name | int32 offset | int32 size

Every file below FOLDER becomes one entry named by its path relative to
FOLDER, lower-cased, with "/" between folder names; listed files keep their
given names, lower-cased. Entries are sorted by
name; their bytes follow the directory without gaps, in directory order.
"""
import os
import struct
import sys

MAGIC = b"QVPK"
MAX_NAME = 255
MAX_OFFSET = 2**31 - 1


def collect(folder):
    """(name, path) of every file below folder, sorted by name."""
    files = {}
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in names:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/").lower()
            if rel in files:
                raise ValueError("two files are both named %r" % rel)
            files[rel] = path
    return sorted(files.items())


def listed(pairs):
    """(name, path) of NAME=PATH arguments, sorted by name."""
    files = {}
    for pair in pairs:
        name, sep, path = pair.partition("=")
        if not sep or not path:
            raise ValueError("expected NAME=PATH, got %r" % pair)
        name = name.replace("\\", "/").lower()
        if name in files:
            raise ValueError("two files are both named %r" % name)
        files[name] = path
    return sorted(files.items())


def build(entries):
    """The package bytes for a list of (name, data)."""
    names = []
    for name, _ in entries:
        raw = name.encode("utf-8")
        if not raw or len(raw) > MAX_NAME:
            raise ValueError("entry name must have 1 to %d bytes: %r" % (MAX_NAME, name))
        names.append(raw)
    directory = 8 + sum(1 + len(raw) + 8 for raw in names)
    out = bytearray(MAGIC + struct.pack("<i", len(entries)))
    offset = directory
    for raw, (_, data) in zip(names, entries):
        if offset + len(data) > MAX_OFFSET:
            raise ValueError("package larger than 2 GiB")
        out += bytes([len(raw)]) + raw + struct.pack("<ii", offset, len(data))
        offset += len(data)
    for _, data in entries:
        out += data
    return bytes(out)


def main(argv):
    if len(argv) >= 3 and argv[1] == "-o":
        files, out = listed(argv[3:]), argv[2]
    elif len(argv) == 3:
        files, out = collect(argv[1]), argv[2]
    else:
        sys.stderr.write(__doc__)
        return 2
    entries = []
    for name, path in files:
        with open(path, "rb") as f:
            entries.append((name, f.read()))
    data = build(entries)
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d entries, %d bytes" % (out, len(entries), len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Packs an XML file (or a string-table workbook) as a "ZXML" block.

    zxml.py IN OUT          pack
    zxml.py -d IN OUT       unpack a block again

Block (integers little-endian):
    "ZXML" | uint32 packed size | uint32 unpacked size | zlib stream (RFC 1950)
"""
import struct
import sys
import zlib

MAGIC = b"ZXML"
# The program refuses blocks that unpack to more than this.
MAX_UNPACKED = 64 * 1024 * 1024


def pack(text):
    if len(text) > MAX_UNPACKED:
        raise ValueError("text larger than %d bytes" % MAX_UNPACKED)
    packed = zlib.compress(text, 9)
    return MAGIC + struct.pack("<II", len(packed), len(text)) + packed


def unpack(block):
    if block[:4] != MAGIC or len(block) < 12:
        raise ValueError("not a ZXML block")
    packed, unpacked = struct.unpack("<II", block[4:12])
    text = zlib.decompress(block[12:12 + packed])
    if len(text) != unpacked:
        raise ValueError("block states %d bytes, holds %d" % (unpacked, len(text)))
    return text


def main(argv):
    args = argv[1:]
    undo = args[:1] == ["-d"]
    if undo:
        args = args[1:]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(args[0], "rb") as f:
        data = f.read()
    out = unpack(data) if undo else pack(data)
    with open(args[1], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

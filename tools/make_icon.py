#!/usr/bin/env python3
"""Draws the program's icon (resource 99) and writes it as a .ico file.

The picture is a wrapped sweet: a round pink sweet with white stripes and a
twisted wrapper end on either side, on a transparent background. The file
holds a 32 x 32 and a 16 x 16 image, each a 32-bit DIB with its AND mask, the
form every version of the system's icon loader reads.

  make_icon.py out.ico
"""
import math
import struct
import sys

PINK = (222, 64, 140)
STRIPE = (255, 240, 248)
WRAPPER = (250, 196, 64)
OUTLINE = (96, 24, 56)


def sample(size, x, y):
    """RGBA of the point (x, y) in an image of size x size pixels."""
    u = (x + 0.5) / size * 32.0
    v = (y + 0.5) / size * 32.0
    cx, cy, r = 16.0, 16.0, 9.0
    d = math.hypot(u - cx, v - cy)
    if d <= r:
        if d > r - 1.3:
            return OUTLINE + (255,)
        # Diagonal stripes across the sweet.
        if int((u + v) / 4.0) % 2 == 0:
            return STRIPE + (255,)
        return PINK + (255,)
    # The wrapper ends: triangles that open away from the sweet.
    for side in (-1, 1):
        du = (u - cx) * side          # distance outwards from the centre
        dv = abs(v - cy)
        if r - 1 <= du <= 15.5 and dv <= (du - (r - 1)) * 0.9 + 1.0:
            edge = dv > (du - (r - 1)) * 0.9 or du > 14.5
            return (OUTLINE if edge else WRAPPER) + (255,)
    return (0, 0, 0, 0)


def dib(size):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        bits = [0] * mask_stride
        for x in range(size):
            r, g, b, a = sample(size, x, y)
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + bytes(pixels) + bytes(mask)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py out.ico")
    images = [(32, dib(32)), (16, dib(16))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

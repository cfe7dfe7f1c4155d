#!/usr/bin/env python3
"""Draws the browser control's toolbox bitmap (resource 102), a 16 x 15
24-bit BMP: a small game screen (dark frame, sky, a pink sweet) that design
tools show beside the control's name.

  make_toolbox_bitmap.py out.bmp
"""
import struct
import sys

WIDTH, HEIGHT = 16, 15
FRAME = (48, 40, 56)
SKY = (170, 210, 240)
SWEET = (222, 64, 140)
GROUND = (120, 84, 40)


def pixel(x, y):
    """RGB of pixel (x, y), y counted from the top."""
    if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
        return FRAME
    if y >= HEIGHT - 4:
        return GROUND
    if (x - 8) ** 2 + (y - 6) ** 2 <= 9:
        return SWEET
    return SKY


def bmp_bytes():
    row_bytes = (WIDTH * 3 + 3) & ~3
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    image = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(image), 0, 0, 14 + len(info))
    return header + info + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_toolbox_bitmap.py out.bmp")
    with open(sys.argv[1], "wb") as out:
        out.write(bmp_bytes())


if __name__ == "__main__":
    main()

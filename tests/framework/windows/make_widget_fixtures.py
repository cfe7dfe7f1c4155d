"""Writes the widget tests' pictures as PNG files into a folder: solid 4 x 4
state pictures (red, green, blue, yellow), a 4 x 4 hit mask whose left half
is dark, a 100 x 50 and a 3 x 3 picture and a 2 x 1 picture whose left pixel
is red and right pixel blue."""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def solid(width, height, pixel):
    return [[pixel] * width for _ in range(height)]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    states = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)]
    for i, colour in enumerate(states):
        write_png(os.path.join(folder, "state%d.png" % i), solid(4, 4, colour))
    dark, light = (10, 10, 10, 255), (255, 255, 255, 255)
    write_png(os.path.join(folder, "mask.png"), [[dark, dark, light, light]] * 4)
    write_png(os.path.join(folder, "wide.png"), solid(100, 50, (200, 200, 200, 255)))
    write_png(os.path.join(folder, "tiny.png"), solid(3, 3, (200, 200, 200, 255)))
    write_png(os.path.join(folder, "asym.png"), [[(255, 0, 0, 255), (0, 0, 255, 255)]])


if __name__ == "__main__":
    main(sys.argv[1])

"""Writes the widget tests' pictures as PNG files into a folder: solid 4 x 4
state pictures (red, green, blue, yellow), a 4 x 4 hit mask whose left half
is dark, a 100 x 50 and a 3 x 3 picture and a 2 x 1 picture whose left pixel
is red and right pixel blue."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_cursor  # noqa: E402  (the project's PNG writer)


def write_png(path, rows):
    with open(path, "wb") as out:
        out.write(make_cursor.encode_png(rows))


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

#!/usr/bin/env python3
"""Writes MVC4 vector fonts: from TrueType outlines, and the test fonts.

An MVC4 file is a 12-byte header ("MVC4", u16 glyph count, 6 bytes not
read), an 18-byte table entry per glyph sorted by code point (u32 code,
i16 left, right, top, bottom, advance, u32 path offset from the file start)
and the glyph paths in the vector drawer's byte code. All numbers are
little-endian; coordinates and metrics are in 1/128 of a glyph unit with y
pointing down (top negative). A path is: 2 1 (fill style 1); per contour
4 x y (move), 5 x y (line), 6 cx cy ex ey (quadratic curve), closed by a line
back to its start; then 8.

  make_mvc4.py --ttf DejaVuSans.ttf --inc framework/graphics/BuiltinFontData.inc \
               --mvec game/assets/fonts/default.mvec
  make_mvc4.py --test-inc tests/framework/graphics/TestFontData.inc
  make_mvc4.py --all          write every committed output (also the package's
                              parisian.mvec and fertigo.mvec)
  make_mvc4.py --check        regenerate every committed output and compare

Reading TrueType needs fontTools (python3-fonttools); the test fonts do not.
The output depends only on the inputs and this script.
"""
import argparse
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
DEFAULT_TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BUILTIN_INC = os.path.join(TOP, "framework", "graphics", "BuiltinFontData.inc")
PACKAGE_FONT = os.path.join(TOP, "game", "assets", "fonts", "default.mvec")
# The demo package's other faces: (package file, TrueType file beside the
# default one).
PACKAGE_FACES = [
    (os.path.join(TOP, "game", "assets", "fonts", "parisian.mvec"), "DejaVuSerif-Italic.ttf"),
    (os.path.join(TOP, "game", "assets", "fonts", "fertigo.mvec"), "DejaVuSans-Bold.ttf"),
]
TEST_INC = os.path.join(TOP, "tests", "framework", "graphics", "TestFontData.inc")

# Steps of 1/128 per glyph unit, and glyph units per em: an em is 64 units.
STEPS_PER_UNIT = 128
UNITS_PER_EM = 64
HEADER_SIZE = 12
ENTRY_SIZE = 18

# Exit status of --check when fontTools is missing (ctest's skip code).
SKIPPED = 77

OP_FILL_A = 2
OP_MOVE = 4
OP_LINE = 5
OP_CURVE = 6
OP_END = 8


def wanted_codes():
    """ASCII, Latin-1, Latin Extended-A and the common punctuation."""
    codes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + list(range(0x100, 0x180))
    codes += [0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2020,
              0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122]
    return codes


class PathWriter:
    """Byte code of one glyph path."""

    def __init__(self):
        self.code = bytearray([OP_FILL_A, 1])
        self.current = None

    @staticmethod
    def _i16(v):
        if not -32768 <= v <= 32767:
            raise ValueError("coordinate %d outside i16" % v)
        return struct.pack("<h", v)

    def move(self, p):
        self.code += bytes([OP_MOVE]) + self._i16(p[0]) + self._i16(p[1])
        self.current = p

    def line(self, p):
        if p == self.current:
            return
        self.code += bytes([OP_LINE]) + self._i16(p[0]) + self._i16(p[1])
        self.current = p

    def curve(self, c, e):
        self.code += bytes([OP_CURVE]) + self._i16(c[0]) + self._i16(c[1])
        self.code += self._i16(e[0]) + self._i16(e[1])
        self.current = e

    def polygon(self, points):
        self.move(points[0])
        for p in points[1:]:
            self.line(p)
        self.line(points[0])

    def finish(self):
        return bytes(self.code) + bytes([OP_END])


def contour_path(writer, points):
    """points: (x, y, on_curve) in output steps; implied on-curve points lie
    midway between two control points."""
    if not points:
        return
    if not any(on for _, _, on in points):
        (x0, y0, _), (x1, y1, _) = points[0], points[1 % len(points)]
        points = [((x0 + x1) // 2, (y0 + y1) // 2, True)] + points
    first = next(i for i, (_, _, on) in enumerate(points) if on)
    ring = points[first:] + points[:first]
    start = (ring[0][0], ring[0][1])
    writer.move(start)
    control = None
    for x, y, on in ring[1:] + [ring[0]]:
        p = (x, y)
        if on:
            if control is None:
                writer.line(p)
            else:
                writer.curve(control, p)
            control = None
        elif control is None:
            control = p
        else:
            writer.curve(control, ((control[0] + x) // 2, (control[1] + y) // 2))
            control = p
    writer.line(start)


def build_font(glyphs):
    """glyphs: list of (code, left, right, top, bottom, advance, path bytes)."""
    glyphs = sorted(glyphs, key=lambda g: g[0])
    table = bytearray()
    paths = bytearray()
    base = HEADER_SIZE + ENTRY_SIZE * len(glyphs)
    for code, left, right, top, bottom, advance, path in glyphs:
        table += struct.pack("<IhhhhhI", code, left, right, top, bottom, advance,
                             base + len(paths))
        paths += path
    return b"MVC4" + struct.pack("<H", len(glyphs)) + bytes(6) + bytes(table) + bytes(paths)


def font_from_ttf(path):
    from fontTools.ttLib import TTFont  # python3-fonttools

    font = TTFont(path)
    scale = UNITS_PER_EM * STEPS_PER_UNIT // font["head"].unitsPerEm
    if scale * font["head"].unitsPerEm != UNITS_PER_EM * STEPS_PER_UNIT:
        raise ValueError("units per em must divide %d" % (UNITS_PER_EM * STEPS_PER_UNIT))
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    glyphs = []
    for code in wanted_codes():
        name = cmap.get(code)
        if name is None:
            continue
        glyph = glyf[name]
        advance = hmtx[name][0] * scale
        writer = PathWriter()
        left = right = top = bottom = 0
        if glyph.numberOfContours != 0:
            coords, ends, flags = glyph.getCoordinates(glyf)
            pts = [(int(x) * scale, -int(y) * scale, bool(f & 1)) for (x, y), f in zip(coords, flags)]
            begin = 0
            for end in ends:
                contour_path(writer, pts[begin:end + 1])
                begin = end + 1
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        glyphs.append((code, left, right, top, bottom, advance, writer.finish()))
    return build_font(glyphs)


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def test_font():
    """Glyphs with round metrics (units of 1/128): ascent 8 units from "W",
    descent 2 units from "g" and "j" ("_" reaches 4 but does not count)."""
    u = STEPS_PER_UNIT
    shapes = {
        # code: (advance, [polygons] or a path function)
        ord(" "): (2 * u, []),
        ord("W"): (8 * u, [rect(0, -8 * u, 6 * u, 0)]),
        ord("O"): (9 * u, [rect(0, -8 * u, 8 * u, 0), rect(2 * u, -6 * u, 6 * u, -2 * u)]),
        ord("_"): (6 * u, [rect(0, 3 * u, 6 * u, 4 * u)]),
        ord("a"): (5 * u, [rect(0, -4 * u, 4 * u, 0)]),
        ord("f"): (4 * u, [rect(0, -8 * u, 5 * u, 0)]),
        ord("g"): (5 * u, [rect(0, -4 * u, 4 * u, 2 * u)]),
        ord("i"): (2 * u, [rect(0, -6 * u, 1 * u, 0)]),
        ord("j"): (3 * u, [rect(-1 * u, -6 * u, 2 * u, 2 * u)]),
        0xC1: (7 * u, [rect(0, -12 * u, 6 * u, 0)]),  # a tall accented capital
    }
    glyphs = []
    for code, (advance, polygons) in shapes.items():
        writer = PathWriter()
        points = []
        for polygon in polygons:
            writer.polygon(polygon)
            points += polygon
        box = (0, 0, 0, 0)
        if points:
            box = (min(p[0] for p in points), max(p[0] for p in points),
                   min(p[1] for p in points), max(p[1] for p in points))
        glyphs.append((code,) + box + (advance, writer.finish()))
    # "D": a curved glyph (two quadratic curves and a line).
    writer = PathWriter()
    writer.move((0, -8 * u))
    writer.curve((8 * u, -8 * u), (8 * u, -4 * u))
    writer.curve((8 * u, 0), (0, 0))
    writer.line((0, -8 * u))
    glyphs.append((ord("D"), 0, 8 * u, -8 * u, 0, 9 * u, writer.finish()))
    return build_font(glyphs)


def inc_text(data, what):
    lines = ["// Generated by tools/make_mvc4.py: %s (MVC4, %d bytes). Do not edit." % (what, len(data))]
    for i in range(0, len(data), 16):
        lines.append(",".join("%d" % b for b in data[i:i + 16]) + ",")
    return "\n".join(lines) + "\n"


def outputs(ttf):
    """(path, bytes) of every committed output."""
    builtin = font_from_ttf(ttf)
    return [
        (BUILTIN_INC, inc_text(builtin, "the built-in font from DejaVu Sans").encode()),
        (PACKAGE_FONT, builtin),
        (TEST_INC, inc_text(test_font(), "the test font").encode()),
    ] + [(path, font_from_ttf(os.path.join(os.path.dirname(DEFAULT_TTF), face)))
         for path, face in PACKAGE_FACES]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ttf", default=DEFAULT_TTF, help="TrueType font to convert")
    parser.add_argument("--inc", help="write the converted font as a C array initialiser")
    parser.add_argument("--mvec", help="write the converted font as an MVC4 file")
    parser.add_argument("--test-inc", help="write the test font as a C array initialiser")
    parser.add_argument("--all", action="store_true", help="write every committed output")
    parser.add_argument("--check", action="store_true",
                        help="compare every committed output with a fresh one")
    args = parser.parse_args()
    if args.check or args.all:
        try:
            import fontTools  # noqa: F401
        except ImportError:
            print("fontTools is missing (python3-fonttools): nothing compared")
            return SKIPPED
        stale = []
        for path, data in outputs(args.ttf):
            if args.all:
                write(path, data)
                continue
            with open(path, "rb") as f:
                if f.read() != data:
                    stale.append(os.path.relpath(path, TOP))
        if stale:
            print("out of date: " + ", ".join(stale))
            return 1
        return 0
    if args.inc or args.mvec:
        data = font_from_ttf(args.ttf)
        if args.inc:
            write(args.inc, inc_text(data, "converted from " + os.path.basename(args.ttf)).encode())
        if args.mvec:
            write(args.mvec, data)
    if args.test_inc:
        write(args.test_inc, inc_text(test_font(), "the test font").encode())
    return 0


if __name__ == "__main__":
    sys.exit(main())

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

The drawer fills each glyph even-odd, so two contours of one glyph that
overlap (accents and cedillas put on as components) would leave a hole where
they cross. Such glyphs are merged into one outline (booleanOperations) and
every glyph written is checked: no point may lie inside two of its contours
(a winding number of 2 or more), or the tool fails.

Reading TrueType needs fontTools, booleanOperations and numpy
(python3-fonttools, python3-booleanoperations, python3-numpy); the test
fonts need none of them. The output depends only on the inputs and this
script.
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


def builtin_codes():
    """The built-in font's wider set: wanted_codes and Greek, Cyrillic,
    more general punctuation, arrows and mathematical signs."""
    codes = wanted_codes()
    greek = [0x386] + list(range(0x388, 0x38B)) + [0x38C] + list(range(0x38E, 0x3A2))
    greek += list(range(0x3A3, 0x3CF))
    cyrillic = list(range(0x400, 0x460)) + [0x490, 0x491]
    punctuation = [0x2010, 0x2011, 0x2012, 0x2015, 0x2016, 0x2017, 0x201B, 0x201F, 0x2025,
                   0x2032, 0x2033, 0x203C, 0x2044, 0x20A4, 0x20BD, 0x2116]
    arrows = list(range(0x2190, 0x2196)) + list(range(0x21D0, 0x21D5))
    maths = [0x2202, 0x2206, 0x220F, 0x2211, 0x2212, 0x2215, 0x2219, 0x221A, 0x221E,
             0x222B, 0x2248, 0x2260, 0x2261, 0x2264, 0x2265, 0x25CA]
    return sorted(set(codes + greek + cyrillic + punctuation + arrows + maths))


class PathWriter:
    """Byte code of one glyph path; ops keeps each contour's operations
    (("move" | "line", p) and ("curve", c, e)) for the overlap merge."""

    def __init__(self):
        self.code = bytearray([OP_FILL_A, 1])
        self.current = None
        self.contours = []

    @staticmethod
    def _i16(v):
        if not -32768 <= v <= 32767:
            raise ValueError("coordinate %d outside i16" % v)
        return struct.pack("<h", v)

    def move(self, p):
        self.code += bytes([OP_MOVE]) + self._i16(p[0]) + self._i16(p[1])
        self.current = p
        self.contours.append([("move", p)])

    def line(self, p):
        if p == self.current:
            return
        self.code += bytes([OP_LINE]) + self._i16(p[0]) + self._i16(p[1])
        self.current = p
        self.contours[-1].append(("line", p))

    def curve(self, c, e):
        self.code += bytes([OP_CURVE]) + self._i16(c[0]) + self._i16(c[1])
        self.code += self._i16(e[0]) + self._i16(e[1])
        self.current = e
        self.contours[-1].append(("curve", c, e))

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


def path_polygons(code):
    """The closed polygons the drawer fills for a path: every curve becomes
    the three lines to t = 1/3, 2/3 and 1, as the drawer draws it."""
    polygons = []
    current = None
    i = 0
    while i < len(code):
        op = code[i]
        if op == OP_FILL_A:
            i += 2
        elif op in (OP_MOVE, OP_LINE):
            p = struct.unpack_from("<hh", code, i + 1)
            if op == OP_MOVE:
                polygons.append([p])
            else:
                polygons[-1].append(p)
            current = p
            i += 5
        elif op == OP_CURVE:
            cx, cy, ex, ey = struct.unpack_from("<hhhh", code, i + 1)
            px, py = current
            for k in (1, 2, 3):
                t = k / 3.0
                polygons[-1].append((px + 2 * t * (cx - px) + t * t * (px - 2 * cx + ex),
                                     py + 2 * t * (cy - py) + t * t * (py - 2 * cy + ey)))
            current = (ex, ey)
            i += 9
        else:
            break
    return polygons


def max_winding(polygons):
    """The largest |winding number| of any point off the outline: sampled on
    a scan line between every two neighbouring heights at which a vertex
    lies or two edges cross, so every region between the edges is seen."""
    import numpy

    edges = []
    for poly in polygons:
        for a, b in zip(poly, poly[1:] + poly[:1]):
            if a[1] != b[1]:
                edges.append((a[0], a[1], b[0], b[1]))
    if not edges:
        return 0
    e = numpy.array(edges, dtype=float)
    x1, y1, x2, y2 = e[:, 0], e[:, 1], e[:, 2], e[:, 3]
    heights = set(y1.tolist()) | set(y2.tolist())
    # Heights at which two edges cross.
    dx, dy = x2 - x1, y2 - y1
    denom = dx[:, None] * dy[None, :] - dy[:, None] * dx[None, :]
    ox, oy = x1[None, :] - x1[:, None], y1[None, :] - y1[:, None]
    with numpy.errstate(divide="ignore", invalid="ignore"):
        t = (ox * dy[None, :] - oy * dx[None, :]) / denom
        u = (ox * dy[:, None] - oy * dx[:, None]) / denom
    crossing = (denom != 0) & (t > 0) & (t < 1) & (u > 0) & (u < 1)
    heights |= set((y1[:, None] + t * dy[:, None])[crossing].tolist())
    heights = numpy.array(sorted(heights))
    scan = (heights[:-1] + heights[1:]) / 2
    low, high = numpy.minimum(y1, y2), numpy.maximum(y1, y2)
    inside = (scan[:, None] >= low[None, :]) & (scan[:, None] < high[None, :])
    x = x1[None, :] + (scan[:, None] - y1[None, :]) * (dx / dy)[None, :]
    x = numpy.where(inside, x, numpy.inf)
    direction = numpy.where(inside, numpy.sign(dy)[None, :], 0)
    order = numpy.argsort(x, axis=1, kind="stable")
    winding = numpy.cumsum(numpy.take_along_axis(direction, order, axis=1), axis=1)
    return int(numpy.abs(winding).max())


class _PointContour:
    """One contour as booleanOperations reads it (a point pen's calls)."""

    def __init__(self, points):
        self.points = points

    def __len__(self):
        return len(self.points)

    def drawPoints(self, pen):
        pen.beginPath()
        for segment_type, p in self.points:
            pen.addPoint(p, segmentType=segment_type)
        pen.endPath()


def _cubic_points(ops):
    """A contour of PathWriter operations as cubic point-pen points."""
    points = []
    current = ops[0][1]
    for op in ops[1:]:
        if op[0] == "line":
            points.append(("line", op[1]))
            current = op[1]
        else:
            (cx, cy), (ex, ey) = op[1], op[2]
            px, py = current
            points.append((None, (px + 2.0 * (cx - px) / 3, py + 2.0 * (cy - py) / 3)))
            points.append((None, (ex + 2.0 * (cx - ex) / 3, ey + 2.0 * (cy - ey) / 3)))
            points.append(("curve", (ex, ey)))
            current = (ex, ey)
    return points


class _Recorder:
    """Point pen keeping each contour as (segment type, point) pairs."""

    def __init__(self):
        self.contours = []

    def beginPath(self, identifier=None, **kwargs):
        self.contours.append([])

    def addPoint(self, pt, segmentType=None, smooth=False, name=None, identifier=None, **kwargs):
        self.contours[-1].append((segmentType, pt))

    def endPath(self):
        pass

    def addComponent(self, glyphName, transformation, identifier=None, **kwargs):
        raise ValueError("components are not expected here")


# Largest distance (output steps) of the quadratic curves written for a
# merged glyph from its cubic outline: a quarter of a font unit at 2048 per em.
MERGE_TOLERANCE = 1.0


def merged_path(writer):
    """The path of writer's contours merged into non-overlapping ones."""
    import booleanOperations
    from fontTools.cu2qu import curve_to_quadratic

    recorder = _Recorder()
    booleanOperations.union([_PointContour(_cubic_points(ops)) for ops in writer.contours], recorder)
    out = PathWriter()

    def point(p):
        return (int(round(p[0])), int(round(p[1])))

    for contour in recorder.contours:
        first = next((i for i, (kind, _) in enumerate(contour) if kind is not None), None)
        if first is None:
            continue
        ring = contour[first + 1:] + contour[:first + 1]
        start = point(ring[-1][1])
        out.move(start)
        current = ring[-1][1]
        pending = []
        for kind, p in ring:
            if kind is None:
                pending.append(p)
                continue
            if kind == "line" or not pending:
                out.line(point(p))
            elif kind == "curve" and len(pending) == 2:
                spline = curve_to_quadratic([current, pending[0], pending[1], p], MERGE_TOLERANCE)
                controls = spline[1:-1]
                for k, c in enumerate(controls):
                    if k + 1 < len(controls):
                        n = controls[k + 1]
                        end = ((c[0] + n[0]) / 2.0, (c[1] + n[1]) / 2.0)
                    else:
                        end = p
                    out.curve(point(c), point(end))
            else:
                raise ValueError("unexpected segment %r after %d off-curve points" % (kind, len(pending)))
            pending = []
            current = p
        out.line(start)
    return out


def checked_path(writer, what):
    """The glyph's byte code, its overlapping contours merged; fails when a
    point of the result still lies inside two contours."""
    if max_winding(path_polygons(writer.finish())) >= 2:
        writer = merged_path(writer)
    winding = max_winding(path_polygons(writer.finish()))
    if winding >= 2:
        raise ValueError("%s: contours still overlap (winding %d)" % (what, winding))
    return writer.finish()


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


def font_from_ttf(path, codes=None):
    from fontTools.ttLib import TTFont  # python3-fonttools

    font = TTFont(path)
    scale = UNITS_PER_EM * STEPS_PER_UNIT // font["head"].unitsPerEm
    if scale * font["head"].unitsPerEm != UNITS_PER_EM * STEPS_PER_UNIT:
        raise ValueError("units per em must divide %d" % (UNITS_PER_EM * STEPS_PER_UNIT))
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    glyphs = []
    for code in codes or wanted_codes():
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
        path_code = checked_path(writer, "%s U+%04X" % (os.path.basename(path), code))
        glyphs.append((code, left, right, top, bottom, advance, path_code))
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
    builtin = font_from_ttf(ttf, builtin_codes())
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
            import booleanOperations  # noqa: F401
            import fontTools  # noqa: F401
            import numpy  # noqa: F401
        except ImportError as missing:
            print("%s is missing (python3-fonttools, python3-booleanoperations, python3-numpy):"
                  " nothing compared" % missing.name)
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
        data = font_from_ttf(args.ttf, builtin_codes())
        if args.inc:
            write(args.inc, inc_text(data, "converted from " + os.path.basename(args.ttf)).encode())
        if args.mvec:
            write(args.mvec, data)
    if args.test_inc:
        write(args.test_inc, inc_text(test_font(), "the test font").encode())
    return 0


if __name__ == "__main__":
    sys.exit(main())

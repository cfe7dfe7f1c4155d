#!/usr/bin/env python3
"""Checks the font tool's overlap handling: the winding numbers it measures
on the drawn (flattened) paths, and the merge of overlapping contours into
outlines that fill the same area under the drawer's even-odd rule."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_mvc4  # noqa: E402

try:
    import booleanOperations  # noqa: F401
    import numpy  # noqa: F401
except ImportError as missing:
    print("%s is missing (python3-booleanoperations, python3-numpy): nothing checked" % missing.name)
    sys.exit(make_mvc4.SKIPPED)


def square(x0, y0, x1, y1, clockwise=True):
    points = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    return points if clockwise else points[::-1]


def writer_of(polygons):
    writer = make_mvc4.PathWriter()
    for polygon in polygons:
        writer.polygon(polygon)
    return writer


def inside_even_odd(polygons, x, y):
    """Whether (x, y) is filled under the even-odd rule."""
    crossings = 0
    for poly in polygons:
        for a, b in zip(poly, poly[1:] + poly[:1]):
            if (a[1] > y) != (b[1] > y):
                if x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
                    crossings += 1
    return crossings % 2 == 1


class WindingTest(unittest.TestCase):
    def test_table(self):
        cases = [
            ("one square", [square(0, 0, 100, 100)], 1),
            ("a square with a hole turning the other way",
             [square(0, 0, 100, 100), square(20, 20, 80, 80, clockwise=False)], 1),
            ("two squares apart", [square(0, 0, 10, 10), square(20, 0, 30, 10)], 1),
            ("two squares overlapping", [square(0, 0, 60, 60), square(40, 40, 100, 100)], 2),
            ("a square inside one turning the same way",
             [square(0, 0, 100, 100), square(20, 20, 80, 80)], 2),
            ("three on top of each other",
             [square(0, 0, 100, 100), square(10, 10, 90, 90), square(20, 20, 80, 80)], 3),
        ]
        for what, polygons, winding in cases:
            with self.subTest(what):
                code = writer_of(polygons).finish()
                self.assertEqual(winding, make_mvc4.max_winding(make_mvc4.path_polygons(code)))

    def test_curves_are_flattened_as_the_drawer_draws_them(self):
        writer = make_mvc4.PathWriter()
        writer.move((0, 0))
        writer.curve((90, 0), (90, 90))
        writer.line((0, 0))
        polygon = make_mvc4.path_polygons(writer.finish())[0]
        self.assertEqual(5, len(polygon))  # the start, three curve points, the line's end
        self.assertEqual((90, 90), tuple(polygon[3]))


class MergeTest(unittest.TestCase):
    def test_overlapping_contours_fill_their_union(self):
        polygons = [square(0, 0, 600, 600), square(400, 400, 1000, 1000), square(800, 0, 1000, 200)]
        merged = make_mvc4.checked_path(writer_of(polygons), "test")
        filled = make_mvc4.path_polygons(merged)
        self.assertLessEqual(make_mvc4.max_winding(filled), 1)
        for x, y, inside in [(500, 500, True), (100, 100, True), (900, 900, True), (900, 100, True),
                             (700, 100, False), (100, 900, False), (1100, 500, False)]:
            with self.subTest(point=(x, y)):
                self.assertEqual(inside, inside_even_odd(filled, x, y))

    def test_glyphs_without_overlap_are_kept_as_they_are(self):
        writer = writer_of([square(0, 0, 100, 100), square(20, 20, 80, 80, clockwise=False)])
        self.assertEqual(writer.finish(), make_mvc4.checked_path(writer, "test"))

    def test_the_built_in_font_has_the_wider_set_and_no_overlap(self):
        font = make_mvc4.DEFAULT_TTF
        if not os.path.exists(font):
            self.skipTest("no DejaVu Sans")
        codes = [0xE7, 0xC7, 0x15F, 0x15E, 0x119, 0x172, 0x41, 0x3A9, 0x416]
        data = make_mvc4.font_from_ttf(font, codes)
        count = int.from_bytes(data[4:6], "little")
        self.assertEqual(len(codes), count)
        for i in range(count):
            entry = data[12 + 18 * i:12 + 18 * (i + 1)]
            offset = int.from_bytes(entry[14:18], "little")
            with self.subTest(code=hex(int.from_bytes(entry[0:4], "little"))):
                polygons = make_mvc4.path_polygons(data[offset:])
                self.assertEqual(1, make_mvc4.max_winding(polygons))
        self.assertGreaterEqual(len(make_mvc4.builtin_codes()), 468)


if __name__ == "__main__":
    unittest.main()

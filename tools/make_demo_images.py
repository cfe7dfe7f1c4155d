#!/usr/bin/env python3
"""Draws the demo package's pictures and writes them as PNG files.

    make_demo_images.py OUTDIR

Every picture is drawn here from a few shapes, so the output depends only on
this script and zlib. Names are package names without the extension (the
texture loader tries ".png" first):

    image/cursor           the mouse cursor (the program's built-in arrow)
    temp/error             shown where a picture is missing: magenta and
                           black squares with a white cross
    temp/temp_char         stand-in character portrait
    menu/background        480 x 360 main-menu background
    menu/panel             backdrop of the dialogs
    menu/button            push button, three states: normal, pressed, hover
    menu/button_down
    menu/button_over
    menu/smallbutton       small push button of the dialogs, three states
    menu/smallbutton_down
    menu/smallbutton_over
    menu/listitem          radio button of the profile list: off, on, hover
    menu/listitem_on       while off, hover while on (the order of a toggle's
    menu/listitem_over     pictures)
    menu/listitem_on_over

The colours the whole-process test looks for are named below; the
background never uses the button or title colours.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_cursor  # noqa: E402  (shares the PNG writer and the arrow)

SCREEN_W, SCREEN_H = 480, 360
# Background: a vertical gradient from TOP to BOTTOM with darker diagonal
# stripes every STRIPE_PERIOD pixels.
BACKGROUND_TOP = (92, 48, 30)
BACKGROUND_BOTTOM = (44, 22, 14)
STRIPE_PERIOD = 24
STRIPE_WIDTH = 6
STRIPE_DARKEN = 0.8
BUTTON_W, BUTTON_H = 160, 40
BUTTON_FILL = (200, 60, 90)
BUTTON_FILL_DOWN = (150, 36, 64)
BUTTON_FILL_OVER = (232, 96, 124)
BUTTON_BORDER = (255, 236, 200)
SMALL_W, SMALL_H = 84, 28
LIST_W, LIST_H = 200, 24
LIST_FILL = (110, 70, 50)
LIST_FILL_ON = (214, 170, 60)
LIST_FILL_ON_OVER = (240, 200, 96)
PANEL_W, PANEL_H = 320, 280
PANEL_FILL = (246, 232, 204)
PANEL_BORDER = (120, 60, 36)


def background_colour(x, y):
    """The pixel of the main-menu background at (x, y) (no alpha)."""
    t = y / (SCREEN_H - 1)
    rgb = [round(a + (b - a) * t) for a, b in zip(BACKGROUND_TOP, BACKGROUND_BOTTOM)]
    if (x + y) % STRIPE_PERIOD < STRIPE_WIDTH:
        rgb = [round(c * STRIPE_DARKEN) for c in rgb]
    return tuple(rgb)


def background():
    return [[background_colour(x, y) + (255,) for x in range(SCREEN_W)] for y in range(SCREEN_H)]


def rounded_box(w, h, radius, fill, border, border_width=2):
    """A box with rounded corners and a border; transparent outside."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            # Distance outside the rounded rectangle shrunk by radius.
            dx = max(radius - x - 0.5, 0, x + 0.5 - (w - radius))
            dy = max(radius - y - 0.5, 0, y + 0.5 - (h - radius))
            d = math.hypot(dx, dy)
            if d > radius:
                row.append((0, 0, 0, 0))
            elif d > radius - border_width or x < border_width or y < border_width \
                    or x >= w - border_width or y >= h - border_width:
                row.append(border + (255,))
            else:
                row.append(fill + (255,))
        rows.append(row)
    return rows


def error_picture():
    size, cell = 64, 8
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            on_cross = abs(x - y) < 3 or abs(x + y - (size - 1)) < 3
            if on_cross:
                row.append((255, 255, 255, 255))
            elif (x // cell + y // cell) % 2 == 0:
                row.append((255, 0, 255, 255))
            else:
                row.append((0, 0, 0, 255))
        rows.append(row)
    return rows


def character_picture():
    """A grey bust (head and shoulders) on a transparent background."""
    w, h = 128, 192
    skin, coat = (200, 190, 180, 255), (70, 80, 110, 255)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            head = math.hypot(x - 64, y - 60) <= 34
            shoulders = y >= 110 and abs(x - 64) <= 20 + (y - 110) * 0.6
            row.append(skin if head else coat if shoulders else (0, 0, 0, 0))
        rows.append(row)
    return rows


def pictures():
    """(package name, rows) of every picture."""
    return [
        ("image/cursor", make_cursor.draw()),
        ("temp/error", error_picture()),
        ("temp/temp_char", character_picture()),
        ("menu/background", background()),
        ("menu/panel", rounded_box(PANEL_W, PANEL_H, 14, PANEL_FILL, PANEL_BORDER, 3)),
        ("menu/button", rounded_box(BUTTON_W, BUTTON_H, 10, BUTTON_FILL, BUTTON_BORDER)),
        ("menu/button_down", rounded_box(BUTTON_W, BUTTON_H, 10, BUTTON_FILL_DOWN, BUTTON_BORDER)),
        ("menu/button_over", rounded_box(BUTTON_W, BUTTON_H, 10, BUTTON_FILL_OVER, BUTTON_BORDER)),
        ("menu/smallbutton", rounded_box(SMALL_W, SMALL_H, 7, BUTTON_FILL, BUTTON_BORDER)),
        ("menu/smallbutton_down", rounded_box(SMALL_W, SMALL_H, 7, BUTTON_FILL_DOWN, BUTTON_BORDER)),
        ("menu/smallbutton_over", rounded_box(SMALL_W, SMALL_H, 7, BUTTON_FILL_OVER, BUTTON_BORDER)),
        ("menu/listitem", rounded_box(LIST_W, LIST_H, 6, LIST_FILL, PANEL_BORDER)),
        ("menu/listitem_on", rounded_box(LIST_W, LIST_H, 6, LIST_FILL_ON, PANEL_BORDER)),
        ("menu/listitem_over", rounded_box(LIST_W, LIST_H, 6, BUTTON_FILL_OVER, PANEL_BORDER)),
        ("menu/listitem_on_over", rounded_box(LIST_W, LIST_H, 6, LIST_FILL_ON_OVER, PANEL_BORDER)),
    ]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    for name, rows in pictures():
        path = os.path.join(argv[1], *name.split("/")) + ".png"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(make_cursor.encode_png(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

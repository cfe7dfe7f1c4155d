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
    menu/tab               page tab of the ledger, three states (normal,
    menu/tab_down          selected or pressed, hover)
    menu/tab_over
    menu/tinybutton        arrow-sized push button (category steps, scrolling)
    menu/tinybutton_down
    menu/tinybutton_over
    menu/listitem          radio button of the profile list: off, on, hover
    menu/listitem_on       while off, hover while on (the order of a toggle's
    menu/listitem_over     pictures)
    menu/listitem_on_over
    map/background         480 x 360 world map: sea with three islands
    image/traveldot        the journey's trail dot
    image/icon_ship        the ship that travels the map
    port/background        480 x 360 harbour: sky, quay and sea
    port/house1..3         three buildings, transparent around their shapes
    port/flag              the harbour flag on its pole
    port/flag_wave         four frames of the flag waving (port/flag.xml plays them)
    port/cart              the cart that drives along the quay
    port/fence             one piece of the railing tiled along the quay
    glitz/firework_*       the five firework sparks (blue, red, yellow,
                           green, white): soft round dots
    (and the mini-games' and panels' pictures of demo_screen_images.py)

The colours the whole-process test looks for are named below; the
background never uses the button or title colours.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_cursor  # noqa: E402  (shares the PNG writer and the arrow)
import demo_screen_images  # noqa: E402  (the mini-games' and panels' pictures)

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
TAB_W, TAB_H = 56, 28
TINY_W, TINY_H = 32, 24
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


MAP_SEA = (40, 90, 150)
MAP_LAND = (90, 150, 70)
# The harbour's island is the third; all three lie left of the ledger panel
# (x 312 on), which covers the right of the map.
MAP_ISLANDS = ((110, 120, 60), (250, 220, 70), (240, 80, 48))
TRAVEL_DOT = (120, 20, 20)
SHIP_HULL = (90, 50, 30)
SHIP_SAIL = (245, 240, 225)
PORT_SKY = (150, 200, 240)
PORT_SEA = (40, 100, 160)
PORT_QUAY = (150, 130, 110)
PORT_QUAY_TOP = 250
PORT_SEA_TOP = 300
HOUSE_WALLS = ((200, 120, 80), (220, 200, 120), (150, 160, 200))
HOUSE_ROOF = (140, 40, 40)
FLAG_RED = (220, 30, 40)
SPARKS = (("blue", (90, 140, 255)), ("red", (255, 80, 70)), ("yellow", (255, 240, 90)),
          ("green", (110, 255, 110)), ("white", (255, 255, 255)))


def world_map():
    rows = []
    for y in range(SCREEN_H):
        row = []
        for x in range(SCREEN_W):
            land = any(math.hypot(x - cx, y - cy) <= r for cx, cy, r in MAP_ISLANDS)
            row.append((MAP_LAND if land else MAP_SEA) + (255,))
        rows.append(row)
    return rows


def dot(size, colour):
    """A round dot whose alpha falls off towards its edge."""
    c = (size - 1) / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c) / (c + 0.5)
            row.append(colour + (max(0, round(255 * (1 - d))),) if d < 1 else (0, 0, 0, 0))
        rows.append(row)
    return rows


def ship():
    w, h = 32, 24
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            hull = y >= 16 and abs(x - 16) <= 14 - (y - 16)
            sail = 2 <= y < 16 and 17 <= x <= 17 + (y - 2)
            mast = 15 <= x <= 16 and 1 <= y < 16
            row.append(SHIP_HULL + (255,) if hull or mast else SHIP_SAIL + (255,) if sail else (0, 0, 0, 0))
        rows.append(row)
    return rows


def harbour():
    rows = []
    for y in range(SCREEN_H):
        colour = PORT_SKY if y < PORT_QUAY_TOP else PORT_QUAY if y < PORT_SEA_TOP else PORT_SEA
        rows.append([colour + (255,)] * SCREEN_W)
    return rows


def house(w, h, walls):
    """A house with a pointed roof; transparent outside its outline."""
    roof = h // 3
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if y < roof:
                inside = abs(x - w / 2) <= (y + 1) * (w / 2) / roof
                row.append(HOUSE_ROOF + (255,) if inside else (0, 0, 0, 0))
            else:
                window = (y - roof) % 20 in range(6, 14) and x % 20 in range(6, 14)
                row.append((60, 60, 80, 255) if window else walls + (255,))
        rows.append(row)
    return rows


def flag():
    w, h = 24, 32
    return [[(60, 60, 60, 255) if x < 2 else FLAG_RED + (255,) if y < 12 else (0, 0, 0, 0)
             for x in range(w)] for y in range(h)]


def flag_wave(frames=4):
    """The harbour flag waving: frames of 24 x 32 side by side, the cloth's
    columns lifted and lowered by a wave that moves a quarter on per frame."""
    w, h = 24, 32
    rows = [[(0, 0, 0, 0)] * (w * frames) for _ in range(h)]
    for f in range(frames):
        for x in range(w):
            lift = round(2 * math.sin(2 * math.pi * (x / 16 + f / frames)))
            for y in range(h):
                if x < 2:
                    rows[y][f * w + x] = (60, 60, 60, 255)
                elif 2 <= y - lift < 14:
                    rows[y][f * w + x] = FLAG_RED + (255,)
    return rows


def cart():
    w, h = 40, 24
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            wheel = y >= 14 and (math.hypot(x - 9, y - 18) <= 5 or math.hypot(x - 31, y - 18) <= 5)
            box = 2 <= y < 16 and 2 <= x < 38
            row.append((40, 40, 40, 255) if wheel else (160, 100, 40, 255) if box else (0, 0, 0, 0))
        rows.append(row)
    return rows


def fence():
    w, h = 32, 16
    return [[(80, 50, 30, 255) if y < 3 or x % 16 < 3 else (0, 0, 0, 0) for x in range(w)]
            for y in range(h)]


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
        ("menu/tab", rounded_box(TAB_W, TAB_H, 7, BUTTON_FILL, BUTTON_BORDER)),
        ("menu/tab_down", rounded_box(TAB_W, TAB_H, 7, BUTTON_FILL_DOWN, BUTTON_BORDER)),
        ("menu/tab_over", rounded_box(TAB_W, TAB_H, 7, BUTTON_FILL_OVER, BUTTON_BORDER)),
        ("menu/tinybutton", rounded_box(TINY_W, TINY_H, 6, BUTTON_FILL, BUTTON_BORDER)),
        ("menu/tinybutton_down", rounded_box(TINY_W, TINY_H, 6, BUTTON_FILL_DOWN, BUTTON_BORDER)),
        ("menu/tinybutton_over", rounded_box(TINY_W, TINY_H, 6, BUTTON_FILL_OVER, BUTTON_BORDER)),
        ("menu/listitem", rounded_box(LIST_W, LIST_H, 6, LIST_FILL, PANEL_BORDER)),
        ("menu/listitem_on", rounded_box(LIST_W, LIST_H, 6, LIST_FILL_ON, PANEL_BORDER)),
        ("menu/listitem_over", rounded_box(LIST_W, LIST_H, 6, BUTTON_FILL_OVER, PANEL_BORDER)),
        ("menu/listitem_on_over", rounded_box(LIST_W, LIST_H, 6, LIST_FILL_ON_OVER, PANEL_BORDER)),
        ("map/background", world_map()),
        ("image/traveldot", dot(8, TRAVEL_DOT)),
        ("image/icon_ship", ship()),
        ("port/background", harbour()),
        ("port/house1", house(80, 96, HOUSE_WALLS[0])),
        ("port/house2", house(64, 80, HOUSE_WALLS[1])),
        ("port/house3", house(96, 72, HOUSE_WALLS[2])),
        ("port/flag", flag()),
        ("port/flag_wave", flag_wave()),
        ("port/cart", cart()),
        ("port/fence", fence()),
    ] + [("glitz/firework_" + name, dot(12, colour)) for name, colour in SPARKS] \
        + demo_screen_images.pictures()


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

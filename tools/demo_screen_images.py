"""Pictures of the demo's mini-games and panels, drawn from a few shapes
(imported by make_demo_images.py, which writes them):

    image/die1 .. image/die6     die faces, 40 x 40, black pips on ivory
    image/icon_crate             closed crate, 60 x 48
    image/icon_crate_open        the crate's open box (fades out when opened)
    image/icon_crate_front       the crate's front board, drawn over the content
    image/whammy_devil           the empty crate's devil, 40 x 40
    glitz/money                  one sparkle particle: a green coin
    image/tray2_mini .. 6_mini   a machine's trays: n spokes on a ring
    image/machine_press_small    a machine, 40 x 40
    image/missed_ingredient      the missed-ingredient sign: a red "!" disc
    item/praline                 a product, 16 x 16
    characters/gambler           a character portrait, 96 x 128, and its
    characters/gambler_displeased, _neutral, _pleased   mouths, drawn over it

The colours the screenshot tests look for are named below.
"""
import math

DIE_FACE = (250, 244, 226)
DIE_PIP = (20, 20, 20)
DIE_BORDER = (120, 100, 80)
CRATE_WOOD = (170, 110, 50)
CRATE_DARK = (110, 66, 24)
DEVIL_RED = (200, 20, 20)
MONEY_GREEN = (21, 143, 27)
TRAY_GREY = (150, 150, 160)
MACHINE_BLUE = (60, 90, 150)
MISSED_RED = (220, 40, 30)
PRALINE_BROWN = (90, 50, 20)
SKIN = (226, 190, 160)
COAT = (40, 70, 50)
MOUTH = (120, 20, 20)

CLEAR = (0, 0, 0, 0)

# Pip positions of each face on a 3 x 3 grid.
PIPS = {
    1: [(1, 1)],
    2: [(0, 0), (2, 2)],
    3: [(0, 0), (1, 1), (2, 2)],
    4: [(0, 0), (2, 0), (0, 2), (2, 2)],
    5: [(0, 0), (2, 0), (1, 1), (0, 2), (2, 2)],
    6: [(0, 0), (2, 0), (0, 1), (2, 1), (0, 2), (2, 2)],
}


def canvas(w, h, fill=CLEAR):
    return [[fill for _ in range(w)] for _ in range(h)]


def opaque(rgb):
    return rgb + (255,)


def die(value, size=40):
    rows = canvas(size, size)
    cell = size / 3
    for y in range(size):
        for x in range(size):
            border = x < 2 or y < 2 or x >= size - 2 or y >= size - 2
            pixel = DIE_BORDER if border else DIE_FACE
            for px, py in PIPS[value]:
                if math.hypot(x - (px + 0.5) * cell, y - (py + 0.5) * cell) <= cell * 0.28:
                    pixel = DIE_PIP
            rows[y][x] = opaque(pixel)
    return rows


def crate(w=60, h=48, lid=True, body=True):
    rows = canvas(w, h)
    for y in range(h):
        for x in range(w):
            plank = (y // 8) % 2 == 0
            edge = x < 3 or x >= w - 3 or y < 3 or y >= h - 3
            inside = body and not edge
            if edge and (lid or y >= h // 3):
                rows[y][x] = opaque(CRATE_DARK)
            elif inside and (lid or y >= h // 3):
                rows[y][x] = opaque(CRATE_WOOD if plank else CRATE_DARK)
    return rows


def crate_front(w=60, h=48):
    """Only the lower front board: the content shows above it."""
    rows = canvas(w, h)
    for y in range(2 * h // 3, h):
        for x in range(w):
            rows[y][x] = opaque(CRATE_DARK if y in (2 * h // 3, h - 1) else CRATE_WOOD)
    return rows


def disc(size, colour, ring=None):
    c = (size - 1) / 2
    rows = canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            if d <= c:
                rows[y][x] = opaque(ring if ring and d > c - 2 else colour)
    return rows


def devil(size=40):
    rows = disc(size, DEVIL_RED)
    for y in range(size):
        for x in range(size):
            horn = y < 12 and (abs(x - 8) <= (12 - y) // 3 or abs(x - 31) <= (12 - y) // 3)
            eye = math.hypot(x - 14, y - 18) < 3 or math.hypot(x - 26, y - 18) < 3
            if horn:
                rows[y][x] = opaque(DEVIL_RED)
            if eye:
                rows[y][x] = opaque((255, 230, 0))
    return rows


def tray(spokes, size=40):
    c = (size - 1) / 2
    rows = canvas(size, size)
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c)
            angle = math.atan2(y - c, x - c) % (2 * math.pi / spokes)
            on_spoke = d <= c and min(angle, 2 * math.pi / spokes - angle) * d < 1.5
            if c - 3 <= d <= c or on_spoke:
                rows[y][x] = opaque(TRAY_GREY)
    return rows


def machine(size=40):
    rows = canvas(size, size)
    for y in range(4, size - 4):
        for x in range(6, size - 6):
            rows[y][x] = opaque(MACHINE_BLUE if (x + y) % 10 else (200, 200, 220))
    return rows


def missed(size=32):
    rows = disc(size, MISSED_RED)
    for y in range(size):
        for x in range(size):
            mark = abs(x - size / 2) < 2.5 and (6 <= y <= 19 or 23 <= y <= 26)
            if mark:
                rows[y][x] = opaque((255, 255, 255))
    return rows


def portrait(w=96, h=128):
    rows = canvas(w, h)
    for y in range(h):
        for x in range(w):
            if math.hypot((x - w / 2) / 30, (y - 46) / 38) <= 1:
                rows[y][x] = opaque(SKIN)
            elif y > 84 and abs(x - w / 2) <= (y - 84) + 20:
                rows[y][x] = opaque(COAT)
    return rows


def mouth(shape, w=96, h=128):
    """A mouth over the portrait: 'displeased' bends down, 'pleased' up."""
    rows = canvas(w, h)
    bend = {"displeased": -6, "neutral": 0, "pleased": 6}[shape]
    for x in range(34, 62):
        t = (x - 48) / 14
        y = round(64 - bend * t * t)
        for dy in (0, 1, 2):
            rows[y + dy][x] = opaque(MOUTH)
    return rows


def pictures():
    """(package name, rows) of every picture of this module."""
    return ([("image/die%d" % value, die(value)) for value in range(1, 7)] + [
        ("image/icon_crate", crate()),
        ("image/icon_crate_open", crate(lid=False)),
        ("image/icon_crate_front", crate_front()),
        ("image/whammy_devil", devil()),
        ("glitz/money", disc(10, MONEY_GREEN, ring=(255, 230, 120))),
        ("image/machine_press_small", machine()),
        ("image/missed_ingredient", missed()),
        ("item/praline", disc(16, PRALINE_BROWN)),
        ("characters/gambler", portrait()),
    ] + [("image/tray%d_mini" % n, tray(n)) for n in range(2, 7)]
        + [("characters/gambler_" + shape, mouth(shape)) for shape in ("displeased", "neutral", "pleased")])

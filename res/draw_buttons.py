#!/usr/bin/env python3
"""Draws bitmap 129 (buttons.bmp): the button bar's image strip, 198 x 18, 24 bits per
pixel, eleven 18 x 18 images side by side on pure magenta, the transparent colour; and its
double-resolution variant (buttons36.bmp, 396 x 36, eleven 36 x 36 images), which the layer
shows on screens scaled by 2 or more. Both sample the same drawing, at 1 and at 2 pixels per
unit.

Images 0-6 are solid black transport glyphs (play, pause, stop, slower, faster, frame
back, frame forward); 7 a photo camera, 8 a printer with a sheet, 9 a loudspeaker, 10 the
loudspeaker under a red prohibition sign. Edges are hard (no blending with the magenta),
so the mask cuts them cleanly. Run it after changing the drawing:
python3 res/draw_buttons.py
"""
import math
import os
import struct

CELL = 18
COUNT = 11
HERE = os.path.dirname(os.path.abspath(__file__))

MAGENTA = (255, 0, 255)
BLACK = (0, 0, 0)
DARK = (64, 64, 64)
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
WHITE = (255, 255, 255)
YELLOW = (255, 210, 0)
RED = (220, 0, 0)


def triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    p = (px, py)
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def box(px, py, x0, y0, x1, y1):
    return x0 <= px < x1 and y0 <= py < y1


# Each glyph gets the pixel centre (x + 0.5, y + 0.5) inside its cell and returns a colour
# or None for the background.
def play(x, y):
    return BLACK if triangle(x, y, (5, 3), (5, 15), (14, 9)) else None


def pause(x, y):
    return BLACK if box(x, y, 4, 3, 8, 15) or box(x, y, 10, 3, 14, 15) else None


def stop(x, y):
    return BLACK if box(x, y, 4, 4, 14, 14) else None


def slower(x, y):
    left = triangle(x, y, (1, 9), (9, 4), (9, 14))
    right = triangle(x, y, (8, 9), (16, 4), (16, 14))
    return BLACK if left or right else None


def faster(x, y):
    left = triangle(x, y, (2, 4), (2, 14), (10, 9))
    right = triangle(x, y, (9, 4), (9, 14), (17, 9))
    return BLACK if left or right else None


def frame_back(x, y):
    return BLACK if triangle(x, y, (3, 9), (11, 3), (11, 15)) or box(x, y, 12, 3, 15, 15) else None


def frame_forward(x, y):
    return BLACK if box(x, y, 3, 3, 6, 15) or triangle(x, y, (7, 3), (7, 15), (15, 9)) else None


def camera(x, y):
    lens = math.hypot(x - 9, y - 10)
    if lens <= 2.0:
        return LIGHT
    if lens <= 3.6:
        return BLACK
    if box(x, y, 1, 6, 17, 15):
        return DARK if y < 8 else GREY
    if box(x, y, 6, 4, 12, 6):  # the viewfinder hump
        return BLACK
    if box(x, y, 13, 4, 16, 6):  # the flash
        return LIGHT
    return None


def printer(x, y):
    if box(x, y, 5, 1, 13, 7):  # the sheet going in
        return WHITE if box(x, y, 6, 2, 12, 7) else DARK
    if box(x, y, 1, 7, 17, 13):
        if box(x, y, 13, 8, 15, 9):
            return (0, 160, 0)  # the power light
        return GREY if y < 11 else DARK
    if box(x, y, 4, 13, 14, 17):  # the printed sheet coming out
        return WHITE if box(x, y, 5, 13, 13, 16) else DARK
    return None


def speaker_body(x, y):
    # The magnet box and the cone widening to the right.
    if box(x, y, 2, 6, 6, 12):
        return True
    if 5 <= x < 11:
        return abs(y - 9) < x - 2  # half height 3 at the box, 9 at the rim
    return False


def speaker_wave(x, y):
    r = math.hypot(x - 10, y - 9)
    return x > 12 and (3.0 <= r <= 4.4 or 5.8 <= r <= 7.2) and abs(y - 9) < r * 0.75


def outlined(inside, x, y):
    if not inside(x, y):
        return False
    return any(not inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))


def speaker_shape(x, y):
    if speaker_body(x, y):
        return BLACK if outlined(speaker_body, x, y) else YELLOW
    if speaker_wave(x, y):
        return BLACK if outlined(speaker_wave, x, y) else WHITE
    return None


def speaker(x, y):
    return speaker_shape(x, y)


def speaker_off(x, y):
    r = math.hypot(x - 9, y - 9)
    on_ring = 6.6 <= r <= 8.6
    # The bar from top left to bottom right across the ring.
    on_bar = abs((x - 9) - (y - 9)) <= 1.5 and r < 7.0
    if on_ring or on_bar:
        return RED
    return speaker_shape(x, y)


GLYPHS = [play, pause, stop, slower, faster, frame_back, frame_forward, camera, printer,
          speaker, speaker_off]
assert len(GLYPHS) == COUNT


def strip(scale=1):
    rows = []
    for y in range(CELL * scale):
        row = []
        for n, glyph in enumerate(GLYPHS):
            for x in range(CELL * scale):
                colour = glyph((x + 0.5) / scale, (y + 0.5) / scale)
                row.append(MAGENTA if colour is None else colour)
        rows.append(row)
    return rows


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    data = b""
    for row in reversed(rows):  # bottom-up
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        data += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + data)


if __name__ == "__main__":
    write_bmp(os.path.join(HERE, "buttons.bmp"), strip())
    write_bmp(os.path.join(HERE, "buttons36.bmp"), strip(2))

#!/usr/bin/env python3
"""Draws the program's pictures: icon 128 (vimbra.ico, one 32x32 image with a
256-colour palette) and bitmap 132 (grey.bmp, the one grey pixel of the splitter bar).

The icon is a rounded dark tile with a shaded lens, a white play triangle in it and a
red recording dot. Run it after changing the drawing: python3 res/draw_icons.py
"""
import math
import os
import struct

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))


def lerp(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


# Palette: 0 transparent (black, masked), 1-64 tile gradient, 65-128 lens gradient,
# 129-160 red dot shades, 161-192 white/grey for the triangle edge, the rest grey ramp.
palette = [(0, 0, 0)]
palette += [lerp((18, 36, 72), (6, 12, 28), i / 63) for i in range(64)]
palette += [lerp((90, 110, 140), (10, 14, 22), i / 63) for i in range(64)]
palette += [lerp((255, 90, 80), (150, 10, 10), i / 31) for i in range(32)]
palette += [lerp((255, 255, 255), (170, 175, 185), i / 31) for i in range(32)]
palette += [lerp((0, 0, 0), (255, 255, 255), i / 62) for i in range(63)]
assert len(palette) == 256

TILE, LENS, RED, WHITE = 1, 65, 129, 161


def inside_rounded(x, y, r=6):
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_triangle(x, y):
    # Pointing right, centred in the lens.
    ax, ay, bx, by, cx, cy = 12.5, 10.0, 12.5, 22.0, 22.5, 16.0
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def pixel(x, y):
    if not inside_rounded(x, y):
        return None
    px, py = x + 0.5, y + 0.5
    lens_d = math.hypot(px - 16, py - 16)
    dot_d = math.hypot(px - 26, py - 6)
    if dot_d <= 3.6:
        return RED + min(31, int(dot_d / 3.6 * 31))
    if lens_d <= 11.5:
        if inside_triangle(px, py):
            return WHITE + min(31, int((py - 10) / 12 * 31))
        shade = (math.hypot(px - 12, py - 11)) / 16
        return LENS + min(63, int(shade * 63))
    return TILE + min(63, int((x + y) / (2 * SIZE) * 63))


def write_ico(path):
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, SIZE * SIZE, 0, 0, 256, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette)
    xor = b"".join(bytes(0 if p is None else p for p in row) for row in reversed(rows))
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, p in enumerate(row):
            if p is None:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)  # 32 bits per row: already a multiple of 4 bytes
    image = header + colours + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


def write_grey_bmp(path):
    pixels = bytes((128, 128, 128, 0))  # one pixel, row padded to 4 bytes
    info = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + pixels)


if __name__ == "__main__":
    write_ico(os.path.join(HERE, "vimbra.ico"))
    write_grey_bmp(os.path.join(HERE, "grey.bmp"))

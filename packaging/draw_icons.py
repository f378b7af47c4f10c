#!/usr/bin/env python3
"""Draws the desktop's icons of the program from the design of its icon 128
(res/draw_icons.py): the PNG files of the hicolor theme at the usual sizes and a
scalable SVG, all in packaging/icons/hicolor/.

The design is laid out on icon 128's 32 x 32 grid: a rounded dark tile with a diagonal
gradient, a lens shaded from its upper left, a white play triangle in it fading to grey
downwards and a red recording dot at the upper right. The PNGs are drawn from the same
shapes, anti-aliased with 8 x 8 samples per pixel, in full colour (icon 128 itself is a
256-colour picture). Run it after changing the drawing: python3 packaging/draw_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICON = "org.vimbra.Vimbra"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SAMPLES = 8

# Icon 128's colours, the ends of its palette's ramps.
TILE = ((18, 36, 72), (6, 12, 28))
LENS = ((90, 110, 140), (10, 14, 22))
RED = ((255, 90, 80), (150, 10, 10))
WHITE = ((255, 255, 255), (170, 175, 185))

# The shapes, in units of the 32 x 32 grid (pixel centres of icon 128 at n + 0.5).
CORNER = 6.5
LENS_C, LENS_R = (16.0, 16.0), 11.5
SHADE_C, SHADE_R = (12.0, 11.0), 16.0
DOT_C, DOT_R = (26.0, 6.0), 3.6
TRIANGLE = ((12.5, 10.0), (12.5, 22.0), (22.5, 16.0))


def lerp(ramp, t):
    t = min(max(t, 0.0), 1.0)
    a, b = ramp
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def inside_tile(x, y):
    cx = min(max(x, CORNER), 32 - CORNER)
    cy = min(max(y, CORNER), 32 - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER * CORNER


def inside_triangle(x, y):
    (ax, ay), (bx, by), (cx, cy) = TRIANGLE
    d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by)
    d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy)
    d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def colour(x, y):
    """The colour at a point of the grid, or None outside the tile."""
    if not inside_tile(x, y):
        return None
    dot = math.hypot(x - DOT_C[0], y - DOT_C[1])
    if dot <= DOT_R:
        return lerp(RED, dot / DOT_R)
    if math.hypot(x - LENS_C[0], y - LENS_C[1]) <= LENS_R:
        ((_, top), (_, bottom), _) = TRIANGLE
        if inside_triangle(x, y):
            return lerp(WHITE, (y - top) / (bottom - top))
        return lerp(LENS, math.hypot(x - SHADE_C[0], y - SHADE_C[1]) / SHADE_R)
    return lerp(TILE, (x + y) / 64)


def render(size):
    """RGBA rows: of SAMPLES x SAMPLES points in each pixel, the colour is the mean of those
    inside the tile and the alpha their share."""
    rows = []
    scale = 32 / size
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour((px + (sx + 0.5) / SAMPLES) * scale,
                               (py + (sy + 0.5) / SAMPLES) * scale)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def hexrgb(c):
    return "#%02x%02x%02x" % c


def write_svg(path):
    (ax, ay), (bx, by), (cx, cy) = TRIANGLE
    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <linearGradient id="tile" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="32" y2="32">
      <stop offset="0" stop-color="{hexrgb(TILE[0])}"/>
      <stop offset="1" stop-color="{hexrgb(TILE[1])}"/>
    </linearGradient>
    <radialGradient id="lens" gradientUnits="userSpaceOnUse" cx="{SHADE_C[0]}" cy="{SHADE_C[1]}" r="{SHADE_R}">
      <stop offset="0" stop-color="{hexrgb(LENS[0])}"/>
      <stop offset="1" stop-color="{hexrgb(LENS[1])}"/>
    </radialGradient>
    <linearGradient id="play" gradientUnits="userSpaceOnUse" x1="0" y1="{ay}" x2="0" y2="{by}">
      <stop offset="0" stop-color="{hexrgb(WHITE[0])}"/>
      <stop offset="1" stop-color="{hexrgb(WHITE[1])}"/>
    </linearGradient>
    <radialGradient id="dot" gradientUnits="userSpaceOnUse" cx="{DOT_C[0]}" cy="{DOT_C[1]}" r="{DOT_R}">
      <stop offset="0" stop-color="{hexrgb(RED[0])}"/>
      <stop offset="1" stop-color="{hexrgb(RED[1])}"/>
    </radialGradient>
  </defs>
  <rect width="32" height="32" rx="{CORNER}" fill="url(#tile)"/>
  <circle cx="{LENS_C[0]}" cy="{LENS_C[1]}" r="{LENS_R}" fill="url(#lens)"/>
  <path d="M{ax} {ay}L{bx} {by}L{cx} {cy}Z" fill="url(#play)"/>
  <circle cx="{DOT_C[0]}" cy="{DOT_C[1]}" r="{DOT_R}" fill="url(#dot)"/>
</svg>
"""
    with open(path, "w") as f:
        f.write(svg)


if __name__ == "__main__":
    for n in SIZES:
        folder = os.path.join(HERE, "icons", "hicolor", f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        write_png(os.path.join(folder, ICON + ".png"), n, render(n))
    folder = os.path.join(HERE, "icons", "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    write_svg(os.path.join(folder, ICON + ".svg"))

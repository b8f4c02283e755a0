#!/usr/bin/env python3
"""Draws the demo bank's pictures (small PNGs) into bank/images/."""
import math
import os
import struct
import zlib

SIZE = 96


def png(path, pixel):
    rows = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE)
    )

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


WHITE, BLACK, GREY = (255, 255, 255), (30, 30, 30), (200, 200, 200)


def taiji(x, y):
    r = SIZE / 2 - 2
    dx, dy = x - SIZE / 2, y - SIZE / 2
    if dx * dx + dy * dy > r * r:
        return WHITE if dx * dx + dy * dy > (r + 1.5) ** 2 else BLACK
    top, bottom = (dx, dy + r / 2), (dx, dy - r / 2)
    d_top, d_bottom = math.hypot(*top), math.hypot(*bottom)
    if d_top < r / 8:
        return BLACK
    if d_bottom < r / 8:
        return WHITE
    if d_top < r / 2:
        return WHITE
    if d_bottom < r / 2:
        return BLACK
    return WHITE if dx > 0 else BLACK


COLOURS = [(46, 139, 87), (220, 60, 50), (205, 160, 60), (170, 170, 180), (40, 80, 170)]


def wuxing(x, y):
    c = SIZE / 2
    for i, colour in enumerate(COLOURS):
        a = -math.pi / 2 + i * 2 * math.pi / 5
        px, py = c + 32 * math.cos(a), c + 32 * math.sin(a)
        if math.hypot(x - px, y - py) < 11:
            return colour
    d = math.hypot(x - c, y - c)
    return GREY if abs(d - 32) < 1.2 else WHITE


def shetai(x, y):
    cx, cy = SIZE / 2, SIZE * 0.45
    ex, ey = (x - cx) / 34, (y - cy) / 42
    if ex * ex + ey * ey > 1:
        return WHITE
    inner = ex * ex + ey * ey < 0.45
    return (215, 180, 70) if inner and (x * 7 + y * 3) % 5 else (214, 120, 120)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bank", "images")
os.makedirs(here, exist_ok=True)
for name, draw in (("taiji.png", taiji), ("wuxing.png", wuxing), ("shetai.png", shetai)):
    png(os.path.join(here, name), draw)

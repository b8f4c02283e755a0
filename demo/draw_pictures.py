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


COLOURS = [(46, 139, 87), (220, 60, 50), (205, 160, 60), (150, 150, 160), (40, 80, 170)]
PHASES = "木火土金水"
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"


def draw_wuxing(path):
    """The five phases with their names, the generating cycle around the
    circle (grey) and the restraining star (red arrows: 木克土, 土克水, 水克火,
    火克金, 金克木). Needs Pillow (Debian: python3-pil) and the WenQuanYi font."""
    from PIL import Image, ImageDraw, ImageFont

    size, radius, dot = 240, 84, 24
    image = Image.new("RGB", (size, size), WHITE)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, 26)
    small = ImageFont.truetype(FONT, 14)
    centre = size / 2
    points = [(centre + radius * math.cos(-math.pi / 2 + i * 2 * math.pi / 5),
               centre + radius * math.sin(-math.pi / 2 + i * 2 * math.pi / 5)) for i in range(5)]

    def arrow(a, b, colour, width):
        (ax, ay), (bx, by) = a, b
        length = math.hypot(bx - ax, by - ay)
        ux, uy = (bx - ax) / length, (by - ay) / length
        start = (ax + ux * (dot + 3), ay + uy * (dot + 3))
        end = (bx - ux * (dot + 3), by - uy * (dot + 3))
        draw.line([start, end], fill=colour, width=width)
        left = (end[0] - ux * 11 - uy * 6, end[1] - uy * 11 + ux * 6)
        right = (end[0] - ux * 11 + uy * 6, end[1] - uy * 11 - ux * 6)
        draw.polygon([end, left, right], fill=colour)

    for i in range(5):
        arrow(points[i], points[(i + 1) % 5], (170, 170, 170), 3)   # 生
    for i in range(5):
        arrow(points[i], points[(i + 2) % 5], (200, 40, 40), 2)     # 克
    for (x, y), colour, name in zip(points, COLOURS, PHASES):
        draw.ellipse([x - dot, y - dot, x + dot, y + dot], fill=colour)
        draw.text((x, y), name, font=font, fill=WHITE, anchor="mm")
    draw.text((6, size - 22), "灰：相生", font=small, fill=(120, 120, 120))
    draw.text((size - 70, size - 22), "红：相克", font=small, fill=(200, 40, 40))
    image.save(path)


def shetai(x, y):
    cx, cy = SIZE / 2, SIZE * 0.45
    ex, ey = (x - cx) / 34, (y - cy) / 42
    if ex * ex + ey * ey > 1:
        return WHITE
    inner = ex * ex + ey * ey < 0.45
    return (215, 180, 70) if inner and (x * 7 + y * 3) % 5 else (214, 120, 120)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bank", "images")
os.makedirs(here, exist_ok=True)
for name, draw in (("taiji.png", taiji), ("shetai.png", shetai)):
    png(os.path.join(here, name), draw)
draw_wuxing(os.path.join(here, "wuxing.png"))

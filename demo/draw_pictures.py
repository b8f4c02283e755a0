#!/usr/bin/env python3
"""Draws the demo bank's pictures into bank/images/.

A question shows its pictures as small inline marks and full size when tapped,
so each picture is drawn at about 260 px and stays readable there. Needs Pillow
(Debian: python3-pil) and the WenQuanYi font (fonts-wqy-microhei)."""
import math
import os

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
WHITE, BLACK = (255, 255, 255), (30, 30, 30)
SMOOTH = 4  # drawn this many times larger, then scaled down for smooth edges


def draw_taiji(path, size=260):
    """The yin-yang circle: each half holds a dot of the other (阴阳互藏)."""
    big = size * SMOOTH
    image = Image.new("RGB", (big, big), WHITE)
    draw = ImageDraw.Draw(image)
    margin = 6 * SMOOTH
    r = big / 2 - margin
    c = big / 2

    def disc(x, y, radius, colour):
        draw.ellipse([x - radius, y - radius, x + radius, y + radius], fill=colour)

    disc(c, c, r + 3 * SMOOTH, BLACK)                           # outline
    disc(c, c, r, BLACK)
    draw.pieslice([c - r, c - r, c + r, c + r], -90, 90, fill=WHITE)  # right half yang
    disc(c, c - r / 2, r / 2, WHITE)                            # yang head, top
    disc(c, c + r / 2, r / 2, BLACK)                            # yin head, bottom
    disc(c, c - r / 2, r / 7, BLACK)                            # yin within yang
    disc(c, c + r / 2, r / 7, WHITE)                            # yang within yin
    image.resize((size, size), Image.LANCZOS).save(path)


COLOURS = [(46, 139, 87), (220, 60, 50), (205, 160, 60), (150, 150, 160), (40, 80, 170)]
PHASES = "木火土金水"


def draw_wuxing(path):
    """The five phases with their names, the generating cycle around the
    circle (grey) and the restraining star (red arrows: 木克土, 土克水, 水克火,
    火克金, 金克木)."""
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


def draw_shetai(path, size=260):
    """A red tongue under a thick, greasy yellow coating (苔黄厚腻) that covers
    the middle and the root and leaves the red edges and tip bare; both parts
    are labelled."""
    big = size * SMOOTH
    image = Image.new("RGB", (big, big), WHITE)
    draw = ImageDraw.Draw(image)
    s = SMOOTH
    cx = 118 * s

    def tongue(half_width, top, bottom):
        # Wide at the root (top), narrowing to a rounded tip (bottom).
        right = []
        for i in range(121):
            t = i / 120
            w = half_width * (1 - t ** 2.4) ** (1 / 2.4)
            right.append((cx + w, top + (bottom - top) * t))
        return right + [(2 * cx - x, y) for x, y in reversed(right)]

    draw.polygon(tongue(72 * s, 34 * s, 226 * s), fill=(205, 70, 70))         # 舌质红
    draw.polygon(tongue(56 * s, 34 * s, 186 * s), fill=(214, 178, 52))       # 黄厚苔
    # Greasy coating: fine, dense, even granules that do not wipe off.
    coating = Image.new("L", (big, big), 0)
    ImageDraw.Draw(coating).polygon(tongue(54 * s, 34 * s, 182 * s), fill=255)
    mask = coating.load()
    for y in range(0, big, 3 * s):
        for x in range((y // (3 * s)) % 2 * 2 * s, big, 4 * s):
            if mask[x, y]:
                shade = (236, 205, 92) if (x * 7 + y * 13) % 3 else (190, 150, 40)
                draw.ellipse([x - s, y - s, x + s, y + s], fill=shade)
    draw.line([(cx, 50 * s), (cx, 150 * s)], fill=(190, 120, 60), width=2 * s)  # median groove

    font = ImageFont.truetype(FONT, 16 * s)
    ink = (60, 60, 60)
    draw.text((size * s / 2, 4 * s), "舌象：舌红，苔黄厚腻", font=font, fill=ink, anchor="mt")

    def label(text, target, at):
        draw.line([at, target], fill=ink, width=s)
        draw.ellipse([target[0] - 2 * s, target[1] - 2 * s, target[0] + 2 * s, target[1] + 2 * s],
                     fill=ink)
        draw.text((at[0] + 3 * s, at[1]), text, font=font, fill=ink, anchor="lm")

    label("苔黄厚腻", (150 * s, 100 * s), (194 * s, 100 * s))
    label("舌边红", (183 * s, 150 * s), (196 * s, 166 * s))
    label("舌尖红", (cx + 10 * s, 212 * s), (166 * s, 232 * s))
    image.resize((size, size), Image.LANCZOS).save(path)


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bank", "images")
os.makedirs(here, exist_ok=True)
draw_taiji(os.path.join(here, "taiji.png"))
draw_wuxing(os.path.join(here, "wuxing.png"))
draw_shetai(os.path.join(here, "shetai.png"))

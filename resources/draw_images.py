#!/usr/bin/env python3
"""Draws the application's interface images (PNG, RGBA) into images/.

Shapes are described as functions (x, y) -> inside?, in points, sampled 4 x 4
per pixel for smooth edges. Each image is drawn at 1, 2 and 3 pixels a point
("back.png", "back@2x.png", "back@3x.png"), so that an enlarged interface
draws its pictures sharp. Images with Chinese titles are drawn with Pillow (Debian:
python3-pil) and the WenQuanYi font. Run it again after changing a shape; the
PNGs are committed.
"""
import math
import os
import struct
import zlib

SUB = 4
SCALES = (1, 2, 3)


def at_scale(path, s):
    """The file of path's image drawn at s pixels a point: "back@2x.png"."""
    return path if s == 1 else path[:-len(".png")] + "@%dx.png" % s


def samples(x, y, s):
    """The sample positions, in points, of the pixel (x, y) of an image at s pixels a point."""
    return [((x + (i + 0.5) / SUB) / s, (y + (j + 0.5) / SUB) / s) for i in range(SUB) for j in range(SUB)]


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def draw(path, width, height, pixel):
    """Writes the image at every scale; pixel(x, y, s) colours the pixel (x, y) at s pixels a point."""
    for s in SCALES:
        write_png(at_scale(path, s), width * s, height * s, lambda x, y: pixel(x, y, s))


def shape_image(path, width, height, colour, inside):
    def pixel(x, y, s):
        hits = sum(inside(px, py) for px, py in samples(x, y, s))
        alpha = round(255 * hits / (SUB * SUB))
        return (*colour, alpha)
    draw(path, width, height, pixel)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def rounded_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return left <= x <= right and top <= y <= bottom and math.hypot(x - cx, y - cy) <= radius


def back(x, y):
    return (segment_distance(x, y, 22, 10, 13, 19) <= 1.6
            or segment_distance(x, y, 13, 19, 22, 28) <= 1.6)


def user(x, y):
    head = math.hypot(x - 12.5, y - 8) <= 4.6
    shoulders = y >= 14 and math.hypot((x - 12.5) / 9.0, (y - 23) / 8.5) <= 1.0 and y <= 22.5
    return head or shoulders


def lock(x, y):
    body = rounded_rect(x, y, 5, 11, 20, 22, 2)
    hole = math.hypot(x - 12.5, y - 15.5) <= 1.6 or (11.8 <= x <= 13.2 and 15.5 <= y <= 19)
    ring = abs(math.hypot(x - 12.5, y - 11) - 5) <= 1.3 and y <= 11
    legs = (abs(x - 7.5) <= 1.3 or abs(x - 17.5) <= 1.3) and 10.5 <= y <= 12
    return (body and not hole) or ring or legs


def bubble(x, y):
    oval = math.hypot((x - 12.5) / 10.0, (y - 11) / 8.0) <= 1.0
    tail = segment_distance(x, y, 8, 16, 5, 22) <= 1.5
    dots = any(math.hypot(x - cx, y - 11) <= 1.3 for cx in (8.5, 12.5, 16.5))
    return (oval or tail) and not dots


def phone(x, y):
    outer = rounded_rect(x, y, 7, 2, 18, 23, 2.5)
    screen = 8.8 <= x <= 16.2 and 5 <= y <= 18.5
    button = math.hypot(x - 12.5, y - 20.7) <= 1.0
    return outer and not screen and not button


def close_cross(x, y):
    return (segment_distance(x, y, 12, 12, 26, 26) <= 1.6
            or segment_distance(x, y, 26, 12, 12, 26) <= 1.6)


def arrow_right(x, y):
    return (segment_distance(x, y, 1, 1, 5, 5.5) <= 0.9
            or segment_distance(x, y, 5, 5.5, 1, 10) <= 0.9)


def disc_icon(colour, glyph):
    """A 40 x 40 round icon of one colour with a white glyph in it."""
    def pixel(x, y, s):
        disc = glyph_hits = 0
        for sx, sy in samples(x, y, s):
            if math.hypot(sx - 20, sy - 20) <= 19:
                disc += 1
                glyph_hits += glyph(sx, sy)
        if disc == 0:
            return (0, 0, 0, 0)
        w = glyph_hits / disc
        rgb = tuple(round(c * (1 - w) + 255 * w) for c in colour)
        return (*rgb, round(255 * disc / (SUB * SUB)))
    return pixel


def leaf(x, y):
    """A leaf with its vein: herbal medicine."""
    body = math.hypot((x - 20) / 7.5, (y - 20) / 12.5) <= 1.0
    vein = abs(x - 20) <= 0.8 and 10 <= y <= 31
    return body and not vein


def cross(x, y):
    """A medical cross."""
    return (abs(x - 20) <= 4 and 10 <= y <= 30) or (abs(y - 20) <= 4 and 10 <= x <= 30)


def leaf_and_cross(x, y):
    small_leaf = math.hypot((x - 15) / 5.5, (y - 20) / 10) <= 1.0
    small_cross = (abs(x - 26) <= 2.5 and 14 <= y <= 26) or (abs(y - 20) <= 2.5 and 20 <= x <= 32)
    return small_leaf or small_cross


def button(colour, shade):
    def pixel(x, y, s):
        hits = sum(rounded_rect(px, py, 0, 0, 290, 40, 5) for px, py in samples(x, y, s))
        t = y / (40 * s)
        rgb = tuple(round(c * (1 - t) + s * t) for c, s in zip(colour, shade))
        return (*rgb, round(255 * hits / (SUB * SUB)))
    return pixel


def ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) <= width / 2


def radio_on(x, y):
    return ring(11.5, 11.5, 9.5, 1.6)(x, y) or math.hypot(x - 11.5, y - 11.5) <= 5


def box_off(x, y):
    outer = rounded_rect(x, y, 2, 2, 21, 21, 3)
    inner = rounded_rect(x, y, 3.6, 3.6, 19.4, 19.4, 2)
    return outer and not inner


def box_on(x, y):
    tick = segment_distance(x, y, 6, 12, 10, 16) <= 1.5 or segment_distance(x, y, 10, 16, 17, 7) <= 1.5
    return rounded_rect(x, y, 2, 2, 21, 21, 3) and not tick


def star(cx, cy, outer, inner):
    corners = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        corners.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside, corners


def star_outline(x, y):
    inside, corners = star(20, 21, 13, 5.5)
    edge = any(segment_distance(x, y, ax, ay, bx, by) <= 1.2
               for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]))
    return edge


def star_filled(x, y):
    return star(20, 21, 13, 5.5)[0](x, y) or star_outline(x, y)


def note_pad(x, y):
    page = rounded_rect(x, y, 10, 8, 28, 32, 2) and not rounded_rect(x, y, 11.6, 9.6, 26.4, 30.4, 1)
    lines = 14 <= x <= 24 and any(abs(y - ly) <= 0.7 for ly in (15, 19, 23))
    pen = segment_distance(x, y, 24, 28, 32, 14) <= 1.6
    return page or lines or pen


def card(x, y):
    frame = rounded_rect(x, y, 10, 10, 34, 34, 3) and not rounded_rect(x, y, 11.8, 11.8, 32.2, 32.2, 2)
    cells = any(rounded_rect(x, y, cx, cy, cx + 5, cy + 5, 1) for cx in (15, 19.5, 24) for cy in (15, 19.5, 24))
    return frame or cells


def text_button(path, width, height, fill, edge, title, arrow_left):
    """A rounded button with a Chinese title and an arrow."""
    for s in SCALES:
        text_button_at(at_scale(path, s), s, width, height, fill, edge, title, arrow_left)


def text_button_at(path, s, width, height, fill, edge, title, arrow_left):
    from PIL import Image, ImageDraw, ImageFont

    scale = 4 * s
    image = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([scale, scale, (width - 1) * scale, (height - 1) * scale], radius=6 * scale,
                           fill=fill, outline=edge, width=scale)
    font = ImageFont.truetype(FONT, 16 * scale)
    draw.text((width * scale / 2 + (8 if arrow_left else -8) * scale, height * scale / 2), title, font=font,
              fill=(255, 255, 255), anchor="mm")
    ax = 22 * scale if arrow_left else (width - 22) * scale
    d = -1 if arrow_left else 1
    cy = height * scale / 2
    draw.line([(ax - d * 5 * scale, cy - 7 * scale), (ax + d * 2 * scale, cy), (ax - d * 5 * scale, cy + 7 * scale)],
              fill=(255, 255, 255), width=3 * scale, joint="curve")
    image.resize((width * s, height * s), Image.LANCZOS).save(path)


def grid_picture(path, colour, title, glyph):
    """A 90 x 90 home grid picture: a rounded tile, a white glyph and the function's name."""
    for s in SCALES:
        grid_picture_at(at_scale(path, s), s, colour, title, glyph)


def grid_picture_at(path, s, colour, title, glyph):
    from PIL import Image, ImageDraw, ImageFont

    scale = 4 * s
    size = 90 * scale
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([2 * scale, 2 * scale, size - 2 * scale, size - 2 * scale], radius=16 * scale, fill=colour)
    glyph(draw, scale)
    font = ImageFont.truetype(FONT, 15 * scale)
    draw.text((size / 2, 70 * scale), title, font=font, fill=(255, 255, 255), anchor="mm")
    image.resize((90 * s, 90 * s), Image.LANCZOS).save(path)


def glyph_book(draw, s):
    draw.rectangle([30 * s, 16 * s, 60 * s, 50 * s], outline="white", width=3 * s)
    for y in (25, 32, 39):
        draw.line([36 * s, y * s, 54 * s, y * s], fill="white", width=2 * s)


def glyph_paper(draw, s):
    draw.rectangle([32 * s, 14 * s, 58 * s, 50 * s], outline="white", width=3 * s)
    draw.line([37 * s, 30 * s, 43 * s, 37 * s, 53 * s, 22 * s], fill="white", width=3 * s, joint="curve")


def glyph_compass(draw, s):
    draw.ellipse([28 * s, 14 * s, 62 * s, 48 * s], outline="white", width=3 * s)
    draw.polygon([(45 * s, 19 * s), (50 * s, 31 * s), (45 * s, 43 * s), (40 * s, 31 * s)], fill="white")


def glyph_dice(draw, s):
    draw.rounded_rectangle([30 * s, 15 * s, 60 * s, 45 * s], radius=5 * s, outline="white", width=3 * s)
    for x, y in ((37, 22), (45, 30), (53, 38)):
        draw.ellipse([(x - 3) * s, (y - 3) * s, (x + 3) * s, (y + 3) * s], fill="white")


def glyph_star(draw, s):
    points = []
    for k in range(10):
        r = (17 if k % 2 == 0 else 7) * s
        a = -math.pi / 2 + k * math.pi / 5
        points.append((45 * s + r * math.cos(a), 32 * s + r * math.sin(a)))
    draw.polygon(points, fill="white")


def glyph_note(draw, s):
    draw.rectangle([31 * s, 14 * s, 55 * s, 48 * s], outline="white", width=3 * s)
    draw.line([46 * s, 44 * s, 62 * s, 20 * s], fill="white", width=4 * s)


def glyph_cross(draw, s):
    draw.line([34 * s, 19 * s, 56 * s, 43 * s], fill="white", width=5 * s)
    draw.line([56 * s, 19 * s, 34 * s, 43 * s], fill="white", width=5 * s)


def glyph_clock(draw, s):
    draw.ellipse([28 * s, 14 * s, 62 * s, 48 * s], outline="white", width=3 * s)
    draw.line([45 * s, 31 * s, 45 * s, 20 * s], fill="white", width=3 * s)
    draw.line([45 * s, 31 * s, 54 * s, 36 * s], fill="white", width=3 * s)


def glyph_chart(draw, s):
    for i, h in enumerate((12, 22, 30)):
        x = 31 + i * 11
        draw.rectangle([x * s, (46 - h) * s, (x + 7) * s, 46 * s], fill="white")


def app_icon(path):
    for s in SCALES:
        app_icon_at(at_scale(path, s), s)


def app_icon_at(path, s):
    from PIL import Image, ImageDraw, ImageFont

    scale = 4 * s
    size = 80 * scale
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, size - 1, size - 1], radius=18 * scale, fill=(0x0F, 0x47, 0xAC))
    draw.text((size / 2, size / 2), "医考", font=ImageFont.truetype(FONT, 30 * scale), fill="white", anchor="mm")
    image.resize((80 * s, 80 * s), Image.LANCZOS).save(path)


def magnifier(x, y):
    return ring(17, 17, 8, 2.4)(x, y) or segment_distance(x, y, 23, 23, 30, 30) <= 1.8


def minus_button(x, y):
    return ring(20, 20, 15, 2)(x, y) or (abs(y - 20) <= 1.3 and 12 <= x <= 28)


def clear_mark(x, y):
    cross = segment_distance(x, y, 5, 5, 11, 11) <= 0.9 or segment_distance(x, y, 11, 5, 5, 11) <= 0.9
    return math.hypot(x - 8, y - 8) <= 7 and not cross


def plus_button(x, y):
    return minus_button(x, y) or (abs(x - 20) <= 1.3 and 12 <= y <= 28)


def luminance(rgb):
    """WCAG 2 relative luminance of an sRGB colour (0-255 channels)."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def under_white_text(colour, darker=1.0):
    """For night: colour darkened, its hue kept, until white text on it reads at 4.5:1
    (WCAG AA, with a little to spare), then by the further factor darker (a pressed state)."""
    factor = 1.0
    while 1.05 / (luminance(tuple(round(c * factor) for c in colour)) + 0.05) < 4.6:
        factor -= 0.01
    return tuple(round(c * factor * darker) for c in colour)


def night_name(path):
    """The night drawing of an image: "x.png" -> "x_night.png"."""
    return path[:-len(".png")] + "_night.png"


FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
os.makedirs(here, exist_ok=True)
GREY_BLUE = (0x5A, 0x78, 0x9E)
shape_image(os.path.join(here, "back.png"), 38, 38, (255, 255, 255), back)
shape_image(os.path.join(here, "Login_uers.png"), 25, 25, GREY_BLUE, user)
shape_image(os.path.join(here, "Login_Password.png"), 25, 25, GREY_BLUE, lock)
shape_image(os.path.join(here, "Register_qq.png"), 25, 25, GREY_BLUE, bubble)
shape_image(os.path.join(here, "Register_telePhone.png"), 25, 25, GREY_BLUE, phone)
shape_image(os.path.join(here, "back_bottom.png"), 38, 38, (255, 255, 255), close_cross)
shape_image(os.path.join(here, "arrow_right_gray.png"), 6, 11, (0xA0, 0xA0, 0xA0), arrow_right)
draw(os.path.join(here, "zhongyi.png"), 40, 40, disc_icon((0x3C, 0x9A, 0x5F), leaf))
draw(os.path.join(here, "xiyi.png"), 40, 40, disc_icon((0x2F, 0x6F, 0xC8), cross))
draw(os.path.join(here, "zhongxiyi.png"), 40, 40, disc_icon((0x8A, 0x5C, 0xC0), leaf_and_cross))
draw(os.path.join(here, "button_orange_normal.png"), 290, 40,
     button((0xF5, 0x9A, 0x3C), (0xE0, 0x78, 0x1E)))
draw(os.path.join(here, "button_orange_click.png"), 290, 40,
     button((0xD0, 0x74, 0x1C), (0xB8, 0x5E, 0x10)))
# By night the white title must read on it: darker, and darker still when held.
draw(os.path.join(here, "button_orange_normal_night.png"), 290, 40,
     button(under_white_text((0xF5, 0x9A, 0x3C)), under_white_text((0xE0, 0x78, 0x1E))))
draw(os.path.join(here, "button_orange_click_night.png"), 290, 40,
     button(under_white_text((0xF5, 0x9A, 0x3C), 0.8), under_white_text((0xE0, 0x78, 0x1E), 0.8)))

# Practice screen: ticks, favourite and note buttons, steps, the answer card.
BLUE = (0x0F, 0x6F, 0xD6)
GREY = (0x80, 0x80, 0x80)
shape_image(os.path.join(here, "single.png"), 23, 23, GREY, ring(11.5, 11.5, 9.5, 1.6))
shape_image(os.path.join(here, "singleN.png"), 23, 23, BLUE, radio_on)
shape_image(os.path.join(here, "check.png"), 23, 23, GREY, box_off)
shape_image(os.path.join(here, "checkN.png"), 23, 23, BLUE, box_on)
shape_image(os.path.join(here, "unCollect.png"), 40, 40, GREY, star_outline)
shape_image(os.path.join(here, "collect1.png"), 40, 40, (0xF2, 0xA9, 0x00), star_filled)
shape_image(os.path.join(here, "record.png"), 40, 40, GREY, note_pad)
shape_image(os.path.join(here, "isrecord.png"), 40, 40, (0xE0, 0x6A, 0x1E), note_pad)
shape_image(os.path.join(here, "common_button_tika_pressed.png"), 44, 44, BLUE, card)
# By night the marks read at 3:1 on the grey question view, the card on the dark rows.
NIGHT_MARK = (0xB8, 0xBE, 0xC4)
NIGHT_CHOSEN = (0x7D, 0xBD, 0xFF)
shape_image(os.path.join(here, "single_night.png"), 23, 23, NIGHT_MARK, ring(11.5, 11.5, 9.5, 1.6))
shape_image(os.path.join(here, "singleN_night.png"), 23, 23, NIGHT_CHOSEN, radio_on)
shape_image(os.path.join(here, "check_night.png"), 23, 23, NIGHT_MARK, box_off)
shape_image(os.path.join(here, "checkN_night.png"), 23, 23, NIGHT_CHOSEN, box_on)
shape_image(os.path.join(here, "common_button_tika_pressed_night.png"), 44, 44, (0x5A, 0xA9, 0xFF), card)
for name, fill, edge, title, left in (
        ("common_button_shang_normal.png", (0x2B, 0x7B, 0xD8), (0x1F, 0x63, 0xB4), "上一题", True),
        ("common_button_shang_pressed.png", (0x1F, 0x63, 0xB4), (0x17, 0x4E, 0x8F), "上一题", True),
        ("common_button_xia_normal.png", (0xF0, 0x8A, 0x2E), (0xD0, 0x70, 0x1C), "下一题", False),
        ("common_button_xia_pressed.png", (0xD0, 0x70, 0x1C), (0xB0, 0x5C, 0x12), "下一题", False)):
    text_button(os.path.join(here, name), 145, 50, fill, edge, title, left)
    held = 0.8 if "pressed" in name else 1.0
    text_button(night_name(os.path.join(here, name)), 145, 50, under_white_text(fill, held),
                under_white_text(edge, held), title, left)
draw(os.path.join(here, "button_02.png"), 107, 36,
     lambda x, y, s: (0xE4, 0xE4, 0xE4, 255) if y >= 35 * s else (255, 255, 255, 255))

# Home screen: the nine functions, search, font steps, the divider line, the icon.
for name, colour, title, glyph in (("12.png", (0x2B, 0x7B, 0xD8), "习题集", glyph_book),
                                   ("3.png", (0xE0, 0x6A, 0x1E), "模拟考试", glyph_paper),
                                   ("1.png", (0x3C, 0x9A, 0x5F), "考试指南", glyph_compass),
                                   ("6.png", (0x8A, 0x5C, 0xC0), "随机练习", glyph_dice),
                                   ("10.png", (0xF2, 0xA9, 0x00), "收藏", glyph_star),
                                   ("9.png", (0x16, 0x9C, 0xA8), "我的笔记", glyph_note),
                                   ("7.png", (0xD6, 0x3B, 0x3B), "错题", glyph_cross),
                                   ("11.png", (0x4A, 0x6F, 0xA5), "学习记录", glyph_clock),
                                   ("8.png", (0x5B, 0x8C, 0x2A), "统计分析", glyph_chart)):
    grid_picture(os.path.join(here, name), colour, title, glyph)
    grid_picture(night_name(os.path.join(here, name)), under_white_text(colour), title, glyph)
shape_image(os.path.join(here, "search_normal.png"), 38, 38, (255, 255, 255), magnifier)
shape_image(os.path.join(here, "search_pressed.png"), 38, 38, (0xB8, 0xCC, 0xF0), magnifier)
# The search field's clear button by night (by day the style's own), light on the dark bar.
shape_image(os.path.join(here, "search_clear_night.png"), 16, 16, (0xB8, 0xBE, 0xC4), clear_mark)
shape_image(os.path.join(here, "productDetail_delete_enabled.png"), 40, 40, (0x0F, 0x47, 0xAC), minus_button)
shape_image(os.path.join(here, "productDetail_add_enabled.png"), 40, 40, (0x0F, 0x47, 0xAC), plus_button)
# The same at night, in the night accent, so they read on the dark rows.
shape_image(os.path.join(here, "productDetail_delete_night.png"), 40, 40, (0x5A, 0xA9, 0xFF), minus_button)
shape_image(os.path.join(here, "productDetail_add_night.png"), 40, 40, (0x5A, 0xA9, 0xFF), plus_button)
draw(os.path.join(here, "line.png"), 320, 1, lambda x, y, s: (0xD8, 0xD8, 0xD8, 255))
app_icon(os.path.join(here, "icon.png"))

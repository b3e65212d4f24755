#!/usr/bin/python3
"""Draws the pictures of the demo scenario.

    content/tools/make_novel_images.py [path/to/mireva-pack]

Writes into content/image/ and content/data/:
  bg_classroom, bg_rooftop, bg_library, bg_night, bg_black (.png)
      backgrounds, drawn at 1280 x 720 and packed into screen planes with
      "mireva-pack screen" (default build/mireva-pack)
  t_<chara>_<face>.png         standing pictures (rinsya: _w variants with a coat)
  t_kaede_smile.png + .xml     the animated standing picture: a sprite sheet with
                               the whole picture, eye frames and mouth frames
  face_<chara>_<face>.png      the faces of the text window
  kao_kaede_wink.png           a face that the text changes to with <kao:...>
  textwindow.png + .xml        the text window's buttons and its "kaiten" emblem
Everything is drawn here with Pillow in the demo's soft palette; the results are
committed, so the build does not need Pillow. Needs: python3-pil.
"""
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
IMAGE = os.path.join(CONTENT, "image")
DATA = os.path.join(CONTENT, "data")
SS = 2  # drawn at twice the size, then reduced: smooth edges
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def vgrad(w, h, top, bottom):
    img = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        d.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    return img


def shade(c, k):
    return tuple(max(0, min(255, int(v * k))) for v in c[:3]) + tuple(c[3:])


# --- backgrounds ----------------------------------------------------------------

def window_frame(d, x, y, w, h, sky_top, sky_bottom, img):
    img.paste(vgrad(w, h, sky_top, sky_bottom), (x, y))
    d.rectangle([x, y, x + w, y + h], outline=(230, 226, 214), width=10)
    d.line([(x + w // 2, y), (x + w // 2, y + h)], fill=(230, 226, 214), width=8)
    d.line([(x, y + h // 2), (x + w, y + h // 2)], fill=(230, 226, 214), width=6)


def bg_classroom():
    img = vgrad(1280, 720, (246, 226, 204), (228, 200, 176))
    d = ImageDraw.Draw(img)
    for i in range(3):  # windows with an evening sky
        window_frame(d, 60 + i * 400, 70, 330, 300, (255, 190, 140), (250, 226, 180), img)
        d.ellipse([140 + i * 400, 250, 260 + i * 400, 370], fill=(255, 236, 190))  # sun glow
        window_frame(d, 60 + i * 400, 70, 330, 300, (255, 170, 130, 0), (250, 226, 180, 0), img) if False else None
    d = ImageDraw.Draw(img)
    for i in range(3):
        d.rectangle([60 + i * 400, 70, 390 + i * 400, 370], outline=(226, 220, 206), width=10)
        d.line([(225 + i * 400, 70), (225 + i * 400, 370)], fill=(226, 220, 206), width=8)
    d.rectangle([0, 400, 1280, 430], fill=(196, 160, 128))  # wainscot
    d.rectangle([0, 430, 1280, 720], fill=(170, 128, 96))  # floor
    for x in range(-200, 1400, 90):
        d.line([(x, 430), (x + 160, 720)], fill=(160, 118, 88), width=3)
    for row, (y, s) in enumerate(((470, 0.8), (560, 1.0))):  # desks
        for i in range(5):
            cx = 140 + i * 250 + row * 60
            w, h = int(170 * s), int(26 * s)
            d.rectangle([cx - w // 2, y, cx + w // 2, y + h], fill=(206, 160, 112), outline=(120, 84, 60), width=3)
            d.rectangle([cx - w // 2 + 10, y + h, cx - w // 2 + 20, y + h + int(90 * s)], fill=(110, 110, 120))
            d.rectangle([cx + w // 2 - 20, y + h, cx + w // 2 - 10, y + h + int(90 * s)], fill=(110, 110, 120))
    # warm light from the windows
    light = Image.new("RGBA", (1280, 720), (0, 0, 0, 0))
    ld = ImageDraw.Draw(light)
    for i in range(3):
        ld.polygon([(60 + i * 400, 370), (390 + i * 400, 370), (560 + i * 400, 720), (180 + i * 400, 720)],
                   fill=(255, 210, 150, 70))
    img = Image.alpha_composite(img, light.filter(ImageFilter.GaussianBlur(12)))
    return img


def skyline(d, base, colour, seed, lit=None):
    import random
    r = random.Random(seed)
    x = -20
    while x < 1300:
        w, h = r.randint(60, 140), r.randint(80, 260)
        d.rectangle([x, base - h, x + w, base], fill=colour)
        if lit:
            for wy in range(base - h + 14, base - 10, 22):
                for wx in range(x + 10, x + w - 10, 18):
                    if r.random() < 0.45:
                        d.rectangle([wx, wy, wx + 8, wy + 10], fill=lit)
        x += w + r.randint(0, 12)


def bg_rooftop():
    img = vgrad(1280, 720, (120, 110, 190), (255, 176, 120))
    d = ImageDraw.Draw(img)
    glow = Image.new("RGBA", (1280, 720), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([540, 300, 840, 600], fill=(255, 230, 170, 200))
    img = Image.alpha_composite(img, glow.filter(ImageFilter.GaussianBlur(40)))
    d = ImageDraw.Draw(img)
    d.ellipse([630, 390, 750, 510], fill=(255, 240, 200))
    for cx, cy, s in ((200, 140, 1.0), (980, 110, 1.3), (560, 200, 0.8)):  # clouds
        for k in range(4):
            d.ellipse([cx + k * 40 * s, cy - 20 * s * (k % 2), cx + k * 40 * s + 110 * s, cy + 40 * s],
                      fill=(255, 200, 190))
    skyline(d, 560, (150, 110, 150), 3, lit=(255, 220, 150))
    skyline(d, 600, (110, 80, 120), 4, lit=(255, 200, 120))
    d.rectangle([0, 600, 1280, 720], fill=(150, 150, 160))  # roof floor
    for x in range(0, 1280, 120):
        d.line([(x, 600), (x - 40, 720)], fill=(135, 135, 146), width=3)
    for x in range(0, 1290, 36):  # fence
        d.line([(x, 380), (x, 610)], fill=(90, 100, 110), width=4)
    for y in (380, 400, 600):
        d.line([(0, y), (1280, y)], fill=(90, 100, 110), width=6)
    return img


def bg_library():
    img = vgrad(1280, 720, (232, 220, 196), (210, 190, 160))
    d = ImageDraw.Draw(img)
    import random
    r = random.Random(9)
    palette = [(150, 70, 70), (70, 100, 150), (80, 130, 90), (190, 150, 80), (120, 90, 140), (200, 200, 190)]
    for sx in (0, 820):  # shelves left and right
        d.rectangle([sx, 40, sx + 460, 600], fill=(120, 80, 52))
        for sy in range(60, 580, 105):
            x = sx + 14
            while x < sx + 440:
                w, h = r.randint(14, 26), r.randint(70, 92)
                d.rectangle([x, sy + 95 - h, x + w, sy + 95], fill=r.choice(palette), outline=(60, 40, 30))
                x += w + 2
            d.rectangle([sx, sy + 95, sx + 460, sy + 105], fill=(96, 62, 40))
    window_frame(d, 500, 60, 300, 380, (140, 180, 240), (230, 200, 180), img)
    d = ImageDraw.Draw(img)
    d.rectangle([500, 60, 800, 440], outline=(236, 230, 216), width=10)
    d.rectangle([0, 600, 1280, 720], fill=(150, 108, 80))
    d.rectangle([420, 520, 880, 560], fill=(176, 120, 80), outline=(100, 66, 44), width=4)  # reading table
    d.rectangle([450, 560, 470, 680], fill=(120, 80, 52))
    d.rectangle([830, 560, 850, 680], fill=(120, 80, 52))
    light = Image.new("RGBA", (1280, 720), (0, 0, 0, 0))
    ImageDraw.Draw(light).polygon([(500, 440), (800, 440), (960, 720), (380, 720)], fill=(255, 240, 210, 60))
    return Image.alpha_composite(img, light.filter(ImageFilter.GaussianBlur(14)))


def bg_night():
    img = vgrad(1280, 720, (20, 26, 70), (70, 60, 120))
    d = ImageDraw.Draw(img)
    import random
    r = random.Random(5)
    for _ in range(160):
        x, y, s = r.randint(0, 1280), r.randint(0, 420), r.choice((1, 1, 2, 3))
        d.ellipse([x, y, x + s, y + s], fill=(255, 255, 230))
    d.line([(900, 80), (1060, 150)], fill=(255, 255, 240), width=3)  # a falling star
    moon = Image.new("RGBA", (1280, 720), (0, 0, 0, 0))
    ImageDraw.Draw(moon).ellipse([150, 70, 270, 190], fill=(255, 250, 220, 255))
    img = Image.alpha_composite(img, moon.filter(ImageFilter.GaussianBlur(18)))
    img = Image.alpha_composite(img, moon)
    d = ImageDraw.Draw(img)
    skyline(d, 620, (30, 30, 60), 7, lit=(255, 220, 130))
    d.rectangle([0, 620, 1280, 720], fill=(40, 40, 56))
    for x in (200, 640, 1080):  # street lamps
        d.rectangle([x - 4, 420, x + 4, 640], fill=(60, 60, 80))
        d.ellipse([x - 18, 400, x + 18, 436], fill=(255, 236, 170))
    return img


def bg_black():
    return Image.new("RGBA", (1280, 720), (0, 0, 0, 255))


# --- characters -----------------------------------------------------------------

SKIN = (255, 232, 220)
LINE = (90, 60, 70)

CHARAS = {
    "rinsya": dict(hair=(196, 184, 236), eyes=(130, 90, 200), long=True, ribbon=(226, 80, 100),
                   uniform=(48, 58, 100)),
    "kaede": dict(hair=(214, 120, 70), eyes=(70, 150, 110), long=False, ribbon=(240, 170, 60),
                  uniform=(48, 58, 100)),
}
W, H = 440, 700


def draw_eye(d, cx, cy, s, colour, state, side):
    if state in ("closed", "smile"):
        d.arc([cx - 26 * s, cy - 12 * s, cx + 26 * s, cy + 18 * s], 200, 340, fill=LINE, width=int(5 * s))
        return
    openness = {"open": 1.0, "half": 0.5, "wide": 1.2, "narrow": 0.7, "sad": 0.85}[state]
    h = 30 * s * openness
    top = cy - h
    d.ellipse([cx - 22 * s, top, cx + 22 * s, cy + 26 * s * openness], fill=(255, 255, 255))
    d.ellipse([cx - 17 * s, top + 2 * s, cx + 17 * s, cy + 24 * s * openness], fill=shade(colour, 0.8))
    d.ellipse([cx - 13 * s, cy - 4 * s * openness, cx + 13 * s, cy + 22 * s * openness], fill=colour)
    d.ellipse([cx - 7 * s, cy - 2 * s, cx + 7 * s, cy + 12 * s * openness], fill=shade(colour, 0.35))
    d.ellipse([cx - 12 * s, top + 4 * s, cx - 2 * s, top + 14 * s], fill=(255, 255, 255))  # highlight
    d.line([(cx - 26 * s, top + 2 * s), (cx + 26 * s, top - 2 * s * side)], fill=LINE, width=int(6 * s))
    if state == "half":
        d.rectangle([cx - 24 * s, top - 4 * s, cx + 24 * s, cy - 4 * s], fill=SKIN)
        d.line([(cx - 26 * s, cy - 4 * s), (cx + 26 * s, cy - 4 * s)], fill=LINE, width=int(6 * s))


def draw_brows(d, cx, cy, s, colour, mood):
    c = shade(colour, 0.6)
    for side in (-1, 1):
        x0, x1 = cx + side * 22 * s, cx + side * 74 * s
        inner, outer = cy, cy
        if mood == "angry":
            inner += 10 * s
        elif mood in ("sad", "surprised"):
            inner -= 8 * s if mood == "sad" else 14 * s
            outer -= 0 if mood == "sad" else 14 * s
        d.line([(x0, inner), (x1, outer)], fill=c, width=int(5 * s))


def draw_mouth(d, cx, cy, s, mood):
    if mood in ("smile", "wink"):
        d.chord([cx - 20 * s, cy - 12 * s, cx + 20 * s, cy + 16 * s], 0, 180, fill=(200, 80, 90), outline=LINE)
    elif mood == "open":
        d.ellipse([cx - 14 * s, cy - 8 * s, cx + 14 * s, cy + 14 * s], fill=(190, 70, 80), outline=LINE)
    elif mood == "half":
        d.ellipse([cx - 12 * s, cy - 4 * s, cx + 12 * s, cy + 8 * s], fill=(190, 70, 80), outline=LINE)
    elif mood == "surprised":
        d.ellipse([cx - 9 * s, cy - 8 * s, cx + 9 * s, cy + 12 * s], fill=(190, 70, 80), outline=LINE)
    elif mood in ("sad", "angry"):
        d.arc([cx - 16 * s, cy, cx + 16 * s, cy + 18 * s], 200, 340, fill=LINE, width=int(4 * s))
    else:
        d.arc([cx - 14 * s, cy - 10 * s, cx + 14 * s, cy + 6 * s], 30, 150, fill=LINE, width=int(4 * s))


def character(name, mood, coat=False, eyes=None, mouth=None):
    """The standing picture at W x H; eyes and mouth override the mood's."""
    c = CHARAS[name]
    s = SS
    img = Image.new("RGBA", (W * s, H * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    hx, hy = 220 * s, 190 * s  # head centre
    hair, dark = c["hair"], shade(c["hair"], 0.75)
    if c["long"]:  # hair behind the body
        d.rounded_rectangle([hx - 150 * s, hy - 40 * s, hx + 150 * s, hy + 400 * s], 120 * s, fill=dark)
    else:
        d.ellipse([hx - 140 * s, hy - 140 * s, hx + 140 * s, hy + 150 * s], fill=dark)
    # body: shoulders, uniform, sailor collar and ribbon
    u = c["uniform"]
    body = [(hx - 60 * s, hy + 150 * s), (hx + 60 * s, hy + 150 * s), (hx + 175 * s, hy + 250 * s),
            (hx + 200 * s, 700 * s), (hx - 200 * s, 700 * s), (hx - 175 * s, hy + 250 * s)]
    d.polygon(body, fill=u, outline=LINE)
    d.rectangle([hx - 28 * s, hy + 90 * s, hx + 28 * s, hy + 165 * s], fill=shade(SKIN, 0.9))  # neck
    d.polygon([(hx - 120 * s, hy + 190 * s), (hx, hy + 330 * s), (hx + 120 * s, hy + 190 * s),
               (hx + 60 * s, hy + 150 * s), (hx, hy + 250 * s), (hx - 60 * s, hy + 150 * s)],
              fill=(240, 242, 250), outline=LINE)
    d.line([(hx - 104 * s, hy + 200 * s), (hx, hy + 312 * s), (hx + 104 * s, hy + 200 * s)], fill=u, width=5 * s)
    rb = c["ribbon"]
    d.polygon([(hx, hy + 300 * s), (hx - 60 * s, hy + 270 * s), (hx - 50 * s, hy + 340 * s)], fill=rb, outline=LINE)
    d.polygon([(hx, hy + 300 * s), (hx + 60 * s, hy + 270 * s), (hx + 50 * s, hy + 340 * s)], fill=rb, outline=LINE)
    d.ellipse([hx - 16 * s, hy + 288 * s, hx + 16 * s, hy + 316 * s], fill=shade(rb, 0.85), outline=LINE)
    if coat:  # an open duffle coat over the uniform
        coat_c = (200, 160, 120)
        for side in (-1, 1):
            d.polygon([(hx + side * 70 * s, hy + 150 * s), (hx + side * 180 * s, hy + 245 * s),
                       (hx + side * 205 * s, 700 * s), (hx + side * 95 * s, 700 * s), (hx + side * 85 * s, hy + 330 * s)],
                      fill=coat_c, outline=LINE)
            for ty in (420, 500, 580):
                d.rounded_rectangle([hx + side * 110 * s - 14 * s, ty * s, hx + side * 110 * s + 14 * s, ty * s + 8 * s],
                                    3 * s, fill=(240, 230, 200))
        d.rounded_rectangle([hx - 90 * s, hy + 130 * s, hx + 90 * s, hy + 175 * s], 20 * s, fill=(220, 90, 100),
                            outline=LINE)  # scarf
    # face
    d.ellipse([hx - 112 * s, hy - 120 * s, hx + 112 * s, hy + 125 * s], fill=SKIN, outline=LINE, width=2 * s)
    d.ellipse([hx - 130 * s, hy - 10 * s, hx - 100 * s, hy + 40 * s], fill=SKIN, outline=LINE)  # ears
    d.ellipse([hx + 100 * s, hy - 10 * s, hx + 130 * s, hy + 40 * s], fill=SKIN, outline=LINE)
    blush = Image.new("RGBA", img.size, (0, 0, 0, 0))
    bd = ImageDraw.Draw(blush)
    strength = 110 if mood in ("smile", "wink") else 60
    for side in (-1, 1):
        bd.ellipse([hx + side * 62 * s - 26 * s, hy + 40 * s, hx + side * 62 * s + 26 * s, hy + 62 * s],
                   fill=(255, 130, 140, strength))
    img = Image.alpha_composite(img, blush.filter(ImageFilter.GaussianBlur(6 * s)))
    d = ImageDraw.Draw(img)
    eye_state = eyes or {"smile": "smile", "angry": "narrow", "sad": "sad", "surprised": "wide",
                         "wink": "open"}.get(mood, "open")
    for side in (-1, 1):
        st = "closed" if (mood == "wink" and side == 1) else eye_state
        draw_eye(d, hx + side * 48 * s, hy + 10 * s, s, c["eyes"], st, side)
    draw_mouth(d, hx, hy + 70 * s, s, mouth or mood)
    # bangs and the top of the head
    d.chord([hx - 125 * s, hy - 150 * s, hx + 125 * s, hy + 60 * s], 180, 360, fill=hair, outline=LINE)
    for k in range(-3, 4):
        x = hx + k * 34 * s
        d.polygon([(x - 30 * s, hy - 60 * s), (x + 30 * s, hy - 60 * s), (x + 6 * s * (1 if k < 0 else -1), hy - 14 * s)],
                  fill=hair)
    d.polygon([(hx - 125 * s, hy - 50 * s), (hx - 100 * s, hy - 60 * s), (hx - 120 * s, hy + 80 * s)], fill=hair)
    d.polygon([(hx + 125 * s, hy - 50 * s), (hx + 100 * s, hy - 60 * s), (hx + 120 * s, hy + 80 * s)], fill=hair)
    d.arc([hx - 80 * s, hy - 130 * s, hx + 20 * s, hy - 70 * s], 200, 300, fill=shade(hair, 1.25), width=6 * s)
    draw_brows(d, hx, hy - 30 * s, s, hair, mood)
    if c["long"]:  # side locks
        for side in (-1, 1):
            d.polygon([(hx + side * 110 * s, hy - 40 * s), (hx + side * 135 * s, hy + 40 * s),
                       (hx + side * 120 * s, hy + 240 * s), (hx + side * 96 * s, hy + 60 * s)], fill=hair, outline=LINE)
    else:  # a hair clip
        d.rounded_rectangle([hx + 50 * s, hy - 76 * s, hx + 100 * s, hy - 64 * s], 5 * s, fill=c["ribbon"],
                            outline=LINE)
    return img.resize((W, H), Image.LANCZOS)


FACES = {"rinsya": ["normal", "smile", "sad", "surprised"], "kaede": ["normal", "smile", "sad", "angry"]}


def face_crop(picture):
    """The text window's face: the head, 240 x 240, faded in at its lower edge."""
    head = picture.crop((100, 50, 340, 290)).copy()
    mask = vgrad(240, 240, (255, 255, 255), (255, 255, 255))
    alpha = Image.new("L", (240, 240), 255)
    ad = ImageDraw.Draw(alpha)
    for y in range(180, 240):
        ad.line([(0, y), (240, y)], fill=int(255 * (240 - y) / 60))
    head.putalpha(ImageChops.multiply(head.getchannel("A"), alpha))
    del mask
    return head


# --- the animated standing picture ------------------------------------------------

EYE_BOX = (150, 160, 290, 240)   # the eyes' rectangle in the standing picture
MOUTH_BOX = (180, 240, 260, 290)


def kaede_sheet():
    """t_kaede_smile: the whole picture, then eye and mouth frames drawn over it."""
    base = character("kaede", "smile", eyes="open", mouth="smile")
    frames = {"t_kaede_smile": base}
    for st in ("open", "half", "closed"):
        frames["kaede_eye_" + st] = character("kaede", "smile", eyes=st, mouth="smile").crop(EYE_BOX)
    for st in ("smile", "half", "open"):
        frames["kaede_mouth_" + st] = character("kaede", "smile", eyes="open", mouth=st).crop(MOUTH_BOX)
    sheet = Image.new("RGBA", (1024, 1024), (0, 0, 0, 0))
    xml = ['<?xml version="1.0" encoding="UTF-8"?>', '<TextureAtlas imagePath="t_kaede_smile.png">']
    x, y, row = 0, 0, 0
    for name, pic in frames.items():
        if x + pic.width > 1024:
            x, y, row = 0, y + row + 2, 0
        sheet.paste(pic, (x, y))
        xml.append(f'  <sprite n="{name}" x="{x}" y="{y}" w="{pic.width}" h="{pic.height}" oX="0" oY="0" '
                   f'oW="{pic.width}" oH="{pic.height}"/>')
        x += pic.width + 2
        row = max(row, pic.height)
    xml.append("</TextureAtlas>")
    return sheet.crop((0, 0, 1024, y + row)), "\n".join(xml) + "\n"


# --- the text window's sheet ---------------------------------------------------------

BUTTONS = [("button_replay", "\u25b6", 44), ("button_skip", "SKIP", 44), ("button_text_auto", "AUTO", 44),
           ("button_log", "LOG", 44), ("button_load", "LOAD", 44), ("button_qload", "Q.LD", 44),
           ("button_save", "SAVE", 44), ("button_qsave", "Q.SV", 44), ("button_menu", "MENU", 44),
           ("button_hide", "\u00d7", 18)]
STATES = {"": ((34, 44, 84, 200), (200, 214, 255), (236, 240, 255)),
          "_over": ((70, 96, 168, 230), (232, 240, 255), (255, 255, 255)),
          "_push": ((214, 120, 150, 235), (255, 226, 236), (255, 255, 255)),
          "_dis": ((60, 60, 70, 140), (120, 120, 130), (140, 140, 150))}


def button(label, width, state):
    s = 4
    fill, border, text = STATES[state]
    img = Image.new("RGBA", (width * s, 22 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, width * s - 2, 22 * s - 2], 9 * s // 2, fill=fill, outline=border, width=s)
    size = 10 * s if len(label) > 1 else 13 * s
    font = ImageFont.truetype(FONT, size)
    tw = d.textlength(label, font=font)
    d.text(((width * s - tw) / 2, (22 * s - size) / 2 - s), label, font=font, fill=text)
    return img.resize((width, 22), Image.LANCZOS)


def kaiten():
    s = 2
    n = 300 * s
    img = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = n // 2
    col = (230, 236, 255, 150)
    for r, w in ((146, 3), (132, 2), (96, 2), (60, 2)):
        d.ellipse([c - r * s, c - r * s, c + r * s, c + r * s], outline=col, width=w * s)
    for k in range(12):
        a = k * math.pi / 6
        d.line([(c + math.cos(a) * 96 * s, c + math.sin(a) * 96 * s), (c + math.cos(a) * 132 * s, c + math.sin(a) * 132 * s)],
               fill=col, width=2 * s)
        px, py = c + math.cos(a + 0.26) * 114 * s, c + math.sin(a + 0.26) * 114 * s
        d.ellipse([px - 5 * s, py - 5 * s, px + 5 * s, py + 5 * s], fill=(255, 220, 236, 170))
    pts = [(c + math.cos(k * 4 * math.pi / 5 - math.pi / 2) * 96 * s, c + math.sin(k * 4 * math.pi / 5 - math.pi / 2) * 96 * s)
           for k in range(6)]
    d.line(pts, fill=col, width=2 * s)
    return img.resize((300, 300), Image.LANCZOS)


def textwindow_sheet():
    pics = {"kaiten": kaiten()}
    for name, label, width in BUTTONS:
        for state in STATES:
            pics[name + state] = button(label, width, state)
    sheet = Image.new("RGBA", (512, 512), (0, 0, 0, 0))
    xml = ['<?xml version="1.0" encoding="UTF-8"?>', '<TextureAtlas imagePath="textwindow.png">']
    sheet.paste(pics["kaiten"], (0, 0))
    xml.append('  <sprite n="kaiten" x="0" y="0" w="300" h="300" oX="0" oY="0" oW="300" oH="300"/>')
    x, y = 0, 302
    for name, pic in pics.items():
        if name == "kaiten":
            continue
        if x + pic.width > 512:
            x, y = 0, y + 24
        sheet.paste(pic, (x, y))
        xml.append(f'  <sprite n="{name}" x="{x}" y="{y}" w="{pic.width}" h="{pic.height}" oX="0" oY="0" '
                   f'oW="{pic.width}" oH="{pic.height}"/>')
        x += pic.width + 2
    xml.append("</TextureAtlas>")
    return sheet, "\n".join(xml) + "\n"


def save(img, name):
    img.save(os.path.join(IMAGE, name), optimize=True)


def main():
    pack = sys.argv[1] if len(sys.argv) > 1 else os.path.join(CONTENT, "..", "build", "mireva-pack")
    with tempfile.TemporaryDirectory() as tmp:
        for name, fn in (("bg_classroom", bg_classroom), ("bg_rooftop", bg_rooftop), ("bg_library", bg_library),
                         ("bg_night", bg_night), ("bg_black", bg_black)):
            plain = os.path.join(tmp, name + ".png")
            fn().convert("RGB").save(plain)
            subprocess.run([pack, "screen", plain, os.path.join(IMAGE, name + ".png")], check=True)
    for chara, faces in FACES.items():
        for face in faces:
            for coat in ((False, True) if chara == "rinsya" else (False,)):
                suffix = "_w" if coat else ""
                pic = character(chara, face, coat=coat)
                if not (chara == "kaede" and face == "smile"):
                    save(pic, f"t_{chara}_{face}{suffix}.png")
                save(face_crop(pic), f"face_{chara}_{face}{suffix}.png")
    save(face_crop(character("kaede", "wink")), "kao_kaede_wink.png")
    sheet, xml = kaede_sheet()
    save(sheet, "t_kaede_smile.png")
    open(os.path.join(DATA, "t_kaede_smile.xml"), "w", encoding="utf-8").write(xml)
    sheet, xml = textwindow_sheet()
    save(sheet, "textwindow.png")
    open(os.path.join(DATA, "textwindow.xml"), "w", encoding="utf-8").write(xml)


if __name__ == "__main__":
    main()

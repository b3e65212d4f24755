#!/usr/bin/python3
"""Draws the pictures and writes the tables of the system screens.

    content/tools/make_system_screens.py

Writes, in the demo's look (soft dusk colours, rounded dark-navy translucent
panels with light borders, drawn characters):
  image/  the animated title ("title_bg.png", seven character layers, the logo),
          the save and option screens' pictures, the dialog pictures, the CG and
          event pictures of the gallery with their thumbnails, the manual pages
          and arrows, the staff roll's pictures
  sprite/ nothing (the sprite sheets' pictures live in image/, their XML in data/)
  data/   "titleimage.xml", "pack_save.xml", "pack_option.xml" (TextureAtlas
          sheets), "option.csv", "option_game.csv", "cgevent.ini", "manual.csv",
          "staff.txt"
Everything is drawn here with Pillow and the IPA Gothic font; nothing is
downloaded, and the same run gives the same files. Needs the Debian packages
python3-pil and fonts-ipafont-gothic; run it with the system's Python
(/usr/bin/python3), which is the one those packages serve.
"""
import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from content_common import (BORDER, CONTENT, CREAM, DATA, FONT_FILE, GOLD, IMAGE, LAVENDER, NAVY,  # noqa: F401
                            NAVY_PANEL, PEACH, PINK, SHADOW, SKY, TEXT, font, lerp, save_dds, write_text)


def save(img, folder, name):
    os.makedirs(folder, exist_ok=True)
    img.save(os.path.join(folder, name), optimize=True)


def vertical_gradient(w, h, stops):
    """stops: [(position 0..1, rgb)]."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            if stops[i][0] <= t <= stops[i + 1][0]:
                k = (t - stops[i][0]) / max(1e-9, stops[i + 1][0] - stops[i][0])
                c = lerp(stops[i][1], stops[i + 1][1], k)
                break
        for x in range(w):
            px[x, y] = c
    return img


def text_outlined(draw, xy, text, size, fill=TEXT, outline=SHADOW, width=2, anchor="la"):
    draw.text(xy, text, font=font(size), fill=fill, stroke_width=width, stroke_fill=outline, anchor=anchor)


def panel(w, h, radius=12, fill=NAVY_PANEL, border=BORDER, border_width=2):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=fill, outline=border, width=border_width)
    # a soft light band along the top edge, laid over the panel's colour
    band = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(band).rounded_rectangle((3, 3, w - 4, max(6, h // 3)), max(2, radius - 3),
                                           fill=(255, 255, 255, 26))
    img.alpha_composite(band)
    return img


# --- places ---------------------------------------------------------------------

def sky_dusk(w=1280, h=720):
    return vertical_gradient(w, h, [(0, (92, 104, 178)), (0.45, LAVENDER), (0.75, PINK), (1.0, PEACH)])


def add_glow(img, cx, cy, radius, color):
    glow = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(glow)
    for r in range(radius, 0, -6):
        a = int(90 * (1 - r / radius) ** 1.5)
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color + (a,))
    img.alpha_composite(glow)


def school(img, base_y, color=(58, 56, 104, 255), lit=True, seed=3):
    """The school building's silhouette with a clock tower and lit windows."""
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    w = img.size[0]
    d.rectangle((180, base_y - 170, w - 160, base_y), fill=color)
    d.rectangle((560, base_y - 270, 720, base_y - 160), fill=color)
    d.polygon([(545, base_y - 270), (640, base_y - 330), (735, base_y - 270)], fill=color)
    d.ellipse((610, base_y - 255, 670, base_y - 195), fill=(250, 236, 210, 255))
    d.line((640, base_y - 225, 640, base_y - 247), fill=color, width=3)
    d.line((640, base_y - 225, 655, base_y - 225), fill=color, width=3)
    for row in range(3):
        for col in range(24):
            x = 205 + col * 38
            if 555 < x < 725:
                continue
            y = base_y - 150 + row * 48
            on = lit and rnd.random() < 0.45
            d.rectangle((x, y, x + 22, y + 28), fill=(255, 222, 150, 255) if on else (84, 84, 140, 255))


def petals(img, count, seed, area=None):
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    w, h = img.size
    x0, y0, x1, y1 = area or (0, 0, w, h)
    for _ in range(count):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        s = rnd.uniform(4, 9)
        a = rnd.uniform(0, math.pi)
        pts = [(x + math.cos(a + k * math.pi / 2) * s * (1 if k % 2 == 0 else 0.45),
                y + math.sin(a + k * math.pi / 2) * s * (1 if k % 2 == 0 else 0.45)) for k in range(4)]
        d.polygon(pts, fill=(255, 200, 215, rnd.randint(150, 230)))


def cherry_tree(img, x, base_y, scale=1.0, seed=5):
    d = ImageDraw.Draw(img)
    trunk = (92, 62, 70, 255)
    d.polygon([(x - 14 * scale, base_y), (x + 14 * scale, base_y), (x + 6 * scale, base_y - 150 * scale),
               (x - 6 * scale, base_y - 150 * scale)], fill=trunk)
    rnd = random.Random(seed)
    for _ in range(26):
        cx = x + rnd.uniform(-130, 130) * scale
        cy = base_y - 170 * scale + rnd.uniform(-70, 50) * scale
        r = rnd.uniform(40, 70) * scale
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(255, 190 + rnd.randint(0, 30), 210, 235))


def place(kind, seed=1):
    """A full-screen place of the demo in the common style."""
    if kind == "rooftop":
        img = sky_dusk().convert("RGBA")
        add_glow(img, 980, 470, 260, (255, 200, 150))
        d = ImageDraw.Draw(img)
        for i in range(6):  # distant town
            x = 60 + i * 210
            d.rectangle((x, 470 - (i % 3) * 40, x + 150, 560), fill=(120, 110, 170, 255))
        d.rectangle((0, 540, 1280, 720), fill=(150, 140, 176, 255))
        for x in range(0, 1280, 42):  # the fence
            d.line((x, 430, x, 560), fill=(70, 70, 118, 255), width=4)
        d.line((0, 440, 1280, 440), fill=(70, 70, 118, 255), width=6)
        d.line((0, 500, 1280, 500), fill=(70, 70, 118, 255), width=4)
        petals(img, 40, seed)
    elif kind == "library":
        img = vertical_gradient(1280, 720, [(0, (98, 78, 76)), (1, (172, 140, 118))]).convert("RGBA")
        d = ImageDraw.Draw(img)
        rnd = random.Random(seed)
        for shelf in range(5):
            x0 = 20 + shelf * 260
            d.rectangle((x0, 90, x0 + 230, 600), fill=(110, 72, 60, 255))
            for row in range(5):
                y = 110 + row * 96
                x = x0 + 10
                while x < x0 + 215:
                    bw = rnd.randint(10, 22)
                    c = rnd.choice([(180, 90, 96), (92, 120, 170), (210, 180, 120), (110, 150, 120), (170, 150, 200)])
                    d.rectangle((x, y + rnd.randint(0, 14), x + bw, y + 80), fill=c + (255,))
                    x += bw + 2
        d.rectangle((0, 600, 1280, 720), fill=(140, 102, 86, 255))
        add_glow(img, 640, 40, 420, (255, 236, 190))
    elif kind == "classroom":
        img = vertical_gradient(1280, 720, [(0, (236, 214, 190)), (1, (206, 170, 146))]).convert("RGBA")
        d = ImageDraw.Draw(img)
        for i in range(3):  # windows with the evening sky
            x = 90 + i * 400
            win = sky_dusk(300, 300)
            img.paste(win, (x, 80))
            d.rectangle((x, 80, x + 300, 380), outline=(120, 90, 80, 255), width=10)
            d.line((x + 150, 80, x + 150, 380), fill=(120, 90, 80, 255), width=8)
        d.rectangle((0, 480, 1280, 720), fill=(176, 130, 104, 255))
        for i in range(5):  # desks
            x = 40 + i * 260
            d.rectangle((x, 520, x + 200, 560), fill=(200, 160, 120, 255))
            d.rectangle((x + 20, 560, x + 34, 680), fill=(120, 120, 130, 255))
            d.rectangle((x + 166, 560, x + 180, 680), fill=(120, 120, 130, 255))
        light = Image.new("RGBA", img.size, (255, 190, 140, 40))
        img.alpha_composite(light)
    else:  # night
        img = vertical_gradient(1280, 720, [(0, (16, 20, 54)), (0.7, (52, 58, 120)), (1, (94, 84, 150))]).convert("RGBA")
        d = ImageDraw.Draw(img)
        rnd = random.Random(seed)
        for _ in range(140):
            x, y = rnd.randint(0, 1279), rnd.randint(0, 420)
            r = rnd.choice([1, 1, 1, 2])
            d.ellipse((x - r, y - r, x + r, y + r), fill=(255, 255, 240, rnd.randint(120, 255)))
        d.ellipse((1020, 70, 1120, 170), fill=(255, 248, 220, 255))
        add_glow(img, 1070, 120, 160, (230, 230, 255))
        school(img, 640, color=(24, 26, 60, 255), lit=True, seed=seed)
        d.rectangle((0, 640, 1280, 720), fill=(20, 22, 50, 255))
    return img


# --- characters -------------------------------------------------------------------

# name: (hair, hair shade, eyes, outfit, ribbon, hair style)
CHARACTERS = {
    "eto": ((255, 226, 150), (226, 176, 96), (90, 150, 220), (60, 70, 130), (230, 90, 110), "twin"),
    "pora": ((170, 210, 250), (110, 150, 210), (80, 110, 190), (240, 240, 250), (110, 160, 230), "short"),
    "elde": ((120, 70, 60), (80, 44, 40), (120, 180, 110), (70, 90, 80), (220, 190, 90), "long"),
    "ran": ((60, 60, 90), (30, 30, 60), (200, 80, 90), (120, 40, 60), (250, 230, 240), "pony"),
    "linsya": ((250, 170, 190), (220, 120, 150), (230, 110, 140), (60, 70, 130), (255, 255, 255), "long"),
    "aika": ((250, 246, 236), (200, 200, 214), (170, 110, 220), (90, 60, 130), (250, 200, 90), "short"),
    "she": ((100, 170, 150), (60, 120, 110), (240, 180, 80), (60, 70, 130), (240, 120, 90), "twin"),
    "kaede": ((150, 90, 60), (110, 60, 40), (170, 110, 60), (60, 70, 130), (230, 90, 110), "pony"),
}
SKIN = (255, 232, 218)
SKIN_SHADE = (240, 200, 190)


def character(name, w=360, h=560, smile=True):
    """A bust in the demo's anime-like style, on transparency."""
    hair, shade, eyes, outfit, ribbon, style = CHARACTERS[name]
    s = w / 360
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx = w // 2
    head_top = int(70 * s)
    head_r = int(92 * s)
    face_cy = head_top + head_r + int(10 * s)

    def e(x0, y0, x1, y1, fill):
        d.ellipse((cx + x0 * s, y0 * s, cx + x1 * s, y1 * s), fill=fill)

    # hair behind the head
    if style == "long":
        d.rounded_rectangle((cx - 122 * s, 110 * s, cx + 122 * s, 470 * s), int(60 * s), fill=shade)
    if style == "twin":
        e(-190, 140, -100, 420, shade)
        e(100, 140, 190, 420, shade)
    if style == "pony":
        e(60, 40, 170, 330, shade)
    e(-112, 50, 112, 280, hair)
    # body: shoulders, uniform, collar, ribbon
    d.rounded_rectangle((cx - 150 * s, 330 * s, cx + 150 * s, h + 40), int(70 * s), fill=outfit)
    d.rectangle((cx - 26 * s, 280 * s, cx + 26 * s, 345 * s), fill=SKIN_SHADE)
    d.polygon([(cx - 70 * s, 330 * s), (cx, 420 * s), (cx + 70 * s, 330 * s)], fill=(250, 250, 255))
    d.polygon([(cx - 40 * s, 330 * s), (cx, 380 * s), (cx + 40 * s, 330 * s)], fill=SKIN)
    d.polygon([(cx, 400 * s), (cx - 46 * s, 376 * s), (cx - 46 * s, 430 * s)], fill=ribbon)
    d.polygon([(cx, 400 * s), (cx + 46 * s, 376 * s), (cx + 46 * s, 430 * s)], fill=ribbon)
    e(-12, 390, 12, 412, ribbon)
    # face
    d.ellipse((cx - 84 * s, face_cy - 92 * s, cx + 84 * s, face_cy + 98 * s), fill=SKIN)
    # bangs
    for k, (x0, x1, depth) in enumerate([(-100, -30, 140), (-50, 20, 120), (0, 70, 135), (40, 104, 150)]):
        d.polygon([(cx + x0 * s, 70 * s), (cx + x1 * s, 70 * s), (cx + (x0 + x1) / 2 * s, depth * s)], fill=hair)
    d.rounded_rectangle((cx - 104 * s, 56 * s, cx + 104 * s, 110 * s), int(40 * s), fill=hair)
    if style == "short":
        e(-112, 100, -70, 250, hair)
        e(70, 100, 112, 250, hair)
    # eyes: large, with an iris gradient and two highlights
    for side in (-1, 1):
        ex = cx + side * 38 * s
        ey = face_cy + 6 * s
        d.ellipse((ex - 22 * s, ey - 28 * s, ex + 22 * s, ey + 28 * s), fill=(255, 255, 255))
        d.ellipse((ex - 18 * s, ey - 24 * s, ex + 18 * s, ey + 26 * s), fill=eyes)
        d.ellipse((ex - 10 * s, ey - 6 * s, ex + 10 * s, ey + 18 * s), fill=lerp(eyes, (20, 20, 40), 0.5))
        d.ellipse((ex - 12 * s, ey - 18 * s, ex - 2 * s, ey - 6 * s), fill=(255, 255, 255))
        d.ellipse((ex + 5 * s, ey + 8 * s, ex + 10 * s, ey + 13 * s), fill=(255, 255, 255))
        d.line((ex - 24 * s, ey - 28 * s, ex + 22 * s, ey - 32 * s), fill=(60, 40, 50), width=max(2, int(4 * s)))
        d.ellipse((ex - 20 * s, ey + 30 * s, ex + 14 * s, ey + 40 * s), fill=(255, 190, 190))  # blush
    my = face_cy + 58 * s
    if smile:
        d.arc((cx - 14 * s, my - 10 * s, cx + 14 * s, my + 8 * s), 20, 160, fill=(170, 80, 90), width=max(2, int(3 * s)))
    else:
        d.line((cx - 9 * s, my, cx + 9 * s, my), fill=(170, 80, 90), width=max(2, int(3 * s)))
    # hair shine
    d.arc((cx - 80 * s, 70 * s, cx + 80 * s, 150 * s), 200, 340, fill=lerp(hair, (255, 255, 255), 0.5),
          width=max(2, int(5 * s)))
    # a soft dark line around the figure, as in the demo's standing pictures
    alpha = img.split()[3]
    edge = alpha.filter(ImageFilter.MaxFilter(5))
    outline = Image.new("RGBA", img.size, (60, 40, 70, 0))
    outline.putalpha(ImageChops.subtract(edge, alpha).point(lambda v: min(255, v)))
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.alpha_composite(outline)
    out.alpha_composite(img)
    return out


# --- title --------------------------------------------------------------------------

TITLE_LAYERS = [("eto", 0.78), ("pora", 0.7), ("elde", 0.82), ("ran", 0.9), ("linsya", 0.86), ("aika", 0.92),
                ("she", 0.95)]


def make_title():
    bg = sky_dusk().convert("RGBA")
    add_glow(bg, 640, 520, 420, (255, 214, 170))
    school(bg, 640, seed=11)
    d = ImageDraw.Draw(bg)
    d.rectangle((0, 640, 1280, 720), fill=(120, 104, 150, 255))
    cherry_tree(bg, 90, 650, 1.2, seed=2)
    cherry_tree(bg, 1190, 650, 1.1, seed=4)
    petals(bg, 90, 7)
    save(bg.convert("RGB"), IMAGE, "title_bg.png")
    for name, scale in TITLE_LAYERS:
        save(character(name, int(360 * scale), int(560 * scale)), IMAGE, "title_%s.png" % name)
    # the logo: the title in two lines, white with a navy edge and a pink glow
    logo = Image.new("RGBA", (640, 230), (0, 0, 0, 0))
    glow = Image.new("RGBA", logo.size, (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    gd.text((24, 10), "ミレヴァ", font=font(120), fill=PINK + (255,), stroke_width=10, stroke_fill=PINK + (255,))
    glow = glow.filter(ImageFilter.GaussianBlur(8))
    logo.alpha_composite(glow)
    ld = ImageDraw.Draw(logo)
    ld.text((24, 10), "ミレヴァ", font=font(120), fill=(255, 255, 255, 255), stroke_width=5, stroke_fill=NAVY + (255,))
    ld.text((40, 160), "放課後の迷宮譚", font=font(44), fill=CREAM + (255,), stroke_width=3, stroke_fill=NAVY + (255,))
    save(logo, IMAGE, "title_logo.png")


class Sheet:
    """Packs sprites into one picture and writes its TextureAtlas description."""

    def __init__(self, width):
        self.width = width
        self.sprites = []  # (name, image)

    def add(self, name, img, offset=None):
        """offset: the sprite's trim offset (oX, oY), added to where it is placed."""
        self.sprites.append((name, img, offset))

    def write(self, picture, xml):
        x = y = row_h = 0
        placed = []
        for name, img, offset in self.sprites:
            w, h = img.size
            if x + w > self.width:
                x, y, row_h = 0, y + row_h + 2, 0
            placed.append((name, img, offset, x, y))
            x += w + 2
            row_h = max(row_h, h)
        height = 1
        while height < y + row_h:
            height *= 2
        sheet = Image.new("RGBA", (self.width, height), (0, 0, 0, 0))
        lines = ['<?xml version="1.0" encoding="UTF-8"?>',
                 '<TextureAtlas imagePath="%s" width="%d" height="%d">' % (picture, self.width, height)]
        for name, img, offset, px, py in placed:
            sheet.paste(img, (px, py))
            w, h = img.size
            trim = ' oX="%d" oY="%d"' % offset if offset else ""
            lines.append('    <sprite n="%s" x="%d" y="%d" w="%d" h="%d"%s/>' % (name, px, py, w, h, trim))
        lines.append("</TextureAtlas>")
        save(sheet, IMAGE, picture)
        write_text(xml, "\n".join(lines) + "\n")


def whitebox():
    return Image.new("RGBA", (32, 32), (255, 255, 255, 255))


def button_states(sheet, name, w, h, label, size=18, icon_room=0, radius=8):
    """name, name_over, name_push: the three looks of a sheet button."""
    looks = {
        "": (NAVY_PANEL, BORDER, TEXT),
        "_over": ((54, 70, 130, 230), (255, 236, 200, 255), (255, 246, 220, 255)),
        "_push": ((246, 150, 180, 235), (255, 255, 255, 255), (255, 255, 255, 255)),
    }
    for suffix, (fill, border, ink) in looks.items():
        img = panel(w, h, radius, fill, border)
        d = ImageDraw.Draw(img)
        text_outlined(d, (icon_room + (w - icon_room) // 2, h // 2), label, size, fill=ink, width=2, anchor="mm")
        sheet.add(name + suffix, img)


def icon(kind, size=24):
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = GOLD + (255,)
    m = size / 24
    if kind == "start":
        d.polygon([(7 * m, 4 * m), (20 * m, 12 * m), (7 * m, 20 * m)], fill=c)
    elif kind == "continue":
        d.rounded_rectangle((4 * m, 5 * m, 20 * m, 19 * m), 3, outline=c, width=2)
        d.line((8 * m, 10 * m, 16 * m, 10 * m), fill=c, width=2)
        d.line((8 * m, 14 * m, 14 * m, 14 * m), fill=c, width=2)
    elif kind == "option":
        d.ellipse((5 * m, 5 * m, 19 * m, 19 * m), outline=c, width=3)
        d.ellipse((10 * m, 10 * m, 14 * m, 14 * m), fill=c)
    elif kind == "etc":
        for k in range(3):
            d.ellipse(((4 + 6 * k) * m, 10 * m, (8 + 6 * k) * m, 14 * m), fill=c)
    elif kind == "web":
        d.ellipse((4 * m, 4 * m, 20 * m, 20 * m), outline=c, width=2)
        d.line((4 * m, 12 * m, 20 * m, 12 * m), fill=c, width=2)
        d.ellipse((9 * m, 4 * m, 15 * m, 20 * m), outline=c, width=2)
    else:  # exit
        d.line((6 * m, 6 * m, 18 * m, 18 * m), fill=c, width=3)
        d.line((18 * m, 6 * m, 6 * m, 18 * m), fill=c, width=3)
    return img


TITLE_MENU = [("start", "はじめから"), ("continue", "つづきから"), ("option", "オプション"), ("etc", "おまけ"),
              ("web", "ウェブサイト"), ("exit", "おわる")]


def make_title_sheet():
    sheet = Sheet(512)
    sheet.add("whitebox", whitebox())
    for key, label in TITLE_MENU:
        button_states(sheet, "menu_" + key, 128, 28, label, size=15, icon_room=26, radius=6)
        sheet.add("icon_" + key, icon(key))
    sheet.write("titleimage.png", "titleimage.xml")


# --- save screen ---------------------------------------------------------------------

# Where the save screen places its slot boxes and its mode title.
SAVE_SLOTS = [(10 + 640 * (i & 1), 60 + 163 * (i >> 1)) for i in range(8)]
SAVE_MODE_AT = (2, 2)


def save_veil(label, box):
    """The mode title as a whole opaque screen: the screen draws it above the
    slot boxes, which show through holes cut to their exact shape, and below
    the page buttons. The screen underneath (a scene) never shows through.
    Placed at SAVE_MODE_AT, so its trim offset takes it back to (0, 0)."""
    veil = vertical_gradient(1280, 720, [(0, (30, 36, 74)), (0.55, (44, 46, 96)), (1.0, (70, 58, 110))]).convert("RGBA")
    marks = Image.new("RGBA", veil.size, (0, 0, 0, 0))
    petals(marks, 40, 23)
    marks.alpha_composite(Image.new("RGBA", veil.size, (14, 18, 40, 120)))
    d = ImageDraw.Draw(marks)
    x, y = SAVE_MODE_AT
    d.rounded_rectangle((x, y + 6, x + 250, y + 50), 22, fill=(246, 150, 180, 255), outline=BORDER, width=2)
    text_outlined(d, (x + 125, y + 28), label, 30, anchor="mm")
    veil.alpha_composite(marks)
    veil = veil.convert("RGB").convert("RGBA")  # opaque everywhere but the holes
    alpha = veil.getchannel("A")
    hole = ImageChops.invert(box.getchannel("A"))
    for bx, by in SAVE_SLOTS:
        alpha.paste(hole, (bx, by))
    veil.putalpha(alpha)
    return veil


def make_save_sheet():
    sheet = Sheet(2048)
    sheet.add("whitebox", whitebox())
    # Opaque boxes: each fills its hole in the veil exactly.
    looks = {"": ((22, 30, 62, 255), BORDER), "_over": ((48, 62, 120, 255), (255, 236, 200, 255)),
             "_push": ((120, 70, 110, 255), (255, 255, 255, 255))}
    for suffix, (fill, border) in looks.items():
        box = panel(620, 155, 14, fill, border)
        frame = Image.new("RGBA", box.size, (0, 0, 0, 0))
        ImageDraw.Draw(frame).rectangle((9, 6, 266, 151), outline=(214, 226, 255, 120), width=1)  # the thumbnail's
        box.alpha_composite(frame)
        sheet.add("savebox" + suffix, box)
        if not suffix:
            plain_box = box
    for mode, label in (("mode_save", "セーブ"), ("mode_load", "ロード")):
        sheet.add(mode, save_veil(label, plain_box), (-SAVE_MODE_AT[0], -SAVE_MODE_AT[1]))
    for n in range(1, 10):
        button_states(sheet, "page_%d" % n, 24, 24, str(n), size=16, radius=5)
    button_states(sheet, "page_quick", 60, 24, "QUICK", size=13, radius=5)
    button_states(sheet, "page_auto", 60, 24, "AUTO", size=13, radius=5)
    button_states(sheet, "page_return", 150, 40, "もどる", size=22, radius=10)
    new = Image.new("RGBA", (70, 26), (0, 0, 0, 0))
    d = ImageDraw.Draw(new)
    d.rounded_rectangle((0, 0, 69, 25), 12, fill=(255, 200, 90, 240), outline=(255, 255, 255, 255), width=2)
    text_outlined(d, (35, 13), "NEW", 16, fill=(255, 255, 255, 255), outline=(170, 90, 40, 255), anchor="mm")
    sheet.add("save_new", new)
    for mode, label in (("cgmode1", "CG"), ("cgmode2", "EVENT"), ("cgmode3", "もどる")):
        img = Image.new("RGBA", (120, 120), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse((2, 2, 117, 117), fill=NAVY_PANEL, outline=BORDER, width=3)
        d.ellipse((10, 10, 109, 109), outline=(246, 172, 196, 200), width=2)
        text_outlined(d, (60, 60), label, 24 if len(label) < 4 else 20, anchor="mm")
        sheet.add(mode, img)
    sheet.write("pack_save.png", "pack_save.xml")

    make_save_thumbnail()


def make_save_thumbnail():
    """"save.png": the screen a save shows when no screen was stored (a save
    from the status menu). Not a place of the story but a plain card in the
    interface's look, drawn large: the save screen shrinks it to 256 x 144."""
    card = sky_dusk().convert("RGBA")
    add_glow(card, 640, 300, 420, (255, 236, 200))
    petals(card, 70, 17)
    card.alpha_composite(panel(880, 460, 40, border_width=6), (200, 130))
    d = ImageDraw.Draw(card)
    # a bound notebook with a ribbon, the game's sign for a kept record
    d.rounded_rectangle((300, 200, 520, 520), 18, fill=CREAM + (255,), outline=BORDER, width=6)
    d.rectangle((300, 200, 336, 520), fill=(120, 140, 210, 255))
    for k in range(5):
        d.line((370, 270 + 48 * k, 490, 270 + 48 * k), fill=(150, 160, 200, 255), width=6)
    d.polygon([(456, 196), (492, 196), (492, 300), (474, 280), (456, 300)], fill=PINK + (255,))
    text_outlined(d, (800, 310), "SAVE", 150, width=6, anchor="mm")
    text_outlined(d, (800, 450), "セーブデータ", 64, fill=GOLD + (255,), width=4, anchor="mm")
    save(card.convert("RGB"), IMAGE, "save.png")


def make_dialog_pictures():
    """The pictures of the save screen's yes/no question (INFOFILE [SaveDialog])."""
    bg = panel(480, 200, 18)
    d = ImageDraw.Draw(bg)
    d.line((24, 140, 456, 140), fill=(214, 226, 255, 90), width=1)
    save(bg, IMAGE, "dialog.png")
    for word, label in (("yes", "はい"), ("no", "いいえ")):
        for suffix, (fill, border) in (("%s.dds" % word, (NAVY_PANEL, BORDER)),
                                      ("red_%s-p.dds" % word, ((246, 150, 180, 235), (255, 255, 255, 255))),
                                      ("red_%s-r.dds" % word, ((54, 70, 130, 230), (255, 236, 200, 255)))):
            img = panel(128, 40, 10, fill, border)
            text_outlined(ImageDraw.Draw(img), (64, 20), label, 20, anchor="mm")
            save_dds(img, suffix)
    make_message_pictures()
    # the standard question's buttons ("button_yes.png", "button_yes_p.png", ...)
    for word, label in (("yes", "はい"), ("no", "いいえ")):
        for suffix, (fill, border) in (("", (NAVY_PANEL, BORDER)), ("_p", ((246, 150, 180, 235), (255, 255, 255, 255)))):
            img = panel(128, 40, 10, fill, border)
            text_outlined(ImageDraw.Draw(img), (64, 20), label, 20, anchor="mm")
            save(img, IMAGE, "button_%s%s.png" % (word, suffix))


def make_message_pictures():
    """The two further backgrounds the scene's message box keeps beside "dialog.png"."""
    for name, (w, h) in (("dialog_large.dds", (480, 240)), ("dialog_wide.dds", (640, 120))):
        img = panel(w, h, 18)
        d = ImageDraw.Draw(img)
        d.line((28, h - 40, w - 28, h - 40), fill=(214, 226, 255, 90), width=1)
        save_dds(img, name)


# --- option screen -----------------------------------------------------------------

def make_option_pictures():
    sheet = Sheet(512)
    sheet.add("whitebox", whitebox())
    for name, label in (("option_game", "ゲーム"), ("option_system", "システム"), ("option_voice", "サウンド")):
        button_states(sheet, name, 130, 36, label, size=20, radius=10)
    sheet.write("pack_option.png", "pack_option.xml")
    for checked, name in ((False, "check01.dds"), (True, "check02.dds")):
        img = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((1, 1, 16, 16), 3, fill=NAVY_PANEL, outline=BORDER, width=1)
        if checked:
            d.line((4, 9, 8, 13), fill=PINK + (255,), width=3)
            d.line((8, 13, 14, 4), fill=PINK + (255,), width=3)
        save_dds(img, name)
    spk = Image.new("RGBA", (18, 18), (0, 0, 0, 0))
    d = ImageDraw.Draw(spk)
    d.polygon([(2, 7), (6, 7), (11, 2), (11, 16), (6, 11), (2, 11)], fill=GOLD + (255,))
    d.arc((9, 4, 17, 14), 300, 60, fill=GOLD + (255,), width=2)
    save(spk, IMAGE, "sound.png")
    for name, label in (("button_title.png", "タイトルへ"), ("button_gameend.png", "ゲーム終了")):
        img = panel(130, 36, 10)
        text_outlined(ImageDraw.Draw(img), (65, 18), label, 18, anchor="mm")
        save(img, IMAGE, name)


OPTION_SYSTEM = [
    # label, choices, section, key, default, description
    ("画面モード", "フルスクリーン#ウィンドウ", "window", "windowMode", 1, "フルスクリーンとウィンドウを切り替えます。"),
    ("位置の復元", "しない#する", "window", "restore", 1, "次の起動でウィンドウの位置を復元します。"),
    ("文字の速さ", "遅い#普通#速い#瞬間", "text", "speed", 2, "文章が表示される速さです。"),
    ("既読スキップ", "既読のみ#すべて", "text", "readSkip", 0, "スキップする文章の範囲です。"),
    ("既読文の色", "変えない#変える", "text", "readColorChange", 1, "既に読んだ文章の色を変えます。"),
    ("既読文の色合い", "灰色#青#緑", "text", "subColor", 0, "既に読んだ文章の色です。"),
    ("選択肢後のスキップ", "止める#続ける", "text", "continueSkip", 0, "選択肢のあともスキップを続けます。"),
    ("オートの速さ", "遅い#普通#速い", "text", "autospeed", 1, "オートモードで次の文へ進む速さです。"),
    ("カーソル自動移動", "しない#する", "mouse", "autoMove", 0, "ダイアログの既定のボタンへカーソルを動かします。"),
    ("左右ボタン入れ替え", "しない#する", "mouse", "swapButton", 0, "マウスの左右ボタンを入れ替えます。"),
    ("セーブコメント", "入れない#入れる", "save", "comment", 0, "セーブ時にコメントを入れます。"),
    ("非アクティブ時", "動かす#止める", "window", "bgstop", 1, "ウィンドウが裏にあるときゲームを止めます。"),
    ("非アクティブ時の音", "鳴らす#止める", "music", "bgstop", 1, "ウィンドウが裏にあるとき音楽を止めます。"),
    ("ボイスの停止", "次の文で止める#最後まで流す", "text", "voiceStop", 0, "文を進めたときボイスを止めるかどうかです。"),
    ("画面の拡大", "しない#する", "window", "large", 0, "画面を滑らかに拡大して表示します。"),
    ("拡大の合わせ方", "縦横比を保つ#全体に広げる#等倍", "window", "fitMode", 0, "ウィンドウへの画面の合わせ方です。"),
    ("ウィンドウの濃さ", "薄い#普通#濃い", "text", "windowAlpha", 1, "文章ウィンドウの背景の濃さです。"),
]

OPTION_GAME = [
    ("難易度", "やさしい#ふつう#むずかしい", "game", "difficulty", 1, 0, "戦闘の難しさです。途中で変えられます。"),
    ("ミニマップ", "表示しない#等倍#半分", "game", "minimap", 1, 0, "ダンジョンのミニマップの大きさです。"),
    ("特別な衣装", "使わない#使う", "game", "hadaka", 0, 5099, "追加データがあるときの衣装の切り替えです。"),
]


def make_option_tables():
    lines = ["# システム設定: 番号,項目名,選択肢(#区切り),セクション,キー,既定値,必要フラグ,説明"]
    for i, (label, choices, section, key, default, text) in enumerate(OPTION_SYSTEM):
        lines.append("%d,%s,%s,%s,%s,%d,0,%s" % (i, label, choices, section, key, default, text))
    write_text("option.csv", "\n".join(lines) + "\n")
    lines = ["# ゲーム設定: 番号,項目名,選択肢(#区切り),セクション,キー,既定値,必要フラグ,説明"]
    for i, (label, choices, section, key, default, flag, text) in enumerate(OPTION_GAME):
        lines.append("%d,%s,%s,%s,%s,%d,%d,%s" % (i, label, choices, section, key, default, flag, text))
    write_text("option_game.csv", "\n".join(lines) + "\n")


# --- gallery ---------------------------------------------------------------------------

THUMB = (224, 126)
# set number: (pictures as (place, characters)), flag left to the default
GALLERY_CGS = [
    [("classroom", ["linsya", "kaede"]), ("classroom", ["kaede"])],
    [("rooftop", ["linsya"]), ("rooftop", ["linsya", "kaede"])],
    [("library", ["kaede"])],
    [("library", ["linsya", "kaede"]), ("night", ["kaede"])],
    [("night", ["linsya"])],
    [("night", ["linsya", "kaede"]), ("rooftop", ["kaede"]), ("classroom", ["linsya"])],
]
GALLERY_EVENTS = [("route_rooftop.scr", "rooftop"), ("route_library.scr", "library"), ("route_end.scr", "night")]


def scene_picture(where, who, seed):
    img = place(where, seed)
    slots = {1: [470], 2: [250, 690]}[len(who)]
    for x, name in zip(slots, who):
        img.alpha_composite(character(name, 400, 620), (x, 120))
    vignette = Image.new("L", img.size, 0)
    ImageDraw.Draw(vignette).rectangle((0, 0, 1279, 719), outline=90, width=40)
    vignette = vignette.filter(ImageFilter.GaussianBlur(40))
    dark = Image.new("RGBA", img.size, (20, 16, 40, 255))
    dark.putalpha(vignette)
    img.alpha_composite(dark)
    return img


def thumbnail(img, label=None):
    th = img.convert("RGB").resize(THUMB, Image.BOX).convert("RGBA")
    if label:
        d = ImageDraw.Draw(th)
        d.rectangle((0, THUMB[1] - 24, THUMB[0], THUMB[1]), fill=(22, 30, 62, 190))
        text_outlined(d, (8, THUMB[1] - 12), label, 14, anchor="lm")
    return th


def make_gallery():
    ini = ["# CGと回想の一覧。flagは既定で flagCG + 番号 / flagEvent + 番号", "[system]",
           "maxCG=%d" % len(GALLERY_CGS), "maxEvent=%d" % len(GALLERY_EVENTS), "flagCG=300", "flagEvent=400", ""]
    for n, pictures in enumerate(GALLERY_CGS, 1):
        names = []
        for k, (where, who) in enumerate(pictures):
            name = "cg%02d_%s.png" % (n, "abc"[k])
            img = scene_picture(where, who, n * 10 + k)
            save(img.convert("RGB"), IMAGE, name)
            names.append(name)
            if k == 0:
                save(thumbnail(img), IMAGE, "thumb_cg%02d.png" % n)
        ini += ["[cg%03d]" % n, "cglist=%s" % ",".join(names), "thumbnail=thumb_cg%02d.png" % n, ""]
    titles = {"route_rooftop.scr": "夕焼けの屋上", "route_library.scr": "静かな図書室", "route_end.scr": "夜の約束"}
    for n, (script, where) in enumerate(GALLERY_EVENTS, 1):
        img = scene_picture(where, ["linsya", "kaede"], 100 + n)
        save(thumbnail(img, titles[script]), IMAGE, "thumb_ev%02d.png" % n)
        ini += ["[ev%03d]" % n, "script=%s" % script, "thumbnail=thumb_ev%02d.png" % n, ""]
    write_text("cgevent.ini", "\n".join(ini))
    lock = Image.new("RGBA", THUMB, (22, 30, 62, 235))
    d = ImageDraw.Draw(lock)
    d.rectangle((0, 0, THUMB[0] - 1, THUMB[1] - 1), outline=BORDER, width=2)
    cx, cy = THUMB[0] // 2, THUMB[1] // 2
    d.rounded_rectangle((cx - 22, cy - 6, cx + 22, cy + 28), 6, fill=(214, 226, 255, 255))
    d.arc((cx - 15, cy - 30, cx + 15, cy + 4), 180, 360, fill=(214, 226, 255, 255), width=6)
    d.ellipse((cx - 5, cy + 4, cx + 5, cy + 14), fill=NAVY + (255,))
    save(lock, IMAGE, "batu_cg.png")


# --- manual --------------------------------------------------------------------------------

MANUALS = [
    (0, "基本の操作", 0, 0, [
        ("文章を読む", ["左クリック、Enter、Zキーで文章を進めます。", "ホイールを上に回すとバックログが開きます。",
                     "Ctrlキーを押している間はスキップします。"], "keys"),
        ("メニュー", ["文章の下のボタンで、セーブ、ロード、", "クイックセーブ、オプションを開きます。",
                   "右クリックかXキーで文章を隠します。", "Alt+Enterで全画面とウィンドウを切り替え。"], "menu"),
        ("オプション", ["文字の速さや音量を変えられます。", "変更はすぐにゲームに反映され、", "config.ini に保存されます。"],
         "slider"),
    ]),
    (1, "ダンジョンの歩き方", 100, 0, [
        ("ダンジョンの歩き方", ["←→で歩き、Zでジャンプします。", "↓を押しながらZで足場から降ります。",
                          "Xで攻撃、↑で宝箱やレバーを調べます。"], "dungeon_keys"),
        ("地図とメニュー", ["Cで左上の地図の大きさを変えます。", "Vでメニューを開きます。",
                      "メニューのシステムからセーブできます。"], "menu"),
    ]),
    (2, "セーブとロード", 0, 0, [
        ("セーブ", ["空いている枠を選ぶとセーブします。", "使用中の枠は上書きの確認が出ます。",
                  "枠には画面の縮小画像が残ります。"], "slots"),
        ("ロード", ["ロード画面で枠を選ぶと続きから遊べます。", "クイックとオートの枠は", "上のタブで切り替えます。"], "slots"),
    ]),
]


def manual_page(title, lines, figure, number, count):
    w, h = 960, 540
    img = Image.new("RGBA", (w, h), CREAM + (255,))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(200, 180, 160, 255), width=6)
    d.rectangle((0, 0, w, 70), fill=(60, 70, 130, 255))
    text_outlined(d, (30, 35), title, 34, anchor="lm")
    text_outlined(d, (w - 30, 35), "%d / %d" % (number, count), 22, anchor="rm")
    for i, line in enumerate(lines):
        d.text((40, 120 + i * 52), line, font=font(26), fill=(60, 50, 70, 255))
    fx, fy = 600, 120
    if figure == "keys":
        for i, key in enumerate(["Enter", "Z", "Ctrl"]):
            d.rounded_rectangle((fx, fy + i * 90, fx + 140, fy + 70 + i * 90), 10, fill=(255, 255, 255, 255),
                                outline=(90, 90, 130, 255), width=3)
            d.text((fx + 70, fy + 35 + i * 90), key, font=font(28), fill=(60, 70, 130, 255), anchor="mm")
    elif figure == "dungeon_keys":
        for i, key in enumerate(["←", "→", "↑", "↓", "Z", "X", "C", "V"]):
            x, y = fx + (i % 4) * 76, fy + (i // 4) * 90
            d.rounded_rectangle((x, y, x + 64, y + 64), 10, fill=(255, 255, 255, 255), outline=(90, 90, 130, 255),
                                width=3)
            d.text((x + 32, y + 32), key, font=font(28), fill=(60, 70, 130, 255), anchor="mm")
    elif figure == "menu":
        box = panel(280, 300, 14)
        img.alpha_composite(box, (fx, fy))
        for i, item in enumerate(["セーブ", "ロード", "Qセーブ", "オプション"]):
            d.text((fx + 40, fy + 40 + i * 64), item, font=font(28), fill=TEXT)
    elif figure == "slider":
        for i in range(3):
            y = fy + 40 + i * 90
            d.rounded_rectangle((fx, y, fx + 300, y + 16), 8, fill=(220, 210, 230, 255))
            d.rounded_rectangle((fx, y, fx + 90 + i * 80, y + 16), 8, fill=PINK + (255,))
            d.ellipse((fx + 80 + i * 80, y - 8, fx + 112 + i * 80, y + 24), fill=(60, 70, 130, 255))
    else:  # slots
        for i in range(4):
            x, y = fx + (i % 2) * 160, fy + (i // 2) * 110
            img.alpha_composite(panel(150, 96, 10), (x, y))
            d.rectangle((x + 8, y + 8, x + 72, y + 44), fill=SKY + (255,))
    d.text((40, h - 50), "→ / クリックで次のページ、← で前のページ、右クリックで閉じる", font=font(20),
           fill=(120, 100, 110, 255))
    return img


def make_manual():
    rows = ["# マニュアル: 番号,題名,ページ数,一度だけ表示するsys.datキー(0は毎回),必要フラグ(0はなし)"]
    for number, title, shown, flag, pages in MANUALS:
        rows.append("%d,%s,%d,%d,%d" % (number, title, len(pages), shown, flag))
        for k, (head, lines, figure) in enumerate(pages):
            save(manual_page(head, lines, figure, k + 1, len(pages)), IMAGE, "man%02d_%02d.png" % (number, k))
    write_text("manual.csv", "\n".join(rows) + "\n")
    for direction in ("right", "left"):
        for suffix, (fill, border) in (("", (NAVY_PANEL, BORDER)), ("u", ((54, 70, 130, 230), (255, 236, 200, 255))),
                                       ("p", ((246, 150, 180, 235), (255, 255, 255, 255)))):
            img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
            d = ImageDraw.Draw(img)
            d.ellipse((2, 2, 61, 61), fill=fill, outline=border, width=3)
            pts = [(24, 16), (46, 32), (24, 48)] if direction == "right" else [(40, 16), (18, 32), (40, 48)]
            d.polygon(pts, fill=(255, 255, 255, 255))
            save(img, IMAGE, "button_arrow_%s%s.png" % (direction, suffix))


# --- staff roll --------------------------------------------------------------------------------

STAFF = """ミレヴァ　放課後の迷宮譚

@1,FADEIMG,staff_fade01.png,840,250,0,60,240,300

―　企画・シナリオ　―
ミレヴァ制作チーム

―　キャラクター　―
リンシャ
カエデ
エト　ポーラ　エルデ
ラン　アイカ　シェ

@2,FADEIMG,staff_fade02.png,840,250,0,60,240,300

―　プログラム　―
ミレヴァ制作チーム

―　グラフィック　―
ミレヴァ制作チーム

―　音楽・効果音　―
ミレヴァ制作チーム

―　ボイス　―
リンシャ
カエデ


―　スペシャルサンクス　―
遊んでくれたあなた



"""


def make_staff():
    write_text("staff.txt", STAFF)
    for k, (who, where) in enumerate([(["linsya", "kaede"], "rooftop"), (["kaede"], "night")], 1):
        img = scene_picture(where, who, 200 + k).convert("RGB").resize((360, 203), Image.BOX)
        frame = Image.new("RGBA", (372, 215), BORDER)
        frame.paste(img, (6, 6))
        save(frame, IMAGE, "staff_fade%02d.png" % k)
    end = Image.new("RGBA", (280, 120), (0, 0, 0, 0))
    d = ImageDraw.Draw(end)
    glow = Image.new("RGBA", end.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).text((140, 60), "おしまい", font=font(56), fill=PINK + (255,), anchor="mm",
                              stroke_width=8, stroke_fill=PINK + (255,))
    end.alpha_composite(glow.filter(ImageFilter.GaussianBlur(6)))
    d.text((140, 60), "おしまい", font=font(56), fill=(255, 255, 255, 255), anchor="mm", stroke_width=3,
           stroke_fill=NAVY + (255,))
    save(end, IMAGE, "theend.png")


def main():
    os.makedirs(IMAGE, exist_ok=True)
    os.makedirs(DATA, exist_ok=True)
    make_title()
    make_title_sheet()
    make_save_sheet()
    make_dialog_pictures()
    make_option_pictures()
    make_option_tables()
    make_gallery()
    make_manual()
    make_staff()


if __name__ == "__main__":
    main()

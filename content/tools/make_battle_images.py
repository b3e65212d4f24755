#!/usr/bin/python3
"""Draws the battle's pictures and writes its sheets and effect table.
    content/tools/make_battle_images.py
Writes, in the demo's look (soft colours, dark-navy translucent panels with
light borders):
  image/  "tama.png" (projectiles, shadows), "face.png" (battle faces, status
          icons, banners, digit fonts, cut-in pictures), "effect.png" (effect
          animations), "sp_gerard.png", "sp_linsya.png", "sp_ran.png",
          "sp_eto.png" (special-move picture sequences), "white_b.png",
          "window_battleget.png", and the stage backgrounds as 512 x 512 tiles
          "battle_forest_NN.dds" and "battle_waterway_NN.dds"
  data/   "tama.xml", "face.xml", "effect.xml", the sp_*.xml sheets, "effect.csv"
Everything is drawn here with Pillow and the IPA Gothic font; the same run
gives the same files. Needs python3-pil and fonts-ipafont-gothic; run it with
the system's Python (/usr/bin/python3).
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter

from content_common import (BORDER, CONTENT, CREAM, DATA, FONT_FILE, GOLD, IMAGE, LAVENDER, NAVY,  # noqa: F401
                            NAVY_PANEL, PEACH, PINK, SHADOW, SKY, TEXT, font, lerp, save_dds, write_text)

SS = 4


def smooth(w, h, paint):
    """Draws at SS times the size with paint(draw, scale) and scales down for soft edges."""
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    paint(ImageDraw.Draw(big), SS)
    return big.resize((w, h), Image.LANCZOS)


def glow_ball(size, core, edge, alpha=255):
    def paint(d, s):
        c = size * s / 2
        for i in range(20, 0, -1):
            r = c * i / 20
            col = lerp(core, edge, i / 20)
            d.ellipse((c - r, c - r, c + r, c + r), fill=col + (int(alpha * (1 - (i / 20) ** 3)),))
    return smooth(size, size, paint)


# --- sheets ----------------------------------------------------------------------

def pack_sheet(sprites, picture, sheet, width=1024):
    """Shelf-packs the named pictures and writes the picture and its TextureAtlas."""
    order = sorted(sprites.items(), key=lambda kv: (-kv[1].size[1], kv[0]))
    x = y = shelf = 0
    places = {}
    for name, img in order:
        w, h = img.size
        if x + w + 2 > width:
            x, y, shelf = 0, y + shelf + 2, 0
        places[name] = (x, y)
        x += w + 2
        shelf = max(shelf, h)
    height = 1
    while height < y + shelf:
        height *= 2
    out = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="%s" width="%d" height="%d">' % (picture, width, height)]
    for name, img in sorted(sprites.items()):
        px, py = places[name]
        out.paste(img, (px, py))
        w, h = img.size
        lines.append('  <sprite n="%s" x="%d" y="%d" w="%d" h="%d" oX="0" oY="0" oW="%d" oH="%d"/>'
                     % (name, px, py, w, h, w, h))
    lines.append("</TextureAtlas>")
    out.save(os.path.join(IMAGE, picture), optimize=True)
    write_text(sheet, "\n".join(lines) + "\n")


# --- projectiles -------------------------------------------------------------------

def flame(size, phase, hue=(255, 150, 60)):
    def paint(d, s):
        c = size * s / 2
        for i in range(14, 0, -1):
            r = c * i / 14
            wob = math.sin(phase + i) * r * 0.08
            col = lerp((255, 250, 210), hue, i / 14)
            d.ellipse((c - r + wob, c - r * 1.15, c + r + wob, c + r), fill=col + (int(255 * (1 - (i / 14) ** 2)),))
    return smooth(size, size, paint)


def spike(n_show=1.0):
    def paint(d, s):
        w, h = 64 * s, 96 * s
        d.polygon([(w * 0.1, h), (w * 0.5, 0), (w * 0.9, h)], fill=(150, 120, 90, 255), outline=(70, 52, 40, 255))
        d.polygon([(w * 0.5, 0), (w * 0.62, h), (w * 0.9, h)], fill=(120, 94, 70, 255))
        d.line([(w * 0.5, h * 0.1), (w * 0.42, h * 0.8)], fill=(200, 176, 140, 255), width=2 * s)
    return smooth(64, 96, paint)


def knife(left):
    def paint(d, s):
        d.polygon([(4 * s, 8 * s), (34 * s, 4 * s), (44 * s, 8 * s), (34 * s, 12 * s)], fill=(220, 230, 245, 255),
                  outline=(80, 90, 120, 255))
        d.rectangle((0, 6 * s, 8 * s, 10 * s), fill=(120, 80, 60, 255))
    img = smooth(48, 16, paint)
    return img if not left else img.transpose(Image.FLIP_LEFT_RIGHT)


def ring_piece(size, color, k):
    def paint(d, s):
        c = size * s / 2
        r = c * (0.5 + 0.4 * k)
        d.ellipse((c - r, c - r, c + r, c + r), outline=color + (230,), width=max(1, int(3 * s * (1 - k * 0.5))))
        d.ellipse((c - r * 0.4, c - r * 0.4, c + r * 0.4, c + r * 0.4), fill=(255, 255, 255, 160))
    return smooth(size, size, paint)


def bolt(k):
    def paint(d, s):
        rnd = random.Random(k)
        x, pts = 120 * s, []
        for y in range(0, 240 * s + 1, 24 * s):
            pts.append((x + rnd.randint(-18, 18) * s, y))
        d.line(pts, fill=(255, 255, 200, 255), width=6 * s)
        d.line(pts, fill=(170, 200, 255, 200), width=14 * s)
        d.line(pts, fill=(255, 255, 255, 255), width=3 * s)
    img = smooth(240, 240, paint)
    return img.filter(ImageFilter.GaussianBlur(0.6)) if k % 2 else img


def ice(k):
    def paint(d, s):
        c = 120 * s
        for i in range(6):
            a = i * math.pi / 3 + k * 0.1
            r = (40 + k * 8) * s
            d.polygon([(c, c), (c + math.cos(a - 0.2) * r * 0.5, c + math.sin(a - 0.2) * r * 0.5),
                       (c + math.cos(a) * r, c + math.sin(a) * r),
                       (c + math.cos(a + 0.2) * r * 0.5, c + math.sin(a + 0.2) * r * 0.5)],
                      fill=(200, 236, 255, 220 - k * 20), outline=(120, 180, 240, 255))
    return smooth(240, 200, paint)


def projectile_sprites():
    sp = {}
    for i, name in enumerate(("shadow1", "shadow2", "shadow3")):
        def paint(d, s, i=i):
            w, h = 8 * s, 10 * s
            if i == 0:
                d.pieslice((0, 0, 2 * w, h), 90, 270, fill=(0, 0, 0, 170))
            elif i == 2:
                d.pieslice((-w, 0, w, h), 270, 90, fill=(0, 0, 0, 170))
            else:
                d.rectangle((0, 0, w, h), fill=(0, 0, 0, 170))
        sp[name] = smooth(8, 10, paint)
    for k in range(4):
        sp["fire%d" % (k + 1)] = flame(40, k * 1.3)
        sp["eball%d" % (k + 1)] = glow_ball(36, (255, 255, 255), (120, 180, 255))
        sp["ef_spline%d" % k] = glow_ball(28, (255, 240, 255), (200, 120, 255))
        sp["ef_circleend%d" % k] = glow_ball(24 + 2 * k, (255, 255, 230), (255, 200, 90))
        sp["ef_blood%d" % k] = glow_ball(24, (255, 200, 210), (200, 30, 60))
    for name, size, col in (("beam1", 64, (140, 200, 255)), ("s_beam1", 48, (255, 160, 220)),
                            ("m_beam1", 96, (160, 255, 220))):
        sp[name] = glow_ball(size, (255, 255, 255), col)
    sp["earth4"] = spike()
    sp["white_maru"] = glow_ball(16, (255, 255, 255), (255, 255, 255))
    for k in range(6):
        sp["lezard_fire%d" % k] = flame(64 + 8 * k, k * 0.9, (255, 110, 40))
    for k in range(8):
        sp["ef_wind%d" % k] = ring_piece(40, (170, 240, 220), k / 7)
        sp["light%d" % k] = glow_ball(32, (255, 255, 240), (255, 230, 150), 255 - k * 20)
        sp["ef_thunder%d" % k] = bolt(k)
        sp["ef_ice%d" % k] = ice(k)
    for k in range(5):
        sp["ef_hadou%d" % k] = ring_piece(48, (180, 200, 255), k / 4)
        sp["ef_guren_r%d" % k] = flame(96, k, (255, 80, 60))
        sp["ef_guren_l%d" % k] = sp["ef_guren_r%d" % k].transpose(Image.FLIP_LEFT_RIGHT)
    sp["tane"] = glow_ball(24, (240, 255, 200), (120, 170, 60))
    for k in range(7):
        sp["bomb%d" % k] = flame(48 + 10 * k, k, (255, 160, 80))
        sp["blast_%d" % (k + 1)] = flame(80 + 12 * k, k * 2, (255, 120, 50))
    for k in range(10):
        sp["meteor%d" % k] = flame(56, k * 0.6, (255, 90, 40))
    for k in range(1, 4):
        sp["ef_housi%d" % k] = glow_ball(20 + 4 * k, (255, 250, 220), (220, 200, 120))
    sp["knife_r"] = knife(False)
    sp["knife_l"] = knife(True)
    return sp


# --- faces, icons, banners, digits ----------------------------------------------------

CHARAS = {
    # the colours of the skeletal characters the faces stand for
    "rinsya": {"hair": (196, 184, 236), "eye": (130, 90, 200), "ribbon": (255, 245, 250)},
    "kaede": {"hair": (214, 120, 70), "eye": (70, 150, 110), "ribbon": (232, 196, 110)},
    "sora": {"hair": (126, 196, 228), "eye": (70, 130, 210), "ribbon": (240, 236, 220)},
}


def face(chara, weak=False, size=128):
    c = CHARAS[chara]

    def paint(d, s):
        w = size * s
        d.rounded_rectangle((2 * s, 2 * s, w - 2 * s, w - 2 * s), 18 * s, fill=NAVY_PANEL, outline=BORDER, width=2 * s)
        hair = c["hair"] if not weak else lerp(c["hair"], (90, 100, 140), 0.35)
        skin = (255, 228, 210) if not weak else (236, 214, 220)
        d.ellipse((18 * s, 14 * s, 110 * s, 112 * s), fill=hair + (255,))
        d.ellipse((28 * s, 34 * s, 100 * s, 112 * s), fill=skin + (255,), outline=(58, 46, 78, 255), width=s)
        d.chord((22 * s, 14 * s, 106 * s, 80 * s), 180, 360, fill=hair + (255,))
        d.polygon([(30 * s, 50 * s), (48 * s, 30 * s), (60 * s, 56 * s)], fill=hair + (255,))
        d.polygon([(64 * s, 54 * s), (80 * s, 28 * s), (98 * s, 52 * s)], fill=hair + (255,))
        for ex in (48, 80):
            if weak:
                d.arc(((ex - 9) * s, 70 * s, (ex + 9) * s, 84 * s), 200, 340, fill=(58, 46, 78, 255), width=3 * s)
            else:
                d.ellipse(((ex - 7) * s, 64 * s, (ex + 7) * s, 84 * s), fill=c["eye"] + (255,),
                          outline=(58, 46, 78, 255), width=s)
                d.ellipse(((ex - 3) * s, 67 * s, (ex + 1) * s, 72 * s), fill=(255, 255, 255, 255))
        d.ellipse((36 * s, 86 * s, 46 * s, 92 * s), fill=(255, 150, 160, 120))
        d.ellipse((82 * s, 86 * s, 92 * s, 92 * s), fill=(255, 150, 160, 120))
        if weak:
            d.line((56 * s, 98 * s, 72 * s, 96 * s), fill=(120, 60, 70, 255), width=2 * s)
            d.ellipse((96 * s, 54 * s, 104 * s, 66 * s), fill=(160, 210, 255, 230))
        else:
            d.arc((56 * s, 90 * s, 72 * s, 102 * s), 20, 160, fill=(160, 70, 80, 255), width=2 * s)
        d.ellipse((84 * s, 18 * s, 106 * s, 34 * s), fill=c["ribbon"] + (255,), outline=(58, 46, 78, 255), width=s)
    return smooth(size, size, paint)


def text_image(text, size, fill, outline=SHADOW, stroke=3, pad=6):
    f = font(size)
    box = f.getbbox(text, stroke_width=stroke)
    img = Image.new("RGBA", (box[2] - box[0] + 2 * pad, box[3] - box[1] + 2 * pad), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((pad - box[0], pad - box[1]), text, font=f, fill=fill, stroke_width=stroke,
                             stroke_fill=outline)
    return img


def banner(text, colors):
    t = text_image(text, 64, colors[0], outline=colors[1], stroke=4)
    w, h = max(280, t.size[0] + 40), t.size[1] + 24
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, w - 1, h - 1), 16, fill=NAVY_PANEL, outline=BORDER, width=2)
    img.alpha_composite(t, ((w - t.size[0]) // 2, (h - t.size[1]) // 2))
    return img


def icon(kind):
    def paint(d, s):
        w = 16 * s
        colors = {"kizetsu": (150, 150, 170), "poison": (160, 90, 200), "para": (240, 210, 60), "seal": (90, 140, 230)}
        d.ellipse((s, s, w - s, w - s), fill=colors[kind] + (255,), outline=(255, 255, 255, 255), width=s)
        if kind == "poison":
            d.ellipse((5 * s, 4 * s, 11 * s, 10 * s), fill=(255, 255, 255, 220))
        elif kind == "para":
            d.line([(9 * s, 3 * s), (6 * s, 8 * s), (10 * s, 8 * s), (7 * s, 13 * s)], fill=(60, 40, 20, 255),
                   width=2 * s)
        elif kind == "seal":
            d.line((4 * s, 8 * s, 12 * s, 8 * s), fill=(255, 255, 255, 255), width=2 * s)
        else:
            d.line((4 * s, 4 * s, 12 * s, 12 * s), fill=(60, 60, 80, 255), width=2 * s)
            d.line((12 * s, 4 * s, 4 * s, 12 * s), fill=(60, 60, 80, 255), width=2 * s)
    return smooth(16, 16, paint)


DIGIT_FONTS = {0: (18, (255, 255, 255), SHADOW), 1: (18, (170, 255, 170), (20, 70, 30, 255)),
               2: (36, (255, 226, 120), (120, 40, 40, 255)), 3: (22, (255, 200, 220), SHADOW)}


def cut_in(chara):
    c = CHARAS[chara]
    w, h = 420, 136

    def paint(d, s):
        d.polygon([(40 * s, 0), (w * s, 0), ((w - 40) * s, h * s), (0, h * s)], fill=(255, 255, 255, 40))
        # a large face in profile: hair sweep, eye and a determined mouth
        d.ellipse((150 * s, -40 * s, 330 * s, 150 * s), fill=c["hair"] + (255,))
        d.ellipse((180 * s, 10 * s, 320 * s, 170 * s), fill=(255, 228, 210, 255), outline=(58, 46, 78, 255), width=2 * s)
        d.polygon([(160 * s, 0), (260 * s, 60 * s), (330 * s, 0)], fill=c["hair"] + (255,))
        d.polygon([(230 * s, 80 * s), (290 * s, 72 * s), (286 * s, 96 * s), (236 * s, 98 * s)],
                  fill=c["eye"] + (255,), outline=(58, 46, 78, 255))
        d.line((236 * s, 72 * s, 294 * s, 64 * s), fill=(58, 46, 78, 255), width=4 * s)
        d.line((250 * s, 128 * s, 280 * s, 124 * s), fill=(160, 70, 80, 255), width=3 * s)
        for i in range(6):
            y = (14 + i * 22) * s
            d.line((10 * s, y, 130 * s, y - 10 * s), fill=(255, 255, 255, 120), width=2 * s)
    return smooth(w, h, paint)


def face_sprites():
    sp = {}
    for chara in CHARAS:
        for suffix in ("", "2"):
            sp["bface_%s%s" % (chara, suffix)] = face(chara)
            sp["bface_%s%s_2" % (chara, suffix)] = face(chara, weak=True)
        sp["bcutin_%s" % chara] = cut_in(chara)
    for kind in ("kizetsu", "poison", "para", "seal"):
        sp["status_" + kind] = icon(kind)
    sp["mode_win"] = banner("勝利！", ((255, 236, 150, 255), (150, 80, 40, 255)))
    sp["mode_lose"] = banner("敗北…", ((200, 210, 255, 255), (40, 40, 90, 255)))
    sp["mode_escape"] = banner("逃走成功", ((200, 255, 230, 255), (30, 90, 70, 255)))
    sp["combo"] = text_image("COMBO", 26, (255, 236, 200, 255), (120, 40, 40, 255), 3, 2)

    def cross(d, s):
        d.ellipse((2 * s, 2 * s, 38 * s, 38 * s), fill=NAVY_PANEL, outline=BORDER, width=2 * s)
        d.line((11 * s, 11 * s, 29 * s, 29 * s), fill=(255, 90, 100, 255), width=5 * s)
        d.line((29 * s, 11 * s, 11 * s, 29 * s), fill=(255, 90, 100, 255), width=5 * s)
    sp["batu"] = smooth(40, 40, cross)
    for n, (size, fill, outline) in DIGIT_FONTS.items():
        for dgt in range(10):
            sp["%d%d" % (n, dgt)] = text_image(str(dgt), size, fill + (255,), outline, 2, 1)
        sp["%dminus" % n] = text_image("-", size, fill + (255,), outline, 2, 1)
    return sp


# --- effect animations -------------------------------------------------------------

EFFECTS = [
    # number, label, base, pictures (0: one still picture), updates per picture, painter
    (1, "ヒット", "ef_hit", 5, 2, lambda k: star_burst(96, k / 4, (255, 250, 200), (255, 170, 80))),
    (2, "ヒット大", "ef_hitb", 6, 2, lambda k: star_burst(140, k / 5, (255, 255, 230), (255, 120, 90))),
    # A still picture (count 0): shown under its bare name for its updates.
    (3, "打撃", "ef_blunt", 0, 8, lambda k: star_burst(104, 0.35, (255, 240, 220), (230, 150, 110))),
    (4, "詠唱", "ef_cast", 8, 3, lambda k: magic_circle(160, k / 7, (170, 200, 255))),
    (6, "回復", "ef_heal", 8, 3, lambda k: sparkle(128, k / 7, (170, 255, 190))),
    (7, "治療", "ef_cure", 8, 3, lambda k: sparkle(128, k / 7, (170, 220, 255))),
    (8, "復活", "ef_revive", 8, 3, lambda k: magic_circle(160, k / 7, (255, 230, 150))),
    (9, "弾着", "ef_burst", 6, 2, lambda k: star_burst(112, k / 5, (240, 240, 255), (150, 180, 255))),
    (10, "渦", "ef_swirl", 6, 2, lambda k: magic_circle(96, k / 5, (255, 210, 140))),
    (11, "胞子", "ef_spore", 6, 3, lambda k: sparkle(96, k / 5, (230, 220, 150))),
]


def star_burst(size, t, core, edge):
    def paint(d, s):
        c = size * s / 2
        r = c * (0.35 + 0.65 * t)
        a = int(255 * (1 - t * 0.8))
        for i in range(10):
            ang = i * math.pi / 5 + t
            ln = r * (1.0 if i % 2 else 0.6)
            d.polygon([(c, c), (c + math.cos(ang - 0.12) * ln * 0.3, c + math.sin(ang - 0.12) * ln * 0.3),
                       (c + math.cos(ang) * ln, c + math.sin(ang) * ln),
                       (c + math.cos(ang + 0.12) * ln * 0.3, c + math.sin(ang + 0.12) * ln * 0.3)],
                      fill=edge + (a,))
        rr = r * 0.35 * (1 - t * 0.5)
        d.ellipse((c - rr, c - rr, c + rr, c + rr), fill=core + (a,))
    return smooth(size, size, paint)


def magic_circle(size, t, color):
    def paint(d, s):
        c = size * s / 2
        a = int(230 * math.sin(math.pi * min(1, t * 1.1 + 0.05)))
        r = c * (0.6 + 0.35 * t)
        d.ellipse((c - r, c - r * 0.45, c + r, c + r * 0.45), outline=color + (a,), width=3 * s)
        d.ellipse((c - r * 0.75, c - r * 0.33, c + r * 0.75, c + r * 0.33), outline=(255, 255, 255, a), width=2 * s)
        for i in range(6):
            ang = i * math.pi / 3 + t * 2
            x, y = c + math.cos(ang) * r * 0.88, c + math.sin(ang) * r * 0.4
            d.ellipse((x - 4 * s, y - 4 * s, x + 4 * s, y + 4 * s), fill=(255, 255, 255, a))
        for i in range(8):
            x = c + math.cos(i * 0.8 + t * 3) * r * 0.6
            y = c - (t * 0.9 + (i % 3) * 0.1) * c * 0.9
            d.ellipse((x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s), fill=color + (a,))
    return smooth(size, size, paint)


def sparkle(size, t, color):
    def paint(d, s):
        c = size * s / 2
        a = int(255 * math.sin(math.pi * min(1.0, t * 0.95 + 0.05)))
        rnd = random.Random(7)
        for i in range(14):
            x = c + rnd.uniform(-0.7, 0.7) * c
            y = c + (rnd.uniform(0.2, 0.9) - t * 1.1) * c
            r = rnd.uniform(3, 7) * s
            d.polygon([(x, y - r * 2), (x + r * 0.5, y), (x, y + r * 2), (x - r * 0.5, y)], fill=color + (a,))
            d.polygon([(x - r * 2, y), (x, y + r * 0.5), (x + r * 2, y), (x, y - r * 0.5)], fill=(255, 255, 255, a))
    return smooth(size, size, paint)


def effect_sprites():
    sp = {}
    rows = ["# エフェクト: 番号,名前,予備,画像名,枚数,表示フレーム,フラグ"]
    for number, label, base, count, time, painter in EFFECTS:
        if count == 0:
            sp[base] = painter(0)
        for k in range(count):
            sp["%s%02d" % (base, k)] = painter(k)
        rows.append("%d,%s,0,%s,%d,%d,0" % (number, label, base, count, time))
    write_text("effect.csv", "\n".join(rows) + "\n")
    return sp


# --- special-move sequences --------------------------------------------------------

def sequence(count, size, color):
    sp = {}
    for k in range(count):
        t = k / max(1, count - 1)

        def paint(d, s, t=t):
            w, h = size[0] * s, size[1] * s
            a = int(200 * math.sin(math.pi * t))
            for i in range(7):
                y = h * (0.1 + i * 0.13)
                x0 = w * (t * 1.4 - 0.4) - i * 20 * s
                d.line((x0, y, x0 + w * 0.5, y - h * 0.1), fill=color + (a,), width=(4 + i % 3 * 2) * s)
            r = w * 0.12 * (0.5 + t)
            d.ellipse((w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r), outline=(255, 255, 255, a), width=4 * s)
        sp["%02d" % k] = smooth(size[0], size[1], paint)
    return sp


# --- small pictures ------------------------------------------------------------------

def window_skin():
    img = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, 63, 63), 12, fill=(22, 30, 62, 220), outline=BORDER, width=2)
    ImageDraw.Draw(img).rounded_rectangle((3, 3, 60, 20), 9, fill=(255, 255, 255, 22))
    return img


# --- stages ------------------------------------------------------------------------

def vertical_gradient(w, h, stops):
    img = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            if stops[i][0] <= t <= stops[i + 1][0]:
                k = (t - stops[i][0]) / max(1e-9, stops[i + 1][0] - stops[i][0])
                d.line((0, y, w, y), fill=lerp(stops[i][1], stops[i + 1][1], k) + (255,))
                break
    return img


def forest_stage():
    w, h = 1536, 720
    img = vertical_gradient(w, h, [(0, (150, 196, 240)), (0.35, (206, 230, 236)), (0.55, (190, 222, 180)),
                                   (1.0, (120, 168, 110))])
    d = ImageDraw.Draw(img)
    rnd = random.Random(11)
    for layer, (col, base, scale) in enumerate((((150, 190, 170), 360, 0.7), ((96, 150, 110), 390, 1.0))):
        for i in range(26):
            x = rnd.randint(-60, w + 60)
            th = int(rnd.randint(160, 260) * scale)
            d.rectangle((x - 6, base - th // 3, x + 6, base), fill=lerp(col, (90, 70, 60), 0.5) + (255,))
            d.ellipse((x - th // 3, base - th, x + th // 3, base - th // 4), fill=col + (255,))
            d.ellipse((x - th // 4, base - th * 1.1, x + th // 5, base - th // 2), fill=lerp(col, (255, 255, 255), 0.15) + (255,))
    # the ground band where the fight happens: a soft clearing with a path
    d.rectangle((0, 380, w, h), fill=(136, 186, 112, 255))
    d.polygon([(0, 430), (w, 410), (w, 520), (0, 540)], fill=(214, 196, 156, 255))
    for i in range(220):
        x, y = rnd.randint(0, w), rnd.randint(385, h)
        d.line((x, y, x + rnd.randint(-3, 3), y - rnd.randint(4, 9)), fill=(96, 150, 84, 255), width=2)
    for i in range(18):
        x, y = rnd.randint(0, w), rnd.randint(560, h - 10)
        d.ellipse((x - 5, y - 5, x + 5, y + 5), fill=rnd.choice([(255, 230, 240), (255, 250, 210), (230, 220, 255)]) + (255,))
    # light shafts through the leaves
    shafts = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    sd = ImageDraw.Draw(shafts)
    for i in range(4):
        x = 200 + i * 380
        sd.polygon([(x, 0), (x + 140, 0), (x + 300, 380), (x + 120, 380)], fill=(255, 250, 220, 22))
    img.alpha_composite(shafts.filter(ImageFilter.GaussianBlur(30)))
    return img


def waterway_stage():
    w, h = 1536, 720
    img = vertical_gradient(w, h, [(0, (40, 52, 90)), (0.5, (70, 84, 126)), (1.0, (56, 64, 96))])
    d = ImageDraw.Draw(img)
    for i in range(0, w, 192):
        d.rectangle((i, 60, i + 180, 360), fill=(84, 98, 140, 255), outline=(120, 136, 180, 255), width=3)
        d.arc((i + 20, 90, i + 160, 300), 180, 360, fill=(150, 170, 210, 255), width=6)
        for y in range(80, 360, 28):
            d.line((i + 4, y, i + 176, y), fill=(96, 110, 152, 255), width=2)
    d.rectangle((0, 370, w, h), fill=(92, 100, 130, 255))
    for x in range(0, w, 64):
        for y in range(380, h, 32):
            d.rectangle((x + (y // 32 % 2) * 32, y, x + 60 + (y // 32 % 2) * 32, y + 28), outline=(72, 80, 110, 255), width=2)
    d.rectangle((0, 560, w, h), fill=(80, 130, 170, 230))
    rnd = random.Random(5)
    for i in range(60):
        x, y = rnd.randint(0, w), rnd.randint(570, h)
        d.line((x, y, x + 30, y), fill=(170, 210, 240, 200), width=2)
    glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    gd = ImageDraw.Draw(glow)
    for i in range(8):
        x = 96 + i * 192
        gd.ellipse((x - 60, 60, x + 60, 180), fill=(255, 230, 170, 60))
    img.alpha_composite(glow.filter(ImageFilter.GaussianBlur(20)))
    return img


def save_stage(img, name):
    tile = 512
    columns, rows = (img.size[0] + tile - 1) // tile, (img.size[1] + tile - 1) // tile
    number = 1
    for r in range(rows):
        for c in range(columns):
            piece = Image.new("RGBA", (tile, tile), (0, 0, 0, 255))
            piece.paste(img.crop((c * tile, r * tile, min(img.size[0], (c + 1) * tile),
                                  min(img.size[1], (r + 1) * tile))), (0, 0))
            save_dds(piece, "%s_%02d.dds" % (name, number))
            number += 1


def main():
    pack_sheet(projectile_sprites(), "tama.png", "tama.xml")
    pack_sheet(face_sprites(), "face.png", "face.xml")
    pack_sheet(effect_sprites(), "effect.png", "effect.xml")
    for name, size, color in (("sp_gerard", (320, 180), (255, 200, 120)), ("sp_linsya", (160, 200), (255, 170, 220)),
                              ("sp_ran", (210, 180), (170, 230, 255)), ("sp_eto", (184, 200), (200, 160, 255))):
        pack_sheet(sequence(25, size, color), name + ".png", name + ".xml", 2048)
    Image.new("RGBA", (16, 16), (255, 255, 255, 255)).save(os.path.join(IMAGE, "white_b.png"))
    window_skin().save(os.path.join(IMAGE, "window_battleget.png"))
    save_stage(forest_stage(), "battle_forest")
    save_stage(waterway_stage(), "battle_waterway")


if __name__ == "__main__":
    main()

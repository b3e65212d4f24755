#!/usr/bin/env python3
"""Draws and rigs the demo's skeletal characters.

Writes, for each character, into content/sprite/spine/:
  <name>.png    the atlas page: every body part drawn with outlines and shading
  <name>.atlas  the text atlas of that page
  <name>.json   the skeleton (bones, slots, region attachments, events and the
                animations the game plays)
  <name>_alt.*  the same for an adventurer's second look (its casual outfit)
and into content/data/: spine.ini (one section per character) and action.csv
(the combo, cast and jump-attack actions of each).

Needs Python 3 with Pillow (Debian: python3-pil). The results are committed,
so the build does not need it. Run from anywhere: python3 content/tools/make_characters.py
"""
import json
import math
import os

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
SPRITE = os.path.join(CONTENT, "sprite", "spine")
DATA = os.path.join(CONTENT, "data")

SS = 4  # parts are drawn at 4x and scaled down for soft edges
OUTLINE = (58, 46, 78, 255)
SKIN = (255, 228, 210, 255)
SKIN_SHADE = (240, 196, 178, 255)
BLUSH = (255, 150, 160, 110)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c[:3]) + (c[3] if len(c) > 3 else 255,)


class Part:
    """One body part drawn at SS times its size."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def s(self, pts):
        return [v * SS for v in pts]

    def ellipse(self, box, fill, outline=OUTLINE, width=1.2):
        self.d.ellipse(self.s(box), fill=fill, outline=outline, width=int(width * SS) if outline else 0)

    def rect(self, box, fill, radius=3, outline=OUTLINE, width=1.2):
        self.d.rounded_rectangle(self.s(box), radius=radius * SS, fill=fill, outline=outline,
                                 width=int(width * SS) if outline else 0)

    def poly(self, pts, fill, outline=OUTLINE, width=1.2):
        flat = [v * SS for p in pts for v in p]
        self.d.polygon(flat, fill=fill)
        if outline:
            self.d.line(flat + flat[:2], fill=outline, width=int(width * SS), joint="curve")

    def line(self, pts, fill, width=1.0):
        self.d.line([v * SS for p in pts for v in p], fill=fill, width=max(1, int(width * SS)), joint="curve")

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def gradient_overlay(part, top, bottom):
    """Darkens towards one side: a soft light from the upper front."""
    mask = Image.new("L", part.img.size, 0)
    md = ImageDraw.Draw(mask)
    h = part.img.size[1]
    for y in range(h):
        a = int(top + (bottom - top) * y / max(1, h - 1))
        md.line([(0, y), (part.img.size[0], y)], fill=a)
    dark = Image.new("RGBA", part.img.size, (40, 30, 70, 255))
    alpha = part.img.getchannel("A")
    mask = Image.composite(mask, Image.new("L", part.img.size, 0), alpha)
    part.img = Image.composite(dark, part.img, mask.point(lambda v: v * 0.35))
    part.img.putalpha(alpha)
    part.d = ImageDraw.Draw(part.img)


# ----- body parts -------------------------------------------------------------

def draw_head(c):
    p = Part(64, 64)
    hair, hair_dark = c["hair"], shade(c["hair"], 0.72)
    # Hair behind the face: a ponytail, long hair or a short crop.
    if c["hairstyle"] == "ponytail":
        p.poly([(10, 20), (2, 30), (1, 46), (6, 58), (12, 50), (14, 36), (18, 26)], hair_dark)
    elif c["hairstyle"] == "long":
        p.poly([(8, 18), (4, 34), (5, 56), (14, 62), (22, 56), (24, 30)], hair_dark)
    p.ellipse((10, 10, 56, 56), hair_dark)
    # Face and ear.
    p.ellipse((17, 18, 55, 57), SKIN)
    p.ellipse((20, 37, 26, 45), SKIN_SHADE, width=0.8)  # ear, half under the hair
    # Eye: big, looking forward, with two highlights.
    p.ellipse((39, 32, 49, 46), (255, 255, 255, 255), width=1.0)
    p.ellipse((41, 34, 49, 46), c["eye"], outline=None)
    p.ellipse((43, 37, 48, 44), shade(c["eye"], 0.45), outline=None)
    p.ellipse((42, 35, 45, 38), (255, 255, 255, 255), outline=None)
    p.ellipse((46, 41, 47.5, 42.5), (255, 255, 255, 230), outline=None)
    p.line([(38, 31), (44, 29.5), (50, 31)], OUTLINE, 1.4)
    p.line([(44, 27), (50, 26)], shade(hair, 0.6), 1.2)  # brow
    p.ellipse((42, 46, 51, 50), BLUSH, outline=None)
    p.line([(50, 51), (53, 50.5)], (190, 90, 90, 255), 1.1)  # mouth
    # Hair on top with bangs falling over the forehead.
    p.poly([(12, 30), (14, 14), (26, 6), (42, 6), (54, 14), (58, 28), (53, 24), (50, 31), (46, 22),
            (41, 29), (37, 20), (30, 28), (28, 20), (20, 30)], hair)
    p.line([(22, 12), (34, 9), (46, 12)], shade(hair, 1.3), 1.6)  # shine
    if c["hairstyle"] == "short":
        p.poly([(36, 7), (40, 0), (42, 7)], hair)  # a stray lock
    if c.get("ribbon"):
        p.poly([(12, 20), (6, 14), (6, 26)], c["ribbon"])
        p.poly([(12, 20), (18, 13), (18, 27)], c["ribbon"])
        p.ellipse((10, 18, 14, 22), shade(c["ribbon"], 0.8))
    return p.done()


def draw_torso(c):
    p = Part(36, 48)
    cloth, trim = c["cloth"], c["trim"]
    p.poly([(6, 2), (30, 2), (33, 44), (3, 44)], cloth)
    gradient_overlay(p, 0, 120)
    p.poly([(13, 2), (23, 2), (18, 10)], SKIN, width=1.0)  # neck opening
    p.line([(12, 2), (18, 11), (24, 2)], trim, 1.6)
    p.rect((3, 30, 33, 35), trim, radius=1, width=1.0)  # belt
    p.rect((16, 29.5, 21, 35.5), (250, 220, 120, 255), radius=1, width=0.8)
    p.line([(27, 6), (29, 26)], shade(cloth, 1.25), 1.5)  # light on the front
    return p.done()


def draw_skirt(c):
    p = Part(40, 30) if c["skirt"] == "short" else Part(44, 56)
    w, h = p.w, p.h
    p.poly([(9, 1), (w - 9, 1), (w - 1, h - 3), (1, h - 3)], c["skirt_color"])
    gradient_overlay(p, 0, 90)
    for x in range(10, w - 6, 8):
        p.line([(x, 3), (x - 3 + (x - w / 2) * 0.15, h - 5)], shade(c["skirt_color"], 0.75), 1.0)
    p.line([(2, h - 4), (w - 2, h - 4)], c["trim"], 2.0)
    return p.done()


def draw_upper_arm(c):
    p = Part(14, 30)
    p.rect((1.5, 1, 12.5, 29), c["sleeve"], radius=5)
    gradient_overlay(p, 0, 80)
    p.line([(2, 20), (12, 20)], c["trim"], 1.4)
    return p.done()


def draw_forearm(c):
    p = Part(13, 30)
    p.rect((2, 0.5, 11, 22), SKIN if c.get("bare_arms") else c["sleeve"], radius=4)
    p.rect((1.5, 14, 11.5, 21), c["glove"], radius=2, width=1.0)
    p.ellipse((1.5, 19, 11.5, 29), SKIN)  # hand
    p.line([(4, 25), (9, 25)], SKIN_SHADE, 0.8)
    return p.done()


def draw_thigh(c):
    p = Part(16, 34)
    p.rect((1.5, 1, 14.5, 33), c["legs"], radius=6)
    gradient_overlay(p, 0, 90)
    return p.done()


def draw_shin(c):
    p = Part(22, 40)
    p.rect((2, 0.5, 14, 30), c["legs"] if c.get("long_legs") else SKIN, radius=5)
    boot = c["boots"]
    p.poly([(1.5, 20), (14.5, 20), (15, 31), (21, 34), (21, 39), (1.5, 39)], boot)
    p.line([(2, 23), (14, 23)], shade(boot, 1.3), 1.2)
    p.line([(2, 37), (20, 37)], shade(boot, 0.6), 1.0)
    return p.done()


def draw_cape(c):
    """A cape seen from the side: its front edge (left) hangs at the back, its back edge (right) flares."""
    p = Part(24, 48)
    cape = c["cape"]
    p.poly([(2, 1), (14, 1), (23, 47), (1, 47)], cape)
    gradient_overlay(p, 0, 110)
    for x in (7, 13):
        p.line([(x, 4), (x + (x - 4) * 0.5, 44)], shade(cape, 0.75), 1.0)
    p.line([(2, 45), (22, 45)], c["trim"], 1.6)
    return p.done()


def draw_weapon(c):
    kind = c["weapon"]
    if kind == "sword":
        p = Part(16, 84)
        p.poly([(8, 1), (12, 8), (11.5, 60), (4.5, 60), (4, 8)], (226, 234, 246, 255))
        p.line([(8, 6), (8, 58)], (255, 255, 255, 255), 1.2)
        p.rect((0.5, 59, 15.5, 64), (214, 170, 70, 255), radius=2)
        p.rect((5.5, 64, 10.5, 78), (110, 70, 60, 255), radius=2)
        p.ellipse((4.5, 77, 11.5, 83), (214, 170, 70, 255))
        return p.done()
    if kind == "staff":
        p = Part(22, 96)
        p.rect((8.5, 18, 13.5, 95), (150, 104, 70, 255), radius=2)
        p.line([(11, 20), (11, 92)], (190, 140, 100, 255), 1.0)
        p.poly([(11, 1), (20, 9), (19, 20), (11, 17), (3, 20), (2, 9)], (214, 170, 70, 255))
        p.ellipse((5, 5, 17, 17), (150, 220, 255, 255))
        p.ellipse((7.5, 7, 11.5, 11), (255, 255, 255, 240), outline=None)
        return p.done()
    p = Part(14, 50)  # dagger
    p.poly([(7, 1), (11, 8), (10, 32), (4, 32), (3, 8)], (220, 230, 240, 255))
    p.line([(7, 6), (7, 30)], (255, 255, 255, 255), 1.0)
    p.rect((0.5, 31, 13.5, 35), (80, 150, 140, 255), radius=2)
    p.rect((4.5, 35, 9.5, 48), (70, 60, 70, 255), radius=2)
    return p.done()


# ----- the monster -------------------------------------------------------------

def draw_slime_body():
    p = Part(96, 76)
    body = (110, 200, 230, 225)
    p.poly([(6, 70), (4, 52), (14, 30), (34, 10), (48, 4), (62, 10), (82, 30), (92, 52), (90, 70)], body)
    gradient_overlay(p, 0, 110)
    p.ellipse((22, 16, 40, 30), (255, 255, 255, 170), outline=None)  # shine
    p.ellipse((42, 12, 48, 18), (255, 255, 255, 150), outline=None)
    p.line([(10, 68), (86, 68)], (70, 140, 190, 255), 2.0)
    return p.done()


def draw_slime_face():
    p = Part(40, 26)
    for x in (4, 22):
        p.ellipse((x, 2, x + 12, 20), (255, 255, 255, 255), width=1.0)
        p.ellipse((x + 4, 6, x + 11, 18), (40, 50, 90, 255), outline=None)
        p.ellipse((x + 5, 7, x + 8, 10), (255, 255, 255, 255), outline=None)
    p.ellipse((14, 19, 24, 25), (90, 50, 80, 255), width=0.8)
    p.ellipse((0, 19, 8, 24), BLUSH, outline=None)
    p.ellipse((32, 19, 40, 24), BLUSH, outline=None)
    return p.done()


# ----- the forest wolf ------------------------------------------------------------

WOLF_FUR = (128, 138, 172, 255)
WOLF_BELLY = (214, 218, 234, 255)
WOLF_EYE = (250, 190, 70, 255)


def draw_wolf_body():
    p = Part(92, 46)
    p.poly([(6, 22), (14, 8), (34, 3), (62, 4), (82, 10), (90, 22), (86, 36), (70, 43), (40, 44), (16, 40)], WOLF_FUR)
    gradient_overlay(p, 0, 120)
    p.poly([(24, 38), (44, 30), (66, 30), (80, 36), (70, 42), (40, 43)], WOLF_BELLY, width=0.8)
    for x in (30, 44, 58):  # tufts along the back
        p.line([(x, 6), (x + 6, 11)], shade(WOLF_FUR, 0.7), 1.0)
    p.line([(40, 8), (70, 8)], shade(WOLF_FUR, 1.25), 1.6)  # light on the back
    return p.done()


def draw_wolf_head():
    p = Part(56, 46)
    p.poly([(12, 4), (18, 1), (22, 14)], WOLF_FUR)  # far ear
    p.poly([(4, 20), (10, 10), (26, 8), (38, 14), (54, 24), (52, 32), (36, 36), (24, 42), (10, 36)], WOLF_FUR)
    gradient_overlay(p, 0, 90)
    p.poly([(22, 10), (26, 0), (32, 12)], WOLF_FUR)  # near ear
    p.poly([(25, 7), (27, 3), (29.5, 10)], (230, 170, 180, 255), outline=None)
    p.poly([(26, 30), (40, 27), (53, 30), (40, 35), (28, 38)], WOLF_BELLY, width=0.8)  # muzzle
    p.ellipse((50, 22, 56, 28), (60, 50, 70, 255))  # nose
    p.ellipse((30, 15, 40, 23), (255, 255, 255, 255), width=1.0)
    p.ellipse((33, 16, 40, 23), WOLF_EYE, outline=None)
    p.ellipse((35, 17, 39, 22), (60, 40, 30, 255), outline=None)
    p.ellipse((35, 17, 37, 19), (255, 255, 255, 255), outline=None)
    p.line([(29, 14), (36, 12.5), (41, 15)], OUTLINE, 1.3)
    p.line([(40, 34), (50, 31)], OUTLINE, 1.0)  # mouth
    p.line([(8, 22), (14, 16)], shade(WOLF_FUR, 1.3), 1.4)
    return p.done()


def draw_wolf_tail():
    p = Part(46, 22)
    p.poly([(44, 10), (34, 4), (18, 2), (4, 6), (1, 12), (8, 16), (22, 19), (36, 16)], WOLF_FUR)
    gradient_overlay(p, 0, 100)
    p.poly([(1, 12), (4, 6), (10, 5), (9, 14)], WOLF_BELLY, width=0.8)  # pale tip
    return p.done()


def draw_wolf_leg():
    p = Part(14, 40)
    p.rect((2, 0.5, 12, 34), WOLF_FUR, radius=5)
    gradient_overlay(p, 0, 90)
    p.poly([(1.5, 31), (12.5, 31), (13.5, 39), (1, 39)], WOLF_BELLY, width=1.0)  # paw
    p.line([(5, 36), (5, 39)], OUTLINE, 0.8)
    p.line([(9, 36), (9, 39)], OUTLINE, 0.8)
    return p.done()


def wolf_rig(images):
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": 42},
             {"name": "head", "parent": "body", "x": 38, "y": 12},
             {"name": "tail", "parent": "body", "x": -38, "y": 8}]
    for leg, x in (("leg_hb", -30), ("leg_hf", -24), ("leg_fb", 22), ("leg_ff", 28)):
        bones.append({"name": leg, "parent": "body", "x": x, "y": -6, "length": 36, "rotation": -90})
    back = "b4b0c8ff"
    order = [("leg_hb", "leg", back), ("leg_fb", "leg", back), ("tail", "tail", None), ("body", "body", None),
             ("leg_hf", "leg", None), ("leg_ff", "leg", None), ("head", "head", None)]
    slots, skin = [], {}
    for slot, att, colour in order:
        img = images[att]
        w, h = img.size
        if att == "leg":
            a = region(att, img, x=h / 2 - 4, rotation=90)
        elif att == "head":
            a = region(att, img, x=12, y=4)
        elif att == "tail":
            a = region(att, img, x=-w / 2 + 4, y=4)
        else:
            a = region(att, img)
        skin[slot] = {att: a}
        s = {"name": slot, "bone": slot, "attachment": att}
        if colour:
            s["color"] = colour
        slots.append(s)
    return bones, slots, skin


def wolf_animations():
    bez = [0.25, 0, 0.75, 1]
    legs = lambda a: {"leg_ff": [(0, a), (0.5, -a), (1, a)], "leg_hb": [(0, a), (0.5, -a), (1, a)],
                      "leg_fb": [(0, -a), (0.5, a), (1, -a)], "leg_hf": [(0, -a), (0.5, a), (1, -a)]}
    red = {s: {"color": [{"time": 0, "color": "ff9090ff"}, {"time": 0.3, "color": "ffffffff"}]}
           for s in ("body", "head", "tail")}
    return {
        "wait": animation(1.2, rot={"head": swing(0, 4), "tail": [(0, 6), (0.25, -6), (0.5, 6), (0.75, -6), (1, 6)]},
                          scale={"body": swing((1, 1), (1.02, 1.04))}, curve=bez),
        "walk": animation(0.7, rot=dict(legs(22), head=swing(0, -3), tail=swing(8, -4)),
                          move={"body": [(0, (0, 0)), (0.25, (0, 2)), (0.5, (0, 0)), (0.75, (0, 2)), (1, (0, 0))]}),
        "run": animation(0.45, rot=dict(legs(40), head=swing(-4, -8), tail=swing(14, 4), body=swing(-4, 4)),
                         move={"body": [(0, (0, 0)), (0.25, (0, 6)), (0.5, (0, 0)), (0.75, (0, 6)), (1, (0, 0))]}),
        "jump": animation(0.4, rot={"leg_ff": swing(50, 55), "leg_fb": swing(40, 45), "leg_hf": swing(-50, -55),
                                    "leg_hb": swing(-40, -45), "body": swing(10, 8), "tail": swing(20, 24)}),
        "damage": animation(0.4, rot={"body": [(0, 0), (0.2, 10), (1, 0)], "head": [(0, 0), (0.2, 24), (1, 0)]},
                            move={"body": [(0, (0, 0)), (0.2, (-8, 2)), (1, (0, 0))]}, colour=red),
        "kizetsu": animation(0.7, rot={"body": [(0, 0), (0.6, -8), (1, -6)], "head": [(0, 0), (0.6, -30), (1, -26)],
                                       "leg_ff": [(0, 0), (1, 70)], "leg_fb": [(0, 0), (1, 60)],
                                       "leg_hf": [(0, 0), (1, 70)], "leg_hb": [(0, 0), (1, 60)],
                                       "tail": [(0, 0), (1, -20)]},
                             move={"body": [(0, (0, 0)), (0.6, (0, -26)), (1, (0, -28))]}, curve=bez),
        "attack1": animation(0.6, rot={"body": [(0, 0), (0.3, 8), (0.5, -10), (1, 0)],
                                       "head": [(0, 0), (0.3, 16), (0.5, -20), (1, 0)],
                                       "leg_ff": [(0, 0), (0.3, -20), (0.5, 50), (1, 0)],
                                       "leg_hb": [(0, 0), (0.3, 20), (0.5, -40), (1, 0)]},
                             move={"body": [(0, (0, 0)), (0.3, (-8, -4)), (0.5, (28, 10)), (1, (0, 0))]},
                             events=[(0.5, "hit")], curve=bez),
        "cast": animation(1.0, rot={"head": [(0, 0), (0.4, 38), (0.8, 40), (1, 0)],
                                    "body": [(0, 0), (0.4, 12), (0.8, 12), (1, 0)],
                                    "tail": [(0, 0), (0.4, 20), (1, 0)]},
                          events=[(0.6, "cast")], curve=bez),
    }


# ----- the treant, master of the forest ------------------------------------------------

BARK = (150, 108, 80, 255)
LEAVES = (104, 168, 96, 255)
GLOW = (255, 226, 130, 255)


def draw_treant_trunk():
    p = Part(62, 88)
    p.poly([(12, 1), (50, 1), (54, 50), (60, 86), (2, 86), (8, 50)], BARK)
    gradient_overlay(p, 0, 120)
    for x, y0, y1 in ((18, 6, 40), (30, 50, 82), (44, 8, 30), (14, 56, 80)):
        p.line([(x, y0), (x + 2, y1)], shade(BARK, 0.7), 1.1)  # bark grain
    # The face looks to the right, under the crown.
    p.ellipse((30, 18, 42, 28), (70, 46, 36, 255), width=1.0)
    p.ellipse((33, 20, 40, 26), GLOW, outline=None)
    p.ellipse((44, 18, 54, 28), (70, 46, 36, 255), width=1.0)
    p.ellipse((46, 20, 52, 26), GLOW, outline=None)
    p.line([(29, 16), (41, 18)], shade(BARK, 0.55), 1.6)  # heavy brows
    p.line([(44, 18), (54, 15)], shade(BARK, 0.55), 1.6)
    p.poly([(34, 36), (50, 35), (48, 42), (36, 42)], (60, 38, 30, 255), width=1.0)  # mouth
    p.ellipse((20, 60, 28, 68), shade(BARK, 0.6), width=0.8)  # a knot
    return p.done()


def draw_treant_crown():
    p = Part(124, 92)
    dark, light = shade(LEAVES, 0.78), shade(LEAVES, 1.18)
    for box in ((4, 30, 48, 78), (30, 8, 84, 58), (70, 22, 120, 74), (24, 44, 100, 90)):
        p.ellipse(box, dark)
    for box in ((12, 34, 50, 68), (36, 12, 80, 50), (72, 28, 112, 64), (38, 48, 92, 82)):
        p.ellipse(box, LEAVES, outline=None)
    for box in ((40, 16, 58, 28), (78, 32, 92, 42), (18, 40, 30, 48)):
        p.ellipse(box, light, outline=None)  # sunlit leaves
    for x, y in ((30, 62), (62, 30), (96, 54), (58, 70)):
        p.ellipse((x, y, x + 6, y + 6), (246, 150, 170, 255), width=0.8)  # blossoms
    return p.done()


def draw_treant_branch():
    p = Part(20, 60)
    p.poly([(4, 1), (16, 1), (14, 44), (10, 50), (6, 44)], BARK)
    gradient_overlay(p, 0, 90)
    p.poly([(6, 42), (1, 58), (6, 52), (9, 59), (12, 52), (18, 58), (14, 42)], shade(BARK, 0.85))  # twig fingers
    p.ellipse((12, 8, 19, 16), LEAVES, width=0.8)
    return p.done()


def draw_treant_root():
    p = Part(26, 34)
    p.poly([(6, 1), (18, 1), (19, 22), (25, 32), (14, 30), (10, 33), (1, 31), (5, 22)], shade(BARK, 0.9))
    gradient_overlay(p, 0, 90)
    p.line([(10, 4), (11, 24)], shade(BARK, 0.6), 1.0)
    return p.done()


def treant_rig(images):
    bones = [{"name": "root"}, {"name": "trunk", "parent": "root", "y": 62},
             {"name": "crown", "parent": "trunk", "x": -4, "y": 82},
             {"name": "arm_b", "parent": "trunk", "x": -16, "y": 30, "length": 50, "rotation": -110},
             {"name": "arm_f", "parent": "trunk", "x": 18, "y": 26, "length": 50, "rotation": -70},
             {"name": "root_b", "parent": "trunk", "x": -12, "y": -36, "length": 30, "rotation": -90},
             {"name": "root_f", "parent": "trunk", "x": 12, "y": -36, "length": 30, "rotation": -90}]
    back = "b4b0c8ff"
    order = [("arm_b", "branch", back), ("root_b", "root", back), ("root_f", "root", None), ("trunk", "trunk", None),
             ("crown", "crown", None), ("arm_f", "branch", None)]
    slots, skin = [], {}
    for slot, att, colour in order:
        img = images[att]
        w, h = img.size
        if att in ("branch", "root"):
            a = region(att, img, x=h / 2 - 4, rotation=90)
        else:
            a = region(att, img)
        skin[slot] = {att: a}
        s = {"name": slot, "bone": slot, "attachment": att}
        if colour:
            s["color"] = colour
        slots.append(s)
    return bones, slots, skin


def treant_animations():
    bez = [0.25, 0, 0.75, 1]
    red = {s: {"color": [{"time": 0, "color": "ff9090ff"}, {"time": 0.3, "color": "ffffffff"}]}
           for s in ("trunk", "crown")}
    step = lambda a: {"root_f": [(0, a), (0.5, -a), (1, a)], "root_b": [(0, -a), (0.5, a), (1, -a)]}
    return {
        "wait": animation(2.0, rot={"crown": swing(-2, 3), "trunk": swing(0, 1.5), "arm_f": swing(0, 6),
                                    "arm_b": swing(0, -5)}, curve=bez),
        "walk": animation(1.2, rot=dict(step(16), trunk=[(0, -3), (0.25, 0), (0.5, 3), (0.75, 0), (1, -3)],
                                        arm_f=swing(-8, 8), arm_b=swing(8, -8), crown=swing(2, -2)),
                          move={"trunk": [(0, (0, 0)), (0.25, (0, 3)), (0.5, (0, 0)), (0.75, (0, 3)), (1, (0, 0))]}),
        "run": animation(0.8, rot=dict(step(26), trunk=[(0, -6), (0.5, 2), (1, -6)], arm_f=swing(-16, 16),
                                       arm_b=swing(16, -16)),
                         move={"trunk": [(0, (0, 0)), (0.25, (0, 5)), (0.5, (0, 0)), (0.75, (0, 5)), (1, (0, 0))]}),
        "jump": animation(0.5, rot={"root_f": swing(30, 34), "root_b": swing(-30, -34), "arm_f": swing(40, 44),
                                    "arm_b": swing(-40, -44)}),
        "damage": animation(0.5, rot={"trunk": [(0, 0), (0.2, 8), (1, 0)], "crown": [(0, 0), (0.2, 6), (1, 0)],
                                      "arm_f": [(0, 0), (0.2, -30), (1, 0)]},
                            move={"trunk": [(0, (0, 0)), (0.2, (-6, 0)), (1, (0, 0))]}, colour=red),
        "kizetsu": animation(1.0, rot={"trunk": [(0, 0), (0.7, 78), (1, 84)], "crown": [(0, 0), (1, 10)],
                                       "arm_f": [(0, 0), (1, -40)], "arm_b": [(0, 0), (1, 40)]},
                             move={"trunk": [(0, (0, 0)), (0.7, (-40, -44)), (1, (-44, -50))]}, curve=bez),
        "attack1": animation(0.9, rot={"arm_f": [(0, 0), (0.4, 150), (0.6, -20), (1, 0)],
                                       "trunk": [(0, 0), (0.4, 8), (0.6, -12), (1, 0)],
                                       "crown": [(0, 0), (0.4, 4), (0.6, -6), (1, 0)]},
                             move={"trunk": [(0, (0, 0)), (0.6, (10, -4)), (1, (0, 0))]},
                             events=[(0.6, "hit")], curve=bez),
        "cast": animation(1.2, rot={"arm_f": [(0, 0), (0.4, 110), (0.8, 120), (1, 0)],
                                    "arm_b": [(0, 0), (0.4, -110), (0.8, -120), (1, 0)],
                                    "crown": [(0, 0), (0.5, -4), (1, 0)]},
                          colour={"crown": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.6, "color": "d0ffb0ff"},
                                                      {"time": 1.2, "color": "ffffffff"}]}},
                          events=[(0.6, "cast")], curve=bez),
    }


MONSTER_INI = """_wait=wait
_walk=walk
_run=run
_jump=jump
_land=wait
_damage=damage
_kizetsu=kizetsu
_attackMax=1
_speed=2.0
"""


def write_monster(name, images, rig, anims, size):
    page, atlas = pack(images, name + ".png", size)
    page.save(os.path.join(SPRITE, name + ".png"), optimize=True)
    with open(os.path.join(SPRITE, name + ".atlas"), "w", encoding="utf-8") as f:
        f.write(atlas)
    bones, slots, skin = rig(images)
    write_skeleton(name, bones, slots, skin, anims)


# ----- atlas -------------------------------------------------------------------

def pack(parts, page_name, size=256):
    """Shelf packing, tallest first; returns the page and its atlas text."""
    order = sorted(parts.items(), key=lambda kv: -kv[1].size[1])
    page = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    x = y = shelf = 0
    lines = ["", page_name, "size: %d,%d" % (size, size), "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name, img in order:
        w, h = img.size
        if x + w + 2 > size:
            x, y, shelf = 0, y + shelf + 2, 0
        if y + h > size:
            raise SystemExit("atlas page %s is full" % page_name)
        page.paste(img, (x, y))
        lines += [name, "  rotate: false", "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h),
                  "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
        x += w + 2
        shelf = max(shelf, h)
    return page, "\n".join(lines) + "\n"


# ----- rigs and animations ---------------------------------------------------------

def region(name, img, x=0.0, y=0.0, rotation=0.0):
    w, h = img.size
    return {"name": name, "x": round(x, 2), "y": round(y, 2), "rotation": rotation, "width": w, "height": h}


def humanoid(c, images):
    """Bones in y-up skeleton space, feet at the root, facing right."""
    bones = [
        {"name": "root"},
        {"name": "hip", "parent": "root", "y": 66},
        {"name": "torso", "parent": "hip", "length": 42, "rotation": 90},
        {"name": "head", "parent": "torso", "x": 40, "length": 40},
        {"name": "arm_b", "parent": "torso", "x": 36, "y": 4, "length": 26, "rotation": 180},
        {"name": "forearm_b", "parent": "arm_b", "x": 26, "length": 26},
        {"name": "arm_f", "parent": "torso", "x": 36, "y": -2, "length": 26, "rotation": 180},
        {"name": "forearm_f", "parent": "arm_f", "x": 26, "length": 26},
        {"name": "weapon", "parent": "forearm_f", "x": 24, "rotation": 90},
        {"name": "thigh_b", "parent": "hip", "x": -4, "length": 32, "rotation": -90},
        {"name": "shin_b", "parent": "thigh_b", "x": 32, "length": 36},
        {"name": "thigh_f", "parent": "hip", "x": 4, "length": 32, "rotation": -90},
        {"name": "shin_f", "parent": "thigh_f", "x": 32, "length": 36},
    ]
    back = "b4b0c8ff"  # the far limbs sit in shadow
    slots = [
        ("arm_b", "arm_b", "upper_arm", back), ("forearm_b", "forearm_b", "forearm", back),
        ("thigh_b", "thigh_b", "thigh", back), ("shin_b", "shin_b", "shin", back),
        ("thigh_f", "thigh_f", "thigh", None), ("shin_f", "shin_f", "shin", None),
        ("torso", "torso", "torso", None),
    ]
    if c.get("skirt"):
        slots.append(("skirt", "hip", "skirt", None))
    slots += [("head", "head", "head", None), ("arm_f", "arm_f", "upper_arm", None),
              ("weapon", "weapon", "weapon", None), ("forearm_f", "forearm_f", "forearm", None)]
    skin = {}
    for slot, bone, att, colour in slots:
        img = images[att]
        w, h = img.size
        if att == "head":
            a = region(att, img, x=22, y=-4, rotation=-90)
        elif att == "torso":
            a = region(att, img, x=20, rotation=-90)
        elif att == "skirt":
            a = region(att, img, x=0, y=-h / 2 + 8)
        elif att == "weapon":
            grip = {"sword": 70, "staff": 62, "dagger": 41}[c["weapon"]]
            a = region(att, img, x=h / 2 - (h - grip), rotation=-90)
        elif att == "shin":
            a = region(att, img, x=h / 2 - 2, y=-(w / 2 - 8), rotation=90)
        else:
            a = region(att, img, x=h / 2 - 2, rotation=90)
        skin[slot] = {att: a}
        s = {"name": slot, "bone": bone, "attachment": att}
        if colour:
            s["color"] = colour
        slot_list = skin.setdefault("_slots", [])
        slot_list.append(s)
    slot_list = skin.pop("_slots")
    ik = []
    if c.get("cape"):
        add_cape(bones, slot_list, skin, ik, images["cape"])
    return bones, slot_list, skin, ik


# The cape's six points in the torso's space (x up the back, y towards the back),
# round its outline from the top front; its picture's left edge is the front.
CAPE_POINTS = [(36, 12), (36, 20), (12, 30), (-14, 38), (-14, 16), (12, 14)]
CAPE_UVS = [(0, 0), (1, 0), (1, 0.5), (1, 1), (0, 1), (0, 0.5)]


def add_cape(bones, slots, skin, ik, img):
    """A mesh cape behind everything, and the front leg planted by IK on a foot target."""
    w, h = img.size
    slots.insert(0, {"name": "cape", "bone": "torso", "attachment": "cape"})
    skin["cape"] = {"cape": {"type": "mesh", "uvs": [v for uv in CAPE_UVS for v in uv],
                             "triangles": [0, 1, 5, 1, 2, 5, 5, 2, 4, 2, 3, 4], "hull": 6,
                             "vertices": [v for pt in CAPE_POINTS for v in pt], "width": w, "height": h}}
    bones.append({"name": "foot_f", "parent": "root", "x": 4})
    # The knee bends forward: clockwise from the thigh, with y up and the figure facing right.
    ik.append({"name": "leg_f", "bones": ["thigh_f", "shin_f"], "target": "foot_f", "bendPositive": False, "mix": 0})


def cape_walk(anims, duration):
    """The walk plants the front foot by IK and the cape's lower points sway; every other animation leaves the leg
    to its own keys."""
    for name, a in anims.items():
        a["ik"] = {"leg_f": [{"time": 0, "mix": 1 if name == "walk" else 0}]}
    walk = anims["walk"]
    # The foot target, from its setup (4, 0): on the ground from the front to the back, then lifted forward.
    # The hip rises 2 at the quarters; every place stays within the leg's reach.
    steps = [(0, (12, 0)), (0.25, (-3, 1)), (0.5, (-16, 0)), (0.75, (-3, 8)), (1, (12, 0))]
    walk["bones"]["foot_f"] = {"translate": keys([(t * duration, v) for t, v in steps], kind="translate")}
    # Offsets of points 2 to 5 (from the cape's fifth number on): back at the ends, forward at half way.
    still = [0, 3, 0, 7, 0, 7, 0, 3]
    swayed = [2, -3, 3, -8, 3, -8, 2, -3]
    walk["ffd"] = {"default": {"cape": {"cape": [
        {"time": 0, "offset": 4, "vertices": still, "curve": [0.25, 0, 0.75, 1]},
        {"time": round(0.5 * duration, 3), "offset": 4, "vertices": swayed, "curve": [0.25, 0, 0.75, 1]},
        {"time": duration, "offset": 4, "vertices": still}]}}}


def keys(times_values, curve=None, kind="rotate"):
    out = []
    for t, v in times_values:
        k = {"time": round(t, 3)}
        if kind == "rotate":
            k["angle"] = v
        else:
            k["x"], k["y"] = v
        if curve:
            k["curve"] = curve
        out.append(k)
    return out


def animation(duration, rot=None, move=None, events=None, colour=None, curve=None, scale=None):
    """rot: bone -> [(time, angle)], move: bone -> [(time, (x, y))]; times as shares of the duration."""
    bones = {}
    for bone, tv in (rot or {}).items():
        bones.setdefault(bone, {})["rotate"] = keys([(t * duration, v) for t, v in tv], curve)
    for bone, tv in (move or {}).items():
        bones.setdefault(bone, {})["translate"] = keys([(t * duration, v) for t, v in tv], curve, "translate")
    for bone, tv in (scale or {}).items():
        bones.setdefault(bone, {})["scale"] = keys([(t * duration, v) for t, v in tv], curve, "translate")
    a = {"bones": bones}
    if events:
        a["events"] = [{"time": round(t * duration, 3), "name": n} for t, n in events]
    if colour:
        a["slots"] = colour
    return a


def swing(a, b, steps=(0, 0.5, 1)):
    return [(steps[0], a), (steps[1], b), (steps[2], a)]


def humanoid_animations(c):
    bez = [0.25, 0, 0.75, 1]
    w = c["weapon"]
    raise_w = 20 if w == "staff" else 0
    anims = {
        "wait": animation(1.4, rot={"torso": swing(0, -2), "head": swing(0, 3), "arm_f": swing(0, 4),
                                    "arm_b": swing(0, -3), "forearm_f": swing(20 + raise_w, 26 + raise_w)},
                          move={"hip": swing((0, 0), (0, -1.5))}, curve=bez),
        "walk": animation(0.8, rot={"thigh_f": [(0, 25), (0.5, -25), (1, 25)], "thigh_b": [(0, -25), (0.5, 25), (1, -25)],
                                    "shin_f": [(0, -5), (0.25, -40), (0.5, -5), (0.75, -10), (1, -5)],
                                    "shin_b": [(0, -5), (0.25, -10), (0.5, -5), (0.75, -40), (1, -5)],
                                    "arm_f": [(0, -20), (0.5, 20), (1, -20)], "arm_b": [(0, 20), (0.5, -20), (1, 20)],
                                    "forearm_f": swing(20, 30), "torso": swing(-3, -5)},
                          move={"hip": [(0, (0, 0)), (0.25, (0, 2)), (0.5, (0, 0)), (0.75, (0, 2)), (1, (0, 0))]}),
        "run": animation(0.5, rot={"thigh_f": [(0, 45), (0.5, -40), (1, 45)], "thigh_b": [(0, -40), (0.5, 45), (1, -40)],
                                   "shin_f": [(0, -20), (0.25, -80), (0.5, -10), (0.75, -30), (1, -20)],
                                   "shin_b": [(0, -10), (0.25, -30), (0.5, -20), (0.75, -80), (1, -10)],
                                   "arm_f": [(0, -40), (0.5, 45), (1, -40)], "arm_b": [(0, 45), (0.5, -40), (1, 45)],
                                   "forearm_f": swing(60, 80), "forearm_b": swing(60, 80),
                                   "torso": swing(-14, -16), "head": swing(8, 6)},
                         move={"hip": [(0, (0, -2)), (0.25, (0, 4)), (0.5, (0, -2)), (0.75, (0, 4)), (1, (0, -2))]}),
        "jump": animation(0.4, rot={"thigh_f": swing(50, 55), "shin_f": swing(-80, -85), "thigh_b": swing(15, 20),
                                    "shin_b": swing(-50, -55), "arm_f": swing(110, 120), "arm_b": swing(140, 150),
                                    "forearm_f": swing(30, 20), "torso": swing(-4, -6)}),
        "fall": animation(0.4, rot={"thigh_f": swing(20, 24), "shin_f": swing(-20, -25), "thigh_b": swing(-10, -6),
                                    "shin_b": swing(-15, -20), "arm_f": swing(60, 70), "arm_b": swing(80, 90),
                                    "torso": swing(3, 5)}),
        "land": animation(0.3, rot={"thigh_f": [(0, 40), (0.4, 45), (1, 0)], "shin_f": [(0, -70), (0.4, -80), (1, 0)],
                                    "thigh_b": [(0, 30), (0.4, 35), (1, 0)], "shin_b": [(0, -60), (0.4, -70), (1, 0)],
                                    "torso": [(0, -12), (1, 0)]},
                          move={"hip": [(0, (0, -12)), (0.4, (0, -14)), (1, (0, 0))]}, curve=bez),
        "backstep": animation(0.5, rot={"torso": [(0, 0), (0.3, 14), (1, 8)], "thigh_f": [(0, 0), (0.3, 30), (1, 20)],
                                        "shin_f": [(0, 0), (0.3, -30), (1, -20)], "thigh_b": [(0, 0), (0.3, -20), (1, -10)],
                                        "arm_f": [(0, 0), (0.3, -30), (1, -20)], "arm_b": [(0, 0), (0.3, -40), (1, -30)]},
                              curve=bez),
        "guard": animation(0.25, rot={"arm_f": [(0, 0), (1, 75)], "forearm_f": [(0, 20), (1, 70)],
                                      "weapon": [(0, 0), (1, 35)], "torso": [(0, 0), (1, -6)],
                                      "thigh_f": [(0, 0), (1, 20)], "shin_f": [(0, 0), (1, -25)],
                                      "thigh_b": [(0, 0), (1, -15)]},
                           move={"hip": [(0, (0, 0)), (1, (0, -4))]}, curve=bez),
        "damage": animation(0.4, rot={"torso": [(0, 0), (0.2, 22), (1, 6)], "head": [(0, 0), (0.2, 18), (1, 5)],
                                      "arm_f": [(0, 0), (0.2, -40), (1, -10)], "arm_b": [(0, 0), (0.2, -50), (1, -15)],
                                      "thigh_f": [(0, 0), (0.2, 15), (1, 5)]},
                            move={"hip": [(0, (0, 0)), (0.2, (-6, 0)), (1, (0, 0))]},
                            colour={"torso": {"color": [{"time": 0, "color": "ff9090ff"}, {"time": 0.3, "color": "ffffffff"}]},
                                    "head": {"color": [{"time": 0, "color": "ff9090ff"}, {"time": 0.3, "color": "ffffffff"}]}}),
        "kizetsu": animation(0.7, rot={"hip": [(0, 0), (0.5, 85), (1, 90)], "head": [(0, 0), (0.6, 20), (1, 10)],
                                       "arm_f": [(0, 0), (0.6, -60), (1, -80)], "arm_b": [(0, 0), (0.6, -40), (1, -70)],
                                       "thigh_f": [(0, 0), (0.6, 30), (1, 10)], "shin_f": [(0, 0), (0.6, -40), (1, -10)]},
                             move={"hip": [(0, (0, 0)), (0.5, (-20, -40)), (1, (-30, -52))]}, curve=bez),
        "revive": animation(0.8, rot={"hip": [(0, 90), (0.5, 40), (1, 0)], "head": [(0, 10), (1, 0)],
                                      "arm_f": [(0, -80), (0.6, 10), (1, 0)], "arm_b": [(0, -70), (1, 0)],
                                      "thigh_f": [(0, 10), (0.5, 50), (1, 0)], "shin_f": [(0, -10), (0.5, -70), (1, 0)]},
                            move={"hip": [(0, (-30, -52)), (0.5, (-10, -20)), (1, (0, 0))]}, curve=bez),
        "win": animation(1.0, rot={"arm_f": [(0, 0), (0.3, 165), (1, 160)], "forearm_f": [(0, 20), (0.3, 10), (1, 15)],
                                   "arm_b": [(0, 0), (0.3, -30), (1, -25)], "head": [(0, 0), (0.3, 12), (1, 10)],
                                   "thigh_f": [(0, 0), (0.3, 20), (1, 5)], "shin_f": [(0, 0), (0.3, -40), (1, -5)]},
                         move={"hip": [(0, (0, 0)), (0.3, (0, 12)), (0.6, (0, 0)), (1, (0, 0))]}, curve=bez),
        "cast": animation(1.0, rot={"arm_f": [(0, 0), (0.3, 70), (0.6, 100), (1, 0)],
                                    "arm_b": [(0, 0), (0.3, 60), (0.6, 90), (1, 0)],
                                    "forearm_f": [(0, 20), (0.6, 10), (1, 20)], "head": [(0, 0), (0.6, 8), (1, 0)],
                                    "torso": [(0, 0), (0.3, 4), (0.6, -6), (1, 0)]},
                          events=[(0.6, "cast")],
                          colour={"weapon": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.6, "color": "c0f0ffff"},
                                                       {"time": 1.0, "color": "ffffffff"}]}}, curve=bez),
        "useitem": animation(0.6, rot={"arm_b": [(0, 0), (0.4, 120), (1, 0)], "forearm_b": [(0, 0), (0.4, 60), (1, 0)],
                                       "head": [(0, 0), (0.4, 10), (1, 0)]}, curve=bez),
        "attack1": animation(0.5, rot={"arm_f": [(0, 0), (0.2, -60), (0.45, 100), (1, 20)],
                                       "forearm_f": [(0, 20), (0.2, 40), (0.45, 0), (1, 20)],
                                       "torso": [(0, 0), (0.2, 8), (0.45, -14), (1, 0)],
                                       "thigh_f": [(0, 0), (0.45, 30), (1, 0)], "shin_f": [(0, 0), (0.45, -20), (1, 0)]},
                             events=[(0.45, "hit")], curve=bez),
        "attack2": animation(0.5, rot={"arm_f": [(0, 100), (0.2, 140), (0.45, -20), (1, 0)],
                                       "forearm_f": [(0, 0), (0.45, 30), (1, 20)],
                                       "torso": [(0, -10), (0.2, 4), (0.45, -18), (1, 0)],
                                       "thigh_b": [(0, 0), (0.45, -30), (1, 0)]},
                             events=[(0.45, "hit")], curve=bez),
        "attack3": animation(0.7, rot={"arm_f": [(0, 0), (0.35, 170), (0.6, -10), (1, 0)],
                                       "forearm_f": [(0, 20), (0.35, 0), (0.6, 10), (1, 20)],
                                       "torso": [(0, 0), (0.35, 10), (0.6, -22), (1, 0)],
                                       "thigh_f": [(0, 0), (0.35, 50), (0.6, 20), (1, 0)],
                                       "shin_f": [(0, 0), (0.35, -70), (0.6, -20), (1, 0)]},
                             move={"hip": [(0, (0, 0)), (0.35, (4, 18)), (0.6, (8, -6)), (1, (0, 0))]},
                             events=[(0.6, "hit")], curve=bez),
        "jump_attack": animation(0.5, rot={"arm_f": [(0, 150), (0.4, -30), (1, 0)], "torso": [(0, 6), (0.4, -20), (1, 0)],
                                           "thigh_f": swing(50, 40), "shin_f": swing(-80, -60),
                                           "thigh_b": swing(15, 10), "shin_b": swing(-50, -40)},
                                 events=[(0.4, "hit")], curve=bez),
    }
    if c.get("cape"):
        cape_walk(anims, 0.8)
    return anims


def slime_animations():
    bez = [0.25, 0, 0.75, 1]
    squash = lambda a, b: [(0, (1, 1)), (0.5, (a, b)), (1, (1, 1))]
    return {
        "wait": animation(1.0, scale={"body": squash(1.06, 0.94)}, move={"face": swing((0, 0), (0, -2))}, curve=bez),
        "walk": animation(0.6, scale={"body": [(0, (1.1, 0.88)), (0.4, (0.92, 1.1)), (1, (1.1, 0.88))]},
                          move={"body": [(0, (0, 0)), (0.4, (0, 14)), (1, (0, 0))]}, curve=bez),
        "run": animation(0.4, scale={"body": [(0, (1.12, 0.86)), (0.4, (0.9, 1.12)), (1, (1.12, 0.86))]},
                         move={"body": [(0, (0, 0)), (0.4, (0, 20)), (1, (0, 0))]}, curve=bez),
        "jump": animation(0.4, scale={"body": swing((0.9, 1.14), (0.92, 1.12))}),
        "damage": animation(0.4, scale={"body": [(0, (1, 1)), (0.2, (1.25, 0.75)), (1, (1, 1))]},
                            move={"body": [(0, (0, 0)), (0.2, (-8, 0)), (1, (0, 0))]},
                            colour={"body": {"color": [{"time": 0, "color": "ff8080ff"}, {"time": 0.3, "color": "ffffffff"}]}}),
        "kizetsu": animation(0.8, scale={"body": [(0, (1, 1)), (1, (1.5, 0.3))]},
                             colour={"face": {"attachment": [{"time": 0.3, "name": None}]}}, curve=bez),
        "attack1": animation(0.6, scale={"body": [(0, (1, 1)), (0.3, (1.2, 0.8)), (0.5, (0.85, 1.15)), (1, (1, 1))]},
                             move={"body": [(0, (0, 0)), (0.3, (-6, 0)), (0.5, (26, 10)), (1, (0, 0))]},
                             events=[(0.5, "hit")], curve=bez),
    }


def write_skeleton(name, bones, slots, skin, anims, events=("hit", "cast"), ik=None):
    data = {"skeleton": {"spine": "2.1.27", "images": "./"}, "bones": bones, "slots": slots}
    if ik:
        data["ik"] = ik
    data.update({"skins": {"default": skin}, "events": {e: {} for e in events}, "animations": anims})
    with open(os.path.join(SPRITE, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
        f.write("\n")


CHARACTERS = {
    "rinsya": dict(hair=(196, 184, 236, 255), eye=(130, 90, 200, 255), hairstyle="long", ribbon=(255, 245, 250, 255),
                   cloth=(246, 240, 246, 255), trim=(200, 70, 80, 255), sleeve=(246, 240, 246, 255),
                   glove=(120, 60, 70, 255), legs=(64, 62, 100, 255), boots=(132, 86, 66, 255), weapon="sword",
                   skirt="short", skirt_color=(200, 70, 80, 255), bare_arms=True),
    "kaede": dict(hair=(214, 120, 70, 255), eye=(70, 150, 110, 255), hairstyle="short",
                  cloth=(126, 98, 170, 255), trim=(232, 196, 110, 255), sleeve=(126, 98, 170, 255),
                  glove=(232, 196, 110, 255), legs=(80, 64, 110, 255), boots=(70, 56, 90, 255), weapon="staff",
                  skirt="long", skirt_color=(126, 98, 170, 255), long_legs=True),
    "sora": dict(hair=(126, 196, 228, 255), eye=(70, 130, 210, 255), hairstyle="short",
                 cloth=(90, 170, 150, 255), trim=(240, 236, 220, 255), sleeve=(90, 170, 150, 255),
                 glove=(70, 70, 90, 255), legs=(90, 84, 120, 255), boots=(96, 74, 60, 255), weapon="dagger",
                 long_legs=True, cape=(70, 84, 140, 255)),
}

# Each adventurer's second look: a casual outfit over the same body, hair and weapon.
ALT_OUTFITS = {
    "rinsya": dict(cloth=(92, 120, 176, 255), trim=(246, 240, 246, 255), sleeve=(92, 120, 176, 255),
                   skirt_color=(60, 72, 120, 255), glove=(60, 72, 120, 255)),
    "kaede": dict(cloth=(236, 230, 214, 255), trim=(150, 92, 60, 255), sleeve=(236, 230, 214, 255),
                  skirt_color=(150, 92, 60, 255), glove=(150, 92, 60, 255)),
    "sora": dict(cloth=(214, 120, 90, 255), trim=(70, 70, 90, 255), sleeve=(214, 120, 90, 255)),
}

SPINE_INI_COMMON = """_wait=wait
_walk=walk
_run=run
_jump=jump
_land=land
_backstep=backstep
_damage=damage
_jump_attack=jump_attack
_guard=guard
_useitem=useitem
_kizetsu=kizetsu
_attackMax=3
_movespeed=1.5
_speed=2.0
_mix=wait@walk@0.12,walk@wait@0.12,walk@run@0.1,run@walk@0.1,run@wait@0.15,wait@run@0.1,land@wait@0.1,guard@wait@0.1
_charaWidth=1
_charaHeight=4
"""

# Columns of action.csv; motion lists are quoted because they hold commas.
ACTION_HEADER = ("# 行動: キャラ名,番号,名前,アニメ,ループ,開始移動,実行中移動,攻撃枠,種類,攻撃開始,攻撃長,"
                 "受付長,ノックバック,キャンセル,再ヒット,残像,連携,追撃,未使用,効果音,ヒット音,エフェクト,"
                 "ヒットエフェクト,弾,速度,ボイス")


def action_row(chara, number, text, anim, start="", running="", box=0, kind=1, ws=6, wo=3, wl=6, knock="b12",
               cancel=1, rehit=10, after=0, chain=0, follow=0, shot="", speed=1.0, hit_sound="", hit_effect="", loop=0):
    cells = [chara, str(number), text, anim, str(loop), start, running, str(box), str(kind), str(ws), str(wo), str(wl),
             knock, str(cancel), str(rehit), str(after), str(chain), str(follow), "", "", hit_sound, "", hit_effect,
             shot, "%g" % speed, ""]
    return ",".join('"%s"' % c if "," in c else c for c in cells)


def write_humanoid(name, c, parts):
    """Draws an adventurer's parts in the colours of c, and writes its atlas page, atlas and skeleton."""
    images = {k: f(c) for k, f in parts.items()}
    if c.get("skirt"):
        images["skirt"] = draw_skirt(c)
    if c.get("cape"):
        images["cape"] = draw_cape(c)
    page, atlas = pack(images, name + ".png")
    page.save(os.path.join(SPRITE, name + ".png"), optimize=True)
    with open(os.path.join(SPRITE, name + ".atlas"), "w", encoding="utf-8") as f:
        f.write(atlas)
    bones, slots, skin, ik = humanoid(c, images)
    write_skeleton(name, bones, slots, skin, humanoid_animations(c), ik=ik)


def main():
    os.makedirs(SPRITE, exist_ok=True)
    ini = ["# 骨格キャラクター: セクションはキャラ名、_defskel は sprite の骨格ファイル名 (拡張子なし)", ""]
    actions = [ACTION_HEADER]
    parts = {"head": draw_head, "torso": draw_torso, "upper_arm": draw_upper_arm, "forearm": draw_forearm,
             "thigh": draw_thigh, "shin": draw_shin, "weapon": draw_weapon}
    for name, c in CHARACTERS.items():
        write_humanoid(name, c, parts)
        # The second look that the equipment page switches to: the same rig in the outfit of ALT_OUTFITS.
        alt_name = name + "_alt"
        write_humanoid(alt_name, dict(c, **ALT_OUTFITS[name]), parts)
        ini += ["[%s]" % name, "_defskel=spine/%s" % name, "_defskel1=spine/%s" % alt_name, SPINE_INI_COMMON]
        hit = dict(hit_sound="hit_slash.wav", hit_effect="1#30#40")
        actions += [
            action_row(name, 1, "斬り", "attack1", start="f6", running="f1", box=0, ws=6, wo=3, wl=6, **hit),
            action_row(name, 2, "返し斬り", "attack2", start="f4", running="f1", box=0, ws=6, wo=3, wl=6, after=3,
                       **hit),
            action_row(name, 3, "跳び斬り", "attack3", start="f4", running="f2", box=1, ws=9, wo=4, wl=0,
                       knock="b30,j20", kind=2, after=4, **hit),
            action_row(name, 10, "詠唱", "cast", box=0, ws=999, wo=0, wl=0, knock="", kind=1,
                       shot="1#E#40#-60" if c["weapon"] == "staff" else ""),
            action_row(name, 15, "空中斬り", "jump_attack", box=1, ws=4, wo=4, wl=0, knock="b16,j10", **hit),
            # the techniques of the skill table
            action_row(name, 20, "斬り上げ", "attack3", start="f4", running="f2", box=1, ws=9, wo=4, wl=0,
                       knock="b10,j40", kind=2, after=3, rehit=20, hit_sound="hit_p01_c.wav", hit_effect="2#30#30"),
            action_row(name, 21, "烈風斬", "attack2", start="f8", running="f3", box=2, ws=4, wo=14, wl=0,
                       knock="b24,j16", kind=2, after=6, rehit=4, hit_sound="hit_p01_c.wav", hit_effect="2#30#30"),
            # the special move: the battle stops while it plays, so it goes on (looping, without a
            # chain or cancel) long enough for the cut-in's picture, which comes in from frame 31,
            # to be seen, and within the 90 frames every action keeps to
            action_row(name, 22, "奥義", "attack3", start="f8", running="f3", box=2, ws=4, wo=14, wl=66,
                       knock="b24,j16", kind=2, cancel=0, after=6, rehit=4, hit_sound="hit_p01_c.wav",
                       hit_effect="2#30#30", loop=1),
        ]
    # The monster.
    images = {"body": draw_slime_body(), "face": draw_slime_face()}
    page, atlas = pack(images, "slime.png", 128)
    page.save(os.path.join(SPRITE, "slime.png"), optimize=True)
    with open(os.path.join(SPRITE, "slime.atlas"), "w", encoding="utf-8") as f:
        f.write(atlas)
    bones = [{"name": "root"}, {"name": "body", "parent": "root", "y": 38}, {"name": "face", "parent": "body", "x": 12, "y": 0}]
    slots = [{"name": "body", "bone": "body", "attachment": "body"}, {"name": "face", "bone": "face", "attachment": "face"}]
    skin = {"body": {"body": region("body", images["body"])}, "face": {"face": region("face", images["face"])}}
    write_skeleton("slime", bones, slots, skin, slime_animations(), events=("hit",))
    ini += ["[slime]", "_defskel=spine/slime", "_wait=wait", "_walk=walk", "_run=run", "_jump=jump", "_land=wait",
            "_damage=damage", "_kizetsu=kizetsu", "_attackMax=1", "_movespeed=1.0", "_speed=2.0",
            "_mix=wait@walk@0.1,walk@wait@0.1", "_charaWidth=1", "_charaHeight=2", ""]
    actions.append(action_row("slime", 1, "体当たり", "attack1", start="", running="f2", box=1, ws=8, wo=4, wl=0,
                              knock="b14", cancel=0, hit_sound="hit_blunt.wav", hit_effect="3#20#30"))
    # The forest's wolves and its master.
    write_monster("wolf", {"body": draw_wolf_body(), "head": draw_wolf_head(), "tail": draw_wolf_tail(),
                           "leg": draw_wolf_leg()}, wolf_rig, wolf_animations(), 256)
    ini += ["[wolf]", "_defskel=spine/wolf", MONSTER_INI + "_movespeed=2.0\n_mix=wait@walk@0.1,walk@wait@0.1,"
            "walk@run@0.1,run@wait@0.12\n_charaWidth=2\n_charaHeight=2\n"]
    actions.append(action_row("wolf", 1, "噛みつき", "attack1", running="f3", box=1, ws=8, wo=4, wl=0, knock="b16",
                              cancel=0, hit_sound="hit_blunt.wav", hit_effect="1#20#30"))
    actions.append(action_row("wolf", 10, "遠吠え", "cast", box=0, ws=999, wo=0, wl=0, knock="", cancel=0))
    write_monster("treant", {"trunk": draw_treant_trunk(), "crown": draw_treant_crown(),
                             "branch": draw_treant_branch(), "root": draw_treant_root()},
                  treant_rig, treant_animations(), 256)
    ini += ["[treant]", "_defskel=spine/treant", MONSTER_INI + "_movespeed=0.75\n_mix=wait@walk@0.2,walk@wait@0.2\n"
            "_charaWidth=2\n_charaHeight=5\n"]
    actions.append(action_row("treant", 1, "枝の一撃", "attack1", running="f1", box=1, kind=2, ws=12, wo=5, wl=0,
                              knock="b30,j12", cancel=0, hit_sound="hit_blunt.wav", hit_effect="2#20#40"))
    actions.append(action_row("treant", 10, "森の呼び声", "cast", box=0, kind=2, ws=999, wo=0, wl=0, knock="",
                              cancel=0))
    with open(os.path.join(DATA, "spine.ini"), "w", encoding="utf-8") as f:
        f.write("\n".join(ini))
    with open(os.path.join(DATA, "action.csv"), "w", encoding="utf-8") as f:
        f.write("\n".join(actions) + "\n")


if __name__ == "__main__":
    main()

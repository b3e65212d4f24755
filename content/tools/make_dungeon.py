#!/usr/bin/env python3
"""Draws and builds the demo dungeon "翠の森" (dungeon 1): four rooms of a
forest and its ruins.

Writes
  content/data/dun1-<room>.tmx      Tiled maps (XML layer data; layer "kabe": 1 solid, 2 one-way floor)
  content/data/dungeon_kabe.png     the two-tile tile set the maps refer to (so Tiled can open them)
  content/image/dun1-<room>_NN.dds  the room backgrounds, 512 x 512 DXT1 tiles numbered row by row
  content/image/zenkei.png + content/data/zenkei.xml   gimmicks, shadows, lights, foreground sprites
  content/image/dun1map.png + content/data/dun1map.xml + dun1map.txt   the overview map pieces
  content/data/dungeon_event.csv    the events of every room
  content/script/dun_init1-<room>.scr and the dungeon's small scripts
  content/music/bgm_forest.ogg, switch.wav, lever.wav

Needs Python 3 with Pillow (Debian: python3-pil) and sox. The results are
committed, so the build needs none of this. Run: python3 content/tools/make_dungeon.py
"""
import math
import os
import random
import struct
import subprocess
import tempfile

from PIL import Image, ImageDraw, ImageFilter

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DATA = os.path.join(CONTENT, "data")
IMAGE = os.path.join(CONTENT, "image")
SCRIPT = os.path.join(CONTENT, "script")
MUSIC = os.path.join(CONTENT, "music")
T = 32
W, H = 60, 24  # every room: 60 x 24 tiles, 1920 x 768 pixels
DUNGEON = 1

NAVY = (28, 36, 72)
MOSS = (112, 170, 96)
GRASS = (140, 200, 110)
STONE = (148, 150, 168)
STONE_DARK = (98, 100, 124)
WOOD = (170, 120, 78)
WOOD_DARK = (118, 80, 52)


# --- rooms --------------------------------------------------------------------

def empty():
    return [[0] * W for _ in range(H)]


def fill(g, x1, y1, x2, y2, v):
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            g[y][x] = v


def room1():
    g = empty()
    fill(g, 0, 20, W - 1, H - 1, 1)
    fill(g, 0, 0, 0, 19, 1)
    fill(g, W - 1, 0, W - 1, 19, 1)
    fill(g, 8, 15, 14, 15, 2)          # the ledge with the treasure box
    fill(g, 34, 0, 35, 19, 1)          # the gate the lever opens (rows 14-19)
    fill(g, 40, 16, 45, 16, 2)
    return g


def room2():
    g = empty()
    fill(g, 0, 20, W - 1, H - 1, 1)
    fill(g, 0, 0, 0, 19, 1)
    fill(g, W - 1, 0, W - 1, 19, 1)
    fill(g, 11, 0, 12, 19, 1)          # the ruin's door the switch opens (rows 13-19) under its pillar
    fill(g, 30, 0, 33, 13, 1)          # ruin wall above the false wall
    fill(g, 6, 16, 10, 16, 2)
    fill(g, 48, 15, 53, 15, 2)
    return g


def room3():
    g = empty()
    fill(g, 0, 20, 19, H - 1, 1)
    fill(g, 36, 20, W - 1, H - 1, 1)
    fill(g, 20, 23, 35, 23, 1)         # the hollow's floor under the moving floor
    fill(g, 0, 0, 0, 19, 1)
    fill(g, W - 1, 0, W - 1, 19, 1)
    return g


def room4():
    g = empty()
    fill(g, 0, 20, W - 1, H - 1, 1)
    fill(g, 0, 0, 0, 19, 1)
    fill(g, W - 1, 0, W - 1, 19, 1)
    fill(g, 17, 10, 22, 10, 2)         # the high ledge: only the push-stone's top is near enough for a jump
    fill(g, 26, 16, 33, 16, 2)
    fill(g, 42, 17, 50, 19, 1)         # the terrace
    fill(g, 44, 17, 47, 21, 0)         # the pit under its false floor
    return g


ROOMS = {1: room1, 2: room2, 3: room3, 4: room4}
# The doors that the lever (room 1) and the switch (room 2) open: first column and top row, two
# columns wide down to the floor. Each such room has a second background with the door open.
DOORS = {1: (34, 14), 2: (11, 13)}
THEMES = {
    1: dict(sky=[(0, (196, 228, 214)), (0.6, (150, 206, 190)), (1, (96, 150, 130))], trees=(70, 120, 104)),
    2: dict(sky=[(0, (214, 222, 236)), (0.6, (168, 190, 200)), (1, (110, 130, 140))], trees=(96, 118, 130)),
    3: dict(sky=[(0, (60, 72, 104)), (0.6, (44, 52, 84)), (1, (30, 34, 58))], trees=(40, 48, 76)),
    4: dict(sky=[(0, (250, 226, 200)), (0.5, (200, 226, 190)), (1, (120, 170, 130))], trees=(90, 140, 110)),
}


# --- drawing ------------------------------------------------------------------

def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def gradient(w, h, stops):
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                d.line([(0, y), (w, y)], fill=lerp(c0, c1, (t - p0) / max(1e-6, p1 - p0)))
                break
    return img


def draw_trees(img, colour, rnd, layer):
    w, h = img.size
    over = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    alpha = 120 if layer == 0 else 190
    base = h - 128
    for i in range(26 if layer == 0 else 16):
        x = rnd.randint(-60, w + 60)
        trunk_h = rnd.randint(260, 520) if layer else rnd.randint(180, 380)
        tw = rnd.randint(16, 30) if layer else rnd.randint(10, 20)
        c = lerp(colour, (255, 255, 255), 0.35 if layer == 0 else 0.0)
        d.rectangle([x - tw // 2, base - trunk_h, x + tw // 2, base], fill=c + (alpha,))
        for k in range(5):
            r = rnd.randint(50, 110) if layer else rnd.randint(40, 80)
            cx = x + rnd.randint(-70, 70)
            cy = base - trunk_h + rnd.randint(-40, 60)
            d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=lerp(c, (180, 230, 180), 0.15) + (alpha,))
    over = over.filter(ImageFilter.GaussianBlur(3 if layer == 0 else 1.2))
    img.paste(over, (0, 0), over)


def light_shafts(img, rnd, strength):
    over = Image.new("RGBA", img.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    for i in range(6):
        x = rnd.randint(0, img.size[0])
        d.polygon([(x, 0), (x + 90, 0), (x + 300, img.size[1]), (x + 160, img.size[1])],
                  fill=(255, 250, 220, strength))
    over = over.filter(ImageFilter.GaussianBlur(18))
    img.paste(over, (0, 0), over)


def stone_block(d, x, y, rnd, top):
    shade = rnd.randint(-10, 10)
    c = tuple(max(0, min(255, v + shade)) for v in STONE)
    d.rectangle([x, y, x + T - 1, y + T - 1], fill=STONE_DARK)
    d.rounded_rectangle([x + 1, y + 1, x + T - 2, y + T - 2], radius=5, fill=c)
    d.line([(x + 3, y + 3), (x + T - 5, y + 3)], fill=lerp(c, (255, 255, 255), 0.35))
    if rnd.random() < 0.3:
        d.line([(x + 8, y + 10), (x + 14, y + 18), (x + 12, y + 26)], fill=STONE_DARK)
    if top:
        d.rectangle([x, y - 2, x + T - 1, y + 6], fill=MOSS)
        for k in range(5):
            gx = x + rnd.randint(0, T - 4)
            d.polygon([(gx, y), (gx + 3, y - rnd.randint(4, 10)), (gx + 6, y)], fill=GRASS)


def plank(d, x, y):
    d.rectangle([x, y, x + T - 1, y + 10], fill=WOOD)
    d.line([(x, y + 10), (x + T - 1, y + 10)], fill=WOOD_DARK, width=2)
    d.line([(x, y + 1), (x + T - 1, y + 1)], fill=lerp(WOOD, (255, 255, 255), 0.3))
    d.line([(x + T - 1, y), (x + T - 1, y + 10)], fill=WOOD_DARK)


def gate(d, x1, y1, x2, y2):
    d.rectangle([x1, y1, x2, y2], fill=WOOD_DARK)
    for x in range(x1 + 4, x2, 14):
        d.rectangle([x, y1 + 4, x + 10, y2 - 2], fill=WOOD)
    for y in (y1 + 30, (y1 + y2) // 2, y2 - 30):
        d.rectangle([x1, y - 4, x2, y + 4], fill=(70, 72, 90))
        d.ellipse([x1 + 6, y - 3, x1 + 12, y + 3], fill=(200, 200, 210))


def slab_door(d, x1, y1, x2, y2):
    d.rectangle([x1, y1, x2, y2], fill=STONE_DARK)
    d.rounded_rectangle([x1 + 4, y1 + 4, x2 - 4, y2], radius=6, fill=lerp(STONE, STONE_DARK, 0.35))
    for y in range(y1 + 36, y2 - 10, 40):
        d.line([(x1 + 8, y), (x2 - 8, y)], fill=STONE_DARK, width=2)
    cx, cy = (x1 + x2) // 2, (y1 + y2) // 2 - 20
    d.ellipse([cx - 18, cy - 18, cx + 18, cy + 18], outline=(150, 220, 200), width=3)
    d.polygon([(cx, cy - 10), (cx + 9, cy + 6), (cx - 9, cy + 6)], outline=(150, 220, 200))


def archway(d, x, y, w, h, dark):
    d.rounded_rectangle([x, y, x + w, y + h + 20], radius=w // 2, fill=dark)
    d.rounded_rectangle([x - 8, y - 8, x + w + 8, y + h + 20], radius=w // 2 + 8, outline=STONE_DARK, width=8)


def sign(d, x, y, right):
    d.rectangle([x + 14, y + 10, x + 18, y + 64], fill=WOOD_DARK)
    pts = [(x - 8, y), (x + 34, y), (x + 46, y + 14), (x + 34, y + 28), (x - 8, y + 28)]
    if not right:
        pts = [(2 * x + 32 - px, py) for px, py in pts]
    d.polygon(pts, fill=WOOD, outline=WOOD_DARK)


def render_room(room, grid, open_gate=False):
    rnd = random.Random(100 + room)
    theme = THEMES[room]
    img = gradient(W * T, H * T, theme["sky"])
    draw_trees(img, theme["trees"], rnd, 0)
    if room != 3:
        light_shafts(img, rnd, 36)
    draw_trees(img, lerp(theme["trees"], (20, 30, 40), 0.3), rnd, 1)
    d = ImageDraw.Draw(img)
    floor_y = 20 * T
    # exits: a dark archway with a sign at each side that leads on
    exits = {1: [(57, True)], 2: [(1, False), (57, True)], 3: [(1, False), (57, True)], 4: [(1, False)]}[room]
    for ex, right in exits:
        archway(d, ex * T - 8, floor_y - 5 * T, 3 * T - 16, 5 * T - 20, (24, 30, 44))
        sign(d, (ex - 2 if right else ex + 3) * T, floor_y - 3 * T, right)
    door = DOORS.get(room)
    if door:
        dx, dy = door
        if open_gate:
            archway(d, dx * T - 12, dy * T, 2 * T + 24, (20 - dy) * T - 20, (50, 60, 70))
        elif room == 1:
            gate(d, dx * T, dy * T - 8, (dx + 2) * T - 1, floor_y - 1)
        else:
            slab_door(d, dx * T, dy * T - 4, (dx + 2) * T - 1, floor_y - 1)
    for y in range(H):
        for x in range(W):
            v = grid[y][x]
            top = y == 0 or grid[y - 1][x] == 0
            if v == 1:
                if door and door[0] <= x <= door[0] + 1 and door[1] <= y <= 19:
                    continue
                stone_block(d, x * T, y * T, rnd, top)
            elif v == 2:
                plank(d, x * T, y * T)
    # soft shadow under the one-way floors
    over = Image.new("RGBA", img.size, (0, 0, 0, 0))
    od = ImageDraw.Draw(over)
    for y in range(H):
        for x in range(W):
            if grid[y][x] == 2:
                od.rectangle([x * T, y * T + 12, x * T + T, y * T + 24], fill=(0, 0, 0, 60))
    img.paste(over.filter(ImageFilter.GaussianBlur(4)), (0, 0), over.filter(ImageFilter.GaussianBlur(4)))
    return img


# --- DXT1 ---------------------------------------------------------------------

def to565(c):
    return ((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3)


def from565(v):
    r, g, b = (v >> 11) & 31, (v >> 5) & 63, v & 31
    return ((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2))


def dxt1_block(px):
    lum = [p[0] * 3 + p[1] * 6 + p[2] for p in px]
    hi = px[lum.index(max(lum))]
    lo = px[lum.index(min(lum))]
    a, b = to565(hi), to565(lo)
    if a == b:
        return struct.pack("<HHI", a, b, 0)
    if a < b:
        a, b = b, a
    c0, c1 = from565(a), from565(b)
    axis = [c0[i] - c1[i] for i in range(3)]
    den = sum(v * v for v in axis) or 1
    bits = 0
    order = (1, 3, 2, 0)  # t from c1 to c0 -> palette index
    for i, p in enumerate(px):
        t = sum((p[k] - c1[k]) * axis[k] for k in range(3)) / den
        step = min(3, max(0, int(t * 3 + 0.5)))
        bits |= order[step] << (2 * i)
    return struct.pack("<HHI", a, b, bits)


def save_dxt1(img, path):
    w, h = img.size
    pix = img.load()
    header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, 0x81007, h, w, w * h // 2, 0, 1)
    pf = struct.pack("<II4sIIIII", 32, 0x4, b"DXT1", 0, 0, 0, 0, 0)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    out = bytearray(header + pf + caps)
    for by in range(0, h, 4):
        for bx in range(0, w, 4):
            out += dxt1_block([pix[bx + i % 4, by + i // 4] for i in range(16)])
    with open(path, "wb") as f:
        f.write(out)


def save_split(img, base):
    cols = (img.size[0] + 511) // 512
    rows = (img.size[1] + 511) // 512
    n = 1
    for r in range(rows):
        for c in range(cols):
            tile = Image.new("RGB", (512, 512), (0, 0, 0))
            tile.paste(img.crop((c * 512, r * 512, min(img.size[0], c * 512 + 512), min(img.size[1], r * 512 + 512))))
            save_dxt1(tile, os.path.join(IMAGE, "%s_%02d.dds" % (base, n)))
            n += 1


# --- TMX ----------------------------------------------------------------------

def write_tmx(room, grid):
    rows = []
    for y in range(H):
        for x in range(W):
            rows.append('   <tile gid="%d"/>' % grid[y][x])
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<map version="1.2" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" '
            'tilewidth="32" tileheight="32" infinite="0" nextlayerid="2" nextobjectid="1">\n'
            ' <tileset firstgid="1" name="kabe" tilewidth="32" tileheight="32" tilecount="2" columns="2">\n'
            '  <image source="dungeon_kabe.png" width="64" height="32"/>\n'
            ' </tileset>\n'
            ' <layer id="1" name="kabe" width="%d" height="%d">\n'
            '  <data>\n%s\n  </data>\n'
            ' </layer>\n'
            '</map>\n') % (W, H, W, H, "\n".join(rows))
    with open(os.path.join(DATA, "dun%d-%d.tmx" % (DUNGEON, room)), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_tileset():
    img = Image.new("RGBA", (64, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    stone_block(d, 0, 0, random.Random(1), False)
    plank(d, 32, 0)
    img.save(os.path.join(DATA, "dungeon_kabe.png"))


# --- sprite sheets ------------------------------------------------------------

def pack(sprites, sheet_w):
    """Shelf packing; returns the sheet picture and the placement of every sprite."""
    x = y = shelf = 0
    places = {}
    for name, im in sprites:
        w, h = im.size
        if x + w > sheet_w:
            x, y, shelf = 0, y + shelf + 2, 0
        places[name] = (x, y, w, h)
        x += w + 2
        shelf = max(shelf, h)
    height = 1
    while height < y + shelf:
        height *= 2
    sheet = Image.new("RGBA", (sheet_w, height), (0, 0, 0, 0))
    for name, im in sprites:
        px, py, _, _ = places[name]
        sheet.paste(im, (px, py))
    return sheet, places


def write_sheet(name, sprites, sheet_w):
    sheet, places = pack(sprites, sheet_w)
    sheet.save(os.path.join(IMAGE, name + ".png"))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<TextureAtlas imagePath="%s.png" width="%d" height="%d">' % (name, sheet.size[0], sheet.size[1])]
    for n, (x, y, w, h) in places.items():
        lines.append('  <sprite n="%s" x="%d" y="%d" w="%d" h="%d" oX="0" oY="0" oW="%d" oH="%d"/>' % (n, x, y, w, h, w, h))
    lines.append("</TextureAtlas>")
    with open(os.path.join(DATA, name + ".xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def rgba(w, h):
    im = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    return im, ImageDraw.Draw(im)


def zenkei_sprites():
    s = []
    for right in (True, False):
        im, d = rgba(32, 20)
        pts = [(4, 4), (20, 4), (20, 0), (30, 10), (20, 20), (20, 16), (4, 16)]
        if not right:
            pts = [(32 - x, y) for x, y in pts]
        d.polygon(pts, fill=(255, 236, 170, 255), outline=(120, 90, 40, 255))
        s.append(("arrow_right" if right else "arrow_left", im))
    im, d = rgba(96, 96)
    for r, c in ((46, (40, 20, 60, 200)), (34, (90, 40, 120, 220)), (20, (20, 10, 30, 255))):
        d.ellipse([48 - r, 48 - r, 48 + r, 48 + r], fill=c)
    for k in range(6):
        a = k * math.pi / 3
        d.line([(48, 48), (48 + 44 * math.cos(a), 48 + 44 * math.sin(a))], fill=(200, 120, 255, 200), width=3)
    s.append(("monsterpit", im))
    im, d = rgba(150, 40)
    d.rounded_rectangle([0, 8, 149, 30], radius=8, fill=WOOD + (255,), outline=WOOD_DARK + (255,), width=3)
    d.line([(6, 12), (143, 12)], fill=lerp(WOOD, (255, 255, 255), 0.35) + (255,), width=2)
    for x in (20, 75, 130):
        d.ellipse([x - 4, 15, x + 4, 23], fill=(90, 92, 110, 255))
    s.append(("move_floor", im))
    # the push-stone: one carved block, five tiles wide and four high, its cell row left clear above it
    im, d = rgba(160, 160)
    d.rounded_rectangle([0, 32, 159, 159], radius=14, fill=STONE + (255,), outline=STONE_DARK + (255,), width=4)
    for y, offset in ((72, 0), (104, 24), (136, 0)):
        d.line([(6, y), (153, y)], fill=STONE_DARK + (255,), width=2)
    for row, (y0, y1) in enumerate(((42, 72), (72, 104), (104, 136), (136, 154))):
        for x in range(40 + (20 if row % 2 else 0), 150, 48):
            d.line([(x, y0), (x, y1)], fill=STONE_DARK + (255,), width=2)
    d.line([(10, 46), (148, 46)], fill=lerp(STONE, (255, 255, 255), 0.35) + (255,), width=2)
    d.ellipse([60, 84, 100, 124], outline=lerp(STONE_DARK, (150, 220, 200), 0.5) + (255,), width=3)
    d.rectangle([4, 28, 155, 40], fill=MOSS + (255,))
    rnd_stone = random.Random(11)
    for k in range(14):
        gx = rnd_stone.randint(4, 150)
        d.polygon([(gx, 30), (gx + 3, 30 - rnd_stone.randint(4, 9)), (gx + 6, 30)], fill=GRASS + (255,))
    s.append(("pushstone", im))
    im, d = rgba(48, 20)
    d.rounded_rectangle([0, 4, 47, 19], radius=5, fill=STONE_DARK + (255,))
    d.rounded_rectangle([4, 0, 43, 10], radius=4, fill=STONE + (255,))
    s.append(("heal_dodai", im))
    for k in range(4):
        im, d = rgba(32, 48)
        glow = 140 + 30 * k
        d.polygon([(16, 0), (30, 18), (16, 47), (2, 18)], fill=(140, 220, 255, 230), outline=(240, 255, 255, 255))
        d.polygon([(16, 4), (24, 18), (16, 40)], fill=(220, 250, 255, glow))
        s.append(("heal_crystal%d" % (k + 1), im))
    for name, on in (("switch", False), ("switch_p", True)):
        im, d = rgba(40, 56)
        d.rounded_rectangle([2, 40, 37, 55], radius=4, fill=STONE_DARK + (255,))
        d.rounded_rectangle([8, 14, 31, 44], radius=5, fill=STONE + (255,), outline=STONE_DARK + (255,), width=2)
        d.line([(11, 17), (28, 17)], fill=lerp(STONE, (255, 255, 255), 0.4) + (255,), width=2)
        top = 8 if on else 2
        button = (110, 230, 140) if on else (220, 80, 80)
        if on:
            d.ellipse([4, 0, 35, 22], fill=(160, 255, 190, 90))
        d.rounded_rectangle([12, top, 27, 16], radius=4, fill=button + (255,), outline=NAVY + (255,), width=2)
        s.append((name, im))
    for name, on in (("gswitch", False), ("gswitch_p", True)):
        im, d = rgba(32, 24)
        top = 14 if on else 8
        d.rounded_rectangle([2, top, 29, 23], radius=4, fill=(200, 90, 110, 255) if "g" not in name else (110, 170, 210, 255),
                            outline=NAVY + (255,), width=2)
        d.rectangle([0, 20, 31, 23], fill=STONE_DARK + (255,))
        s.append((name, im))
    for name, on in (("lever", False), ("lever_p", True)):
        im, d = rgba(40, 48)
        d.rounded_rectangle([6, 34, 33, 47], radius=4, fill=STONE_DARK + (255,))
        end = (34, 6) if on else (6, 6)
        d.line([(20, 40), end], fill=(90, 70, 50, 255), width=5)
        d.ellipse([end[0] - 6, end[1] - 6, end[0] + 6, end[1] + 6], fill=(220, 80, 80, 255), outline=NAVY + (255,))
        s.append((name, im))
    im, d = rgba(44, 34)
    d.rounded_rectangle([0, 10, 43, 33], radius=4, fill=WOOD + (255,), outline=WOOD_DARK + (255,), width=3)
    d.rounded_rectangle([0, 0, 43, 14], radius=7, fill=lerp(WOOD, (255, 200, 120), 0.3) + (255,), outline=WOOD_DARK + (255,), width=3)
    d.rectangle([18, 8, 25, 18], fill=(250, 210, 90, 255), outline=(120, 80, 20, 255))
    s.append(("t-box", im))
    for k in (1, 2, 3):
        im, d = rgba(8, 10)
        if k == 1:
            d.ellipse([2, 1, 14, 9], fill=(0, 0, 0, 80))
        elif k == 3:
            d.ellipse([-6, 1, 6, 9], fill=(0, 0, 0, 80))
        else:
            d.rectangle([0, 1, 7, 9], fill=(0, 0, 0, 80))
        s.append(("shadow%d" % k, im))
    im = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
    px = im.load()
    for y in range(128):
        for x in range(128):
            r = math.hypot(x - 63.5, y - 63.5) / 64
            a = max(0.0, 1 - r) ** 1.6
            px[x, y] = (255, 244, 210, int(255 * a))
    s.append(("light", im))
    im, d = rgba(128, 192)
    rnd = random.Random(7)
    for y in range(0, 192, 32):
        for x in range(0, 128, 32):
            stone_block(d, x, y, rnd, False)
    d.line([(20, 10), (60, 80), (40, 130), (90, 180)], fill=(50, 44, 60, 255), width=3)
    d.line([(60, 80), (110, 96)], fill=(50, 44, 60, 255), width=2)
    s.append(("nisekabe", im))
    # the false floor: a terrace's grassy stone over a pit, its cell row left clear above it
    im, d = rgba(128, 192)
    for y in range(32, 192, 32):
        for x in range(0, 128, 32):
            stone_block(d, x, y, rnd, y == 32)
    d.line([(30, 44), (52, 60), (70, 52)], fill=(84, 80, 96, 255), width=2)
    s.append(("niseyuka", im))
    im, d = rgba(96, 160)
    for k in range(26):
        x, y = rnd.randint(0, 90), rnd.randint(0, 150)
        d.ellipse([x, y, x + 7, y + 4], fill=(120 + rnd.randint(0, 60), 190, 110, 200))
    s.append(("leaves", im))
    return s


def write_overview():
    rooms = {1: (40, 70), 2: (110, 70), 3: (180, 70), 4: (250, 70)}
    s = []
    for room, (x, y) in rooms.items():
        im, d = rgba(56, 36)
        d.rounded_rectangle([0, 0, 55, 35], radius=8, fill=(28, 36, 72, 200), outline=(220, 230, 255, 255), width=2)
        d.rounded_rectangle([6, 20, 49, 29], radius=3, fill=MOSS + (255,))
        s.append(("h%d" % room, im))
    for a in (1, 2, 3):
        im, d = rgba(18, 10)
        d.rounded_rectangle([0, 2, 17, 7], radius=2, fill=(220, 230, 255, 255))
        s.append(("y%d-%d" % (a, a + 1), im))
    write_sheet("dun%dmap" % DUNGEON, s, 256)
    rows = ["# 全体マップ: 名前(h部屋 / y部屋-部屋),X,Y,予備,予備"]
    for room, (x, y) in rooms.items():
        rows.append("h%d,%d,%d,0,0" % (room, x, y))
    for a in (1, 2, 3):
        rows.append("y%d-%d,%d,%d,0,0" % (a, a + 1, rooms[a][0] + 56, rooms[a][1] + 13))
    with open(os.path.join(DATA, "dun%dmap.txt" % DUNGEON), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


# --- events and scripts -------------------------------------------------------

EVENTS = [
    "# ダンジョンイベント: 部屋(ダンジョン*1000+部屋),番号,範囲(x,y か x1,y1-x2,y2 を@で),説明,きっかけ,種類,引数,必要フラグ,済フラグ,済にする,値,クエスト",
    # room 1: the forest entrance
    "1001,1,\"11,14\",岩棚の宝箱,key,tbox,\"1,2\",0,1101,1,0,0",
    "1001,2,\"19,19-21,19\",ソラ,key,script,dun1_npc.scr,0,0,0,0,0",
    "1001,3,\"28,19\",門のレバー,key,lever,dun1_lever.scr,0,0,0,1201,0",
    "1001,4,\"57,19-58,19\",奥へ,key,move,\"2,3,20\",0,0,0,0,0",
    "1001,5,\"1400,360\",木漏れ日,no,zenkei,leaves,0,0,0,0,0",
    # room 2: the mossy ruins
    "1002,1,\"1,19-2,19\",森の入り口へ,key,move,\"1,55,20\",0,0,0,0,0",
    "1002,2,\"14,20-21,20\",流れる石畳,no,autowalk,,0,0,0,1,0",
    "1002,3,\"30,14-33,19\",ひびの入った壁,attack,nisekabe,,0,1102,1,0,0",
    "1002,4,\"44,19\",癒しの水晶,key,heal,,0,0,0,0,0",
    "1002,5,\"57,19-58,19\",暗い洞へ,key,move,\"3,3,20\",0,0,0,0,0",
    "1002,6,\"7,19\",扉の仕掛け,key,switch,dun1_switch.scr,0,0,0,1202,0",
    # room 3: the dark hollow
    "1003,1,\"1,19-2,19\",遺跡へ,key,move,\"2,55,20\",0,0,0,0,0",
    "1003,2,\"8,17\",灯り,no,light,,0,0,0,0,0",
    "1003,3,\"27,14\",灯り,no,light,,0,0,0,0,0",
    "1003,4,\"45,17\",灯り,no,light,,0,0,0,0,0",
    "1003,5,\"20,19@32,19\",動く足場,no,movefloor,,0,0,0,2,0",
    "1003,6,\"46,19\",魔物の巣,no,monsterpit1,slime,0,0,0,1,0",
    "1003,7,\"57,19-58,19\",広場へ,key,move,\"4,3,20\",0,0,0,0,0",
    # room 4: the clearing
    "1004,1,\"1,19-2,19\",暗い洞へ,key,move,\"3,55,20\",0,0,0,0,0",
    "1004,2,\"34,19\",スライム,no,monster1,slime,0,0,0,1,0",
    "1004,3,\"39,19\",スライム,no,monster3,slime,0,0,0,2,0",
    "1004,4,\"56,19\",泉の書き置き,key,text,[addItem no=20 num=1],0,1103,1,0,0",
    "1004,5,\"9,15\",苔むした押し石,no,pushstone,,0,0,0,0,0",
    "1004,6,\"19,9\",高い岩棚の宝箱,key,tbox,\"3,1\",0,1105,1,0,0",
    "1004,7,\"44,16-47,21\",崩れる床,auto,niseyuka,niseyuka,0,1104,1,0,0",
]

SCRIPTS = {
    "dun_init1-1.scr": "! 森の入り口: 門が開いていれば開いた絵と通り道、ソラが見回りをする。\n"
                       "[if @1201==true]\n[setMap no=0 pos=34,14-35,19]\n[setDungeonBg file=dun1-1b]\n[endif]\n"
                       "[addNPC no=1 name=sora x=20 y=19 dir=r40,a,l40,d]\n",
    "dun_init1-2.scr": "! 苔むした遺跡: 仕掛けが押されていれば扉は開いている。\n"
                       "[if @1202==true]\n[setMap no=0 pos=11,13-12,19]\n[setDungeonBg file=dun1-2b]\n[endif]\n",
    "dun_init1-3.scr": "! 暗い洞: 闇を落とす。\n[setDarkColor color=70]\n",
    "dun_init1-4.scr": "! 広場。\n",
    "dun1_npc.scr": "ソラ「この先の門は、レバーを引けば開くよ。」<e>\n"
                    "ソラ「奥は暗いから、灯りを頼りに進んでね。」<e>\n",
    "dun1_switch.scr": "! 扉の仕掛け: 押すと遺跡の扉が開き、もう一度押すと閉じる。\n"
                       "[if @1202==true]\n[setMap no=0 pos=11,13-12,19]\n[setDungeonBg file=dun1-2b]\n"
                       "[else]\n[setMap no=1 pos=11,13-12,19]\n[setDungeonBg file=dun1-2]\n[endif]\n",
    "dun1_lever.scr": "! 門のレバー: 引くと門が開き、戻すと閉じる。\n"
                      "[if @1201==true]\n[setMap no=0 pos=34,14-35,19]\n[setDungeonBg file=dun1-1b]\n"
                      "[else]\n[setMap no=1 pos=34,14-35,19]\n[setDungeonBg file=dun1-1]\n[endif]\n",
}


def write_text(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# --- sounds -------------------------------------------------------------------

def sox(*args):
    subprocess.run(["sox"] + [str(a) for a in args], check=True)


def write_sounds():
    with tempfile.TemporaryDirectory() as tmp:
        notes = ["E4", "G4", "B4", "D5", "C5", "A4", "G4", "E4", "D4", "F#4", "A4", "C5", "B4", "G4", "E4", "D4"]
        freqs = {"C": 261.63, "D": 293.66, "E": 329.63, "F#": 369.99, "G": 392.0, "A": 440.0, "B": 493.88}
        parts = []
        for i, n in enumerate(notes):
            name, octave = n[:-1], int(n[-1])
            f = freqs[name] * 2 ** (octave - 4)
            p = os.path.join(tmp, "n%02d.wav" % i)
            sox("-n", "-r", 44100, "-c", 2, p, "synth", 0.6, "pluck", f, "synth", 0.6, "sine", "amod", 0.5,
                "fade", "0", 0.6, 0.4, "vol", 0.35)
            parts.append(p)
        melody = os.path.join(tmp, "melody.wav")
        sox(*parts, melody)
        pad = os.path.join(tmp, "pad.wav")
        sox("-n", "-r", 44100, "-c", 2, pad, "synth", 9.6, "sine", 164.8, "sine", 246.9, "vol", 0.12,
            "fade", "q", 1.0, 9.6, 1.0)
        mix = os.path.join(tmp, "mix.wav")
        sox("-m", melody, pad, mix, "reverb", 40, "repeat", 3)
        sox(mix, os.path.join(MUSIC, "bgm_forest.ogg"))
        sox("-n", "-r", 44100, "-c", 1, os.path.join(MUSIC, "switch.wav"), "synth", 0.08, "square", 880,
            "synth", 0.08, "sine", "fmod", 1320, "fade", 0, 0.08, 0.05, "vol", 0.4)
        sox("-n", "-r", 44100, "-c", 1, os.path.join(MUSIC, "lever.wav"), "synth", 0.25, "brownnoise",
            "lowpass", 900, "fade", 0, 0.25, 0.2, "vol", 0.8)


def main():
    for folder in (DATA, IMAGE, SCRIPT, MUSIC):
        os.makedirs(folder, exist_ok=True)
    write_tileset()
    for room, make in ROOMS.items():
        grid = make()
        write_tmx(room, grid)
        save_split(render_room(room, grid), "dun%d-%d" % (DUNGEON, room))
        if room in DOORS:
            save_split(render_room(room, grid, open_gate=True), "dun%d-%db" % (DUNGEON, room))
    write_sheet("zenkei", zenkei_sprites(), 512)
    write_overview()
    write_text(DATA, "dungeon_event.csv", "\n".join(EVENTS) + "\n")
    for name, text in SCRIPTS.items():
        write_text(SCRIPT, name, text)
    write_sounds()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the widget pictures and packs the demo's sprite sheet.

Writes into content/image/:
  window_blue2.png        the nine-part window skin (64 x 64, read in quarters)
  number_han2.png         half-width digits 0-9 in 16 x 24 cells, "," and "-" below
  scrollbar.png           the scroll bar's thumb
  up01-03.dds down01-03.dds        the list's page buttons (normal, hover, pressed)
  button_scrollup(u|p).png button_scrolldown(u|p).png   the scroll bar's end buttons
  dialog.png              the dialog background
  button_yes(_p).png button_no(_p).png                  the answers
  history_bg.png history_bg2.png history_bar.png history_point.png  the backlog
  history_<chara>.png     the backlog's speaker pictures
  widgets_sheet.png       a sprite sheet (tabs, digits, gauges, icons)
and content/data/widgets_sheet.xml, its "TextureAtlas" description; tall
images are stored turned a quarter (r="y") to keep the shelves low.

One style with the rest of the interface: dark navy translucent panels with
rounded corners and light borders, soft blue and pink highlights.
Needs Python 3 with Pillow (Debian: python3-pil); the results are committed.
"""
import os
import struct

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGE = os.path.join(ROOT, "image")
DATA = os.path.join(ROOT, "data")

NAVY = (28, 39, 72)
NAVY_DEEP = (16, 22, 44)
BORDER = (216, 228, 255)
BLUE = (143, 184, 255)
PINK = (243, 166, 192)
GOLD = (255, 210, 74)
WHITE = (255, 255, 255)
JP_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
LATIN_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(path, size):
    return ImageFont.truetype(path, size)


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGBA", size)
    px = img.load()
    for y in range(h):
        t = y / max(h - 1, 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        for x in range(w):
            px[x, y] = c
    return img


def panel(size, radius, fill_top, fill_bottom, border=BORDER, border_width=2, border_alpha=230):
    """A rounded translucent panel with a light border."""
    w, h = size
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=255)
    body = vertical_gradient(size, fill_top, fill_bottom)
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    out.paste(body, (0, 0), mask)
    d = ImageDraw.Draw(out)
    inset = border_width // 2
    d.rounded_rectangle((inset, inset, w - 1 - inset, h - 1 - inset), radius - inset,
                        outline=border + (border_alpha,), width=border_width)
    return out


def text_centered(img, text, path, size, fill, outline=(10, 14, 30, 255), dy=0):
    d = ImageDraw.Draw(img)
    f = font(path, size)
    box = d.textbbox((0, 0), text, font=f, stroke_width=2)
    x = (img.width - (box[2] - box[0])) // 2 - box[0]
    y = (img.height - (box[3] - box[1])) // 2 - box[1] + dy
    d.text((x, y), text, font=f, fill=fill, stroke_width=2, stroke_fill=outline)


def save_png(img, name):
    img.save(os.path.join(IMAGE, name), optimize=True)


def save_dds(img, name):
    """Uncompressed A8R8G8B8 DDS, as the engine's reader takes it."""
    w, h = img.size
    rgba = img.convert("RGBA").tobytes()
    bgra = bytearray(len(rgba))
    bgra[0::4], bgra[1::4], bgra[2::4], bgra[3::4] = rgba[2::4], rgba[1::4], rgba[0::4], rgba[3::4]
    header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, 0x100F, h, w, w * 4, 0, 0)
    pixel_format = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    with open(os.path.join(IMAGE, name), "wb") as f:
        f.write(header + pixel_format + caps + bytes(bgra))


def arrow(size, up, fill, ring):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((0, 0, w - 1, h - 1), fill=NAVY + (220,), outline=ring + (255,), width=1)
    m = w // 4
    if up:
        pts = [(w / 2, m), (w - m, h - m - 1), (m, h - m - 1)]
    else:
        pts = [(m, m + 1), (w - m, m + 1), (w / 2, h - m)]
    d.polygon(pts, fill=fill + (255,))
    return img


def window_skin():
    # Corners live in the outer 16 pixels; the centre is stretched.
    save_png(panel((64, 64), 12, NAVY + (215,), NAVY_DEEP + (225,)), "window_blue2.png")


def digits():
    # The number-sheet layout over a power-of-two page: 0-9 across the top
    # band (0 to 0.3 of the height), "," and "-" in the first two cells of the
    # band below.
    w, h = 256, 128
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    f = font(LATIN_FONT, 30)
    d = ImageDraw.Draw(img)
    for i, glyph in enumerate("0123456789,-"):
        x, y = (i % 10) * w / 10 + w / 20, (i // 10) * h * 0.3 + h * 0.15
        d.text((x, y), glyph, font=f, anchor="mm", fill=WHITE + (255,), stroke_width=2,
               stroke_fill=NAVY_DEEP + (255,))
    save_png(img, "number_han2.png")


def scroll_parts():
    thumb = panel((18, 24), 8, BLUE + (255,), (96, 132, 214, 255), border=WHITE, border_width=1)
    save_png(thumb, "scrollbar.png")
    for up, base in ((True, "up"), (False, "down")):
        save_dds(arrow((16, 16), up, BORDER, BORDER), f"{base}01.dds")
        save_dds(arrow((16, 16), up, WHITE, BLUE), f"{base}02.dds")
        save_dds(arrow((16, 16), up, PINK, PINK), f"{base}03.dds")
        name = "scrollup" if up else "scrolldown"
        save_png(arrow((18, 18), up, BORDER, BORDER), f"button_{name}.png")
        save_png(arrow((18, 18), up, WHITE, BLUE), f"button_{name}u.png")
        save_png(arrow((18, 18), up, PINK, PINK), f"button_{name}p.png")


def dialog_parts():
    img = panel((480, 240), 18, (36, 50, 92, 235), NAVY_DEEP + (240,))
    d = ImageDraw.Draw(img)
    # A thin ribbon under the text and two small stars in the corners.
    d.line((40, 116, 440, 116), fill=BORDER + (90,), width=1)
    for cx, cy in ((24, 22), (456, 22)):
        d.polygon([(cx, cy - 6), (cx + 2, cy - 2), (cx + 6, cy), (cx + 2, cy + 2), (cx, cy + 6), (cx - 2, cy + 2),
                   (cx - 6, cy), (cx - 2, cy - 2)], fill=GOLD + (220,))
    save_png(img, "dialog.png")
    for label, name in (("はい", "button_yes"), ("いいえ", "button_no")):
        normal = panel((120, 40), 14, (52, 72, 128, 240), (30, 42, 84, 240))
        text_centered(normal, label, JP_FONT, 20, BORDER + (255,))
        save_png(normal, f"{name}.png")
        lit = panel((120, 40), 14, (250, 190, 210, 250), (214, 120, 156, 250), border=WHITE, border_width=2)
        text_centered(lit, label, JP_FONT, 20, WHITE + (255,), outline=(120, 40, 80, 255))
        save_png(lit, f"{name}_p.png")


def portrait(hair, eyes, ribbon):
    """A small speaker picture: a face in a rounded frame."""
    img = Image.new("RGBA", (96, 128), (0, 0, 0, 0))
    bg = panel((96, 128), 14, (60, 82, 140, 230), (30, 40, 80, 230))
    img.alpha_composite(bg)
    d = ImageDraw.Draw(img)
    skin = (255, 228, 212, 255)
    d.ellipse((14, 34, 82, 110), fill=hair + (255,))            # hair behind
    d.rectangle((14, 70, 82, 124), fill=hair + (255,))
    d.ellipse((22, 40, 74, 100), fill=skin)                     # face
    d.pieslice((16, 26, 80, 84), 180, 360, fill=hair + (255,))  # fringe
    d.polygon([(30, 56), (40, 46), (48, 60)], fill=hair + (255,))
    for ex in (36, 56):                                         # eyes
        d.ellipse((ex - 5, 66, ex + 5, 80), fill=eyes + (255,))
        d.ellipse((ex - 2, 68, ex + 1, 72), fill=WHITE + (255,))
    d.arc((42, 84, 54, 92), 20, 160, fill=(200, 100, 110, 255), width=2)
    d.ellipse((26, 82, 34, 87), fill=(255, 180, 190, 160))
    d.ellipse((62, 82, 70, 87), fill=(255, 180, 190, 160))
    d.polygon([(62, 30), (76, 22), (74, 38)], fill=ribbon + (255,))
    d.polygon([(62, 30), (50, 20), (52, 36)], fill=ribbon + (255,))
    d.rectangle((0, 116, 95, 127), fill=(0, 0, 0, 0))
    frame = Image.new("RGBA", (96, 128), (0, 0, 0, 0))
    ImageDraw.Draw(frame).rounded_rectangle((1, 1, 94, 126), 14, outline=BORDER + (230,), width=2)
    img.alpha_composite(frame)
    return img


# The backlog draws a row's panel from x 210 and its scroll track at x 1100:
# the panels end 10 pixels before the track (a line of the text window, at
# most 34 characters, takes 816 of the 870 pixels after the text's x 220).
HISTORY_ROW = (880, 96)


def backlog_parts():
    save_png(panel(HISTORY_ROW, 16, (40, 56, 104, 170), (22, 30, 62, 170), border_alpha=120), "history_bg.png")
    save_png(panel(HISTORY_ROW, 16, (88, 118, 196, 200), (52, 68, 132, 200), border=PINK, border_alpha=230),
             "history_bg2.png")
    track = panel((32, 600), 12, (22, 30, 62, 180), (22, 30, 62, 180), border_alpha=140)
    ImageDraw.Draw(track).line((16, 14, 16, 586), fill=BORDER + (110,), width=2)
    save_png(track, "history_bar.png")
    save_png(panel((32, 40), 10, BLUE + (255,), (96, 132, 214, 255), border=WHITE), "history_point.png")
    save_png(portrait((86, 62, 120), (70, 120, 200), PINK), "history_rinsya.png")
    save_png(portrait((214, 150, 96), (80, 150, 110), BLUE), "history_kaede.png")


# ----- the sprite sheet -------------------------------------------------------

def sheet_sprites():
    sprites = {}
    for tab, label in (("status", "ステータス"), ("item", "アイテム"), ("skill", "スキル")):
        looks = {
            "": ((46, 64, 116, 235), (26, 36, 74, 235), BORDER, BORDER),
            "_over": ((82, 112, 190, 245), (46, 64, 128, 245), WHITE, WHITE),
            "_push": ((250, 190, 210, 250), (214, 120, 156, 250), WHITE, WHITE),
            "_dis": ((60, 60, 72, 200), (40, 40, 50, 200), (120, 120, 130), (140, 140, 150)),
        }
        for suffix, (top, bottom, border, ink) in looks.items():
            img = panel((112, 36), 12, top, bottom, border=border)
            text_centered(img, label, JP_FONT, 18, ink + (255,))
            sprites[f"tab_{tab}{suffix}"] = img
    f = font(LATIN_FONT, 22)
    for ch, name in [(str(i), f"1{i}") for i in range(10)] + [("-", "1minus"), (",", "1comma")]:
        d0 = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
        box = d0.textbbox((0, 0), ch, font=f, stroke_width=2)
        img = Image.new("RGBA", (box[2] - box[0] + 2, box[3] - box[1] + 2), (0, 0, 0, 0))
        ImageDraw.Draw(img).text((1 - box[0], 1 - box[1]), ch, font=f, fill=GOLD + (255,), stroke_width=2,
                                 stroke_fill=NAVY_DEEP + (255,))
        sprites[name] = img
    sprites["whitebox"] = Image.new("RGBA", (8, 8), WHITE + (255,))
    # Tall gauges: stored turned in the sheet.
    for name, top, bottom in (("gauge_hp", (140, 230, 150), (60, 160, 90)), ("gauge_sp", BLUE, (80, 110, 220))):
        g = panel((14, 120), 6, NAVY_DEEP + (230,), NAVY_DEEP + (230,), border_alpha=200)
        inner = vertical_gradient((8, 100), top + (255,), bottom + (255,))
        g.alpha_composite(inner, (3, 17))
        sprites[name] = g
    coin = Image.new("RGBA", (28, 28), (0, 0, 0, 0))
    d = ImageDraw.Draw(coin)
    d.ellipse((1, 1, 26, 26), fill=GOLD + (255,), outline=(180, 130, 20, 255), width=2)
    d.ellipse((8, 8, 19, 19), outline=(255, 240, 170, 255), width=2)
    sprites["icon_gold"] = coin
    heart = Image.new("RGBA", (28, 28), (0, 0, 0, 0))
    d = ImageDraw.Draw(heart)
    d.ellipse((2, 4, 15, 17), fill=PINK + (255,))
    d.ellipse((12, 4, 25, 17), fill=PINK + (255,))
    d.polygon([(3, 13), (24, 13), (14, 25)], fill=PINK + (255,))
    sprites["icon_heart"] = heart
    return sprites


def trim(img):
    """The image cut to its visible pixels, with the offset of the cut."""
    box = img.getbbox() or (0, 0, 1, 1)
    return img.crop(box), box[0], box[1]


def pack_sheet(sprites, width=512):
    placed = []
    entries = []
    for name, img in sprites.items():
        cut, ox, oy = trim(img)
        rotated = cut.height > 2 * cut.width
        stored = cut.rotate(-90, expand=True) if rotated else cut  # a quarter turn clockwise
        entries.append((name, stored, ox, oy, img.width, img.height, rotated))
    entries.sort(key=lambda e: (-e[1].height, e[0]))
    x = y = shelf = 0
    for name, stored, ox, oy, ow, oh, rotated in entries:
        if x + stored.width + 2 > width:
            x, y, shelf = 0, y + shelf + 2, 0
        placed.append((name, stored, x, y, ox, oy, ow, oh, rotated))
        x += stored.width + 2
        shelf = max(shelf, stored.height)
    height = 1
    while height < y + shelf:
        height *= 2
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<TextureAtlas imagePath="widgets_sheet.png" width="{width}" height="{height}">']
    for name, stored, x, y, ox, oy, ow, oh, rotated in sorted(placed, key=lambda p: p[0]):
        sheet.paste(stored, (x, y))
        r = ' r="y"' if rotated else ""
        lines.append(f'  <sprite n="{name}" x="{x}" y="{y}" w="{stored.width}" h="{stored.height}" '
                     f'oX="{ox}" oY="{oy}" oW="{ow}" oH="{oh}"{r}/>')
    lines.append("</TextureAtlas>")
    save_png(sheet, "widgets_sheet.png")
    with open(os.path.join(DATA, "widgets_sheet.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    window_skin()
    digits()
    scroll_parts()
    dialog_parts()
    backlog_parts()
    pack_sheet(sheet_sprites())
    print("wrote the widget pictures and widgets_sheet.png / widgets_sheet.xml")


if __name__ == "__main__":
    main()

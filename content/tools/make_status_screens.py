#!/usr/bin/python3
"""Draws the status menu's pictures.

    content/tools/make_status_screens.py

Writes, in the demo's look (rounded dark-navy translucent panels with light
borders, soft highlights, the same drawn girls as the scenario):
  image/  "status.png"  the menu's sprite sheet: the tab icons (with their
                        "_over", "_push" and "_dis" looks), the members' faces
                        ("face_<chara>") and small faces ("small_<chara>"),
                        their name plates, the label sheets of the pages,
                        the member highlight "equip_waku" and the formation grid
          "window_status.png" and the other pages' window skins (64 x 64,
                        nine parts read in quarters)
  data/   "status.xml"  the sheet's "TextureAtlas" description
The faces come from the scenario's own character drawing
(make_novel_images.py), so the menu shows the girls the story shows; "sora",
who has no scenario picture yet, is drawn by the same code in her battle
colours. Needs python3-pil and fonts-ipafont-gothic; run with /usr/bin/python3.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_novel_images as novel  # noqa: E402
import widget_images as widgets  # noqa: E402

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
IMAGE = os.path.join(CONTENT, "image")
DATA = os.path.join(CONTENT, "data")
JP_FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"

NAVY = (28, 39, 72)
NAVY_DEEP = (16, 22, 44)
BORDER = (216, 228, 255)
BLUE = (143, 184, 255)
PINK = (243, 166, 192)
GOLD = (255, 210, 74)
WHITE = (255, 255, 255)
LABEL = (196, 214, 255)

# The party: sheet key -> (display name, scenario drawing, coat)
novel.CHARAS["sora"] = dict(hair=(126, 196, 228), eyes=(70, 130, 210), long=False, ribbon=(120, 200, 170),
                            uniform=(48, 58, 100))
MEMBERS = {
    "rinsya": ("リンシャ", "rinsya", False),
    "rinsya2": ("リンシャ", "rinsya", True),  # her look before the story changes it
    "kaede": ("カエデ", "kaede", False),
    "sora": ("ソラ", "sora", False),
}
PLATES = {"rinsya": "リンシャ", "kaede": "カエデ", "sora": "ソラ"}

# Tab icons: name -> (mark drawn on the icon, its colour)
ICONS = {
    "icon_status1": ("状", (255, 127, 127)),
    "icon_item1": ("品", (44, 206, 44)),
    "icon_manage1": ("術", (239, 147, 55)),
    "icon_equip1": ("装", (233, 215, 22)),
    "icon_skill1": ("技", (234, 216, 22)),
    "icon_map1": ("依", (247, 201, 155)),
    "icon_formation1": ("陣", (127, 190, 255)),
    "icon_manual1": ("説", (143, 93, 161)),
    "icon_option1": ("設", (255, 127, 191)),
    "icon_shiji1": ("指", (255, 145, 76)),
}
ORDERS = ["積極的に戦う", "特技を使う", "攻撃魔法を使う", "回復魔法を使う", "治療魔法を使う", "蘇生魔法を使う"]


def font(size):
    return ImageFont.truetype(JP_FONT, size)


def label(d, xy, text, size=17, fill=LABEL):
    d.text(xy, text, font=font(size), fill=fill + (255,), stroke_width=2, stroke_fill=NAVY_DEEP + (255,))


def icon(mark, colour, look):
    """A round-cornered tab icon; the looks brighten, press or grey it."""
    size = 60
    fill_top, fill_bottom = colour, tuple(int(c * 0.6) for c in colour)
    border = BORDER
    if look == "_over":
        fill_top = tuple(min(255, int(c * 1.15) + 20) for c in colour)
        border = WHITE
    elif look == "_push":
        fill_top, fill_bottom = fill_bottom, colour
    elif look == "_dis":
        grey = int(sum(colour) / 3 * 0.5)
        fill_top = fill_bottom = (grey, grey, grey)
    img = widgets.panel((size, size), 14, fill_top + (235,), fill_bottom + (235,), border=border, border_width=2)
    d = ImageDraw.Draw(img)
    d.text((size // 2, size // 2 + (2 if look == "_push" else 0)), mark, font=font(30), anchor="mm",
           fill=WHITE + (255,), stroke_width=3, stroke_fill=NAVY_DEEP + (255,))
    return img


# Where each face's framed card lies inside its sprite, the rest clear:
# the big face's card keeps to rows 16 to 185 because the shop places the big
# faces 180 apart from y -10, so each card stays inside its member's place
# there (y 180 i + 6 to 180 i + 175) with a margin, off its neighbours; the
# small face's card keeps off the borders of the party panels it sits at the
# corner of and stands centred in the "equip_waku" highlight, above its pointer.
FACE_SIZE, FACE_CARD = (220, 210), (0, 16, 220, 186)
SMALL_SIZE, SMALL_CARD = (96, 90), (6, 4, 90, 86)


def face(key, size, box):
    """A framed face card in the box (left, top, right, bottom) of a clear sprite of the size."""
    _, drawing, coat = MEMBERS[key]
    card = (box[2] - box[0], box[3] - box[1])
    picture = novel.character(drawing, "smile", coat=coat)
    # 320 pixels of the drawing across, as much of it down as the card's shape takes
    head = picture.crop((60, 20, 380, 20 + 320 * card[1] // card[0])).resize(card, Image.LANCZOS)
    frame = widgets.panel(card, 16, (70, 86, 150, 200), (40, 50, 96, 200), border=BORDER, border_width=2)
    frame.alpha_composite(head)
    d = ImageDraw.Draw(frame)
    d.rounded_rectangle((0, 0, card[0] - 1, card[1] - 1), 16, outline=BORDER + (255,), width=2)
    out = Image.new("RGBA", size, (0, 0, 0, 0))
    out.paste(frame, box[:2])
    return out


def plate(name):
    """220 x 38, the plate itself in rows 6 to 35: placed 110 below a party
    panel's top it keeps off the panel's EXP row and its bottom border."""
    body = widgets.panel((220, 30), 10, (60, 72, 130, 230), NAVY_DEEP + (230,))
    d = ImageDraw.Draw(body)
    d.ellipse((10, 9, 22, 21), fill=PINK + (255,))
    d.text((34, 15), name, font=font(22), anchor="lm", fill=WHITE + (255,), stroke_width=2,
           stroke_fill=NAVY_DEEP + (255,))
    img = Image.new("RGBA", (220, 38), (0, 0, 0, 0))
    img.paste(body, (0, 6))
    return img


def value_rows(d, figures_x):
    """The rows every member block shares; y is the figure's offset minus 5."""
    label(d, (4, 6), "Lv", 20, GOLD)
    label(d, (4, 40), "EXP")
    label(d, (figures_x + 84, 22), "NEXT", 13)
    d.text((figures_x + 68, 42), "/", font=font(16), fill=LABEL + (255,))
    for k, name in enumerate(["HP", "MP"]):
        y = 63 + 24 * k
        label(d, (4, y), name)
        d.text((figures_x + 68, y), "/", font=font(16), fill=LABEL + (255,))


def status_para(skills):
    """The labels of the status block (x + 250 of the panel, 110 left of the figures)."""
    height = 240 if skills else 330
    img = Image.new("RGBA", (290, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    value_rows(d, 110)
    if skills:
        for k in range(5):
            label(d, (4, 111 + 24 * k), f"技{k + 1}")
        return img
    for k, name in enumerate(["攻撃", "防御", "魔力", "耐魔"]):
        y = 111 + 24 * k
        label(d, (4, y), name)
        d.text((176, y), "+", font=font(16), fill=LABEL + (255,))
    d.line((4, 203, 280, 203), fill=BORDER + (120,), width=1)
    for k, name in enumerate(["武器", "防具", "装飾", "装飾"]):
        label(d, (4, 206 + 24 * k), name, 15)
    label(d, (4, 302), "外見", 15)
    return img


def status_para2():
    """The labels of the item and skill use panels (figures 50 and 150 to the right)."""
    img = Image.new("RGBA", (290, 100), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    label(d, (4, 0), "Lv", 18, GOLD)
    for k, name in enumerate(["HP", "MP", "EXP"]):
        y = 31 + 24 * k
        label(d, (4, y), name, 15)
        d.text((132, y), "/", font=font(16), fill=LABEL + (255,))
    return img


def status_shiji():
    img = Image.new("RGBA", (240, 146), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, name in enumerate(ORDERS):
        d.rounded_rectangle((2, 24 * k + 1, 160, 24 * k + 22), 6, fill=(40, 52, 96, 170))
        label(d, (8, 24 * k + 3), name, 15, WHITE)
    return img


def equip_waku():
    img = Image.new("RGBA", (96, 112), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, 94, 110), 14, fill=(255, 214, 120, 60), outline=GOLD + (255,), width=3)
    d.polygon([(40, 104), (56, 104), (48, 96)], fill=GOLD + (255,))
    return img


def formation():
    img = Image.new("RGBA", (200, 200), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for r in range(4):
        for c in range(4):
            shade = (56, 76, 130, 190) if (r + c) % 2 == 0 else (44, 60, 108, 190)
            d.rectangle((c * 50, r * 50, c * 50 + 49, r * 50 + 49), fill=shade)
    for k in range(5):
        d.line((k * 50 - (1 if k == 4 else 0), 0, k * 50 - (1 if k == 4 else 0), 199), fill=BORDER + (150,))
        d.line((0, k * 50 - (1 if k == 4 else 0), 199, k * 50 - (1 if k == 4 else 0)), fill=BORDER + (150,))
    return img


def sprites():
    out = {}
    for name, (mark, colour) in ICONS.items():
        for look in ("", "_over", "_push", "_dis"):
            out[name + look] = icon(mark, colour, look)
    for key in MEMBERS:
        out["face_" + key] = face(key, FACE_SIZE, FACE_CARD)
        out["small_" + key] = face(key, SMALL_SIZE, SMALL_CARD)
    for key, name in PLATES.items():
        out[key] = plate(name)
    out["status_para"] = status_para(False)
    out["status_para_s"] = status_para(True)
    out["status_para2"] = status_para2()
    out["status_shiji"] = status_shiji()
    out["equip_waku"] = equip_waku()
    out["formation"] = formation()
    return out


def pack(images, width=1024):
    """Shelf packing, tallest first; returns the sheet and the rectangles."""
    order = sorted(images, key=lambda n: (-images[n].size[1], n))
    x = y = shelf = 0
    places = {}
    for name in order:
        w, h = images[name].size
        if x + w > width:
            x, y, shelf = 0, y + shelf + 2, 0
        places[name] = (x, y, w, h)
        x += w + 2
        shelf = max(shelf, h)
    height = 1
    while height < y + shelf:
        height *= 2
    sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    for name, (px, py, _, _) in places.items():
        sheet.alpha_composite(images[name], (px, py))
    return sheet, places


def window_skins():
    names = ["status", "equip", "item", "formation", "skill", "manage", "command", "map", "manual", "option"]
    for name in names:
        skin = widgets.panel((64, 64), 12, NAVY + (215,), NAVY_DEEP + (225,))
        skin.save(os.path.join(IMAGE, f"window_{name}.png"), optimize=True)


def main():
    images = sprites()
    sheet, places = pack(images)
    sheet.save(os.path.join(IMAGE, "status.png"), optimize=True)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<TextureAtlas imagePath="status.png" width="{sheet.size[0]}" height="{sheet.size[1]}">']
    for name in sorted(places):
        x, y, w, h = places[name]
        lines.append(f'    <sprite n="{name}" x="{x}" y="{y}" w="{w}" h="{h}"/>')
    lines.append("</TextureAtlas>")
    with open(os.path.join(DATA, "status.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    window_skins()


if __name__ == "__main__":
    main()

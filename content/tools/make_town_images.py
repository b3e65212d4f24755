#!/usr/bin/env python3
"""Draws the school hub's and the shop's pictures and the quest-clear banner.

Writes into content/image/:
  haikei20.png        the hub: the school's courtyard by day, with the quest board
  t_<chara>_def.png   the hub's standing picture of each adventurer (rinsya, kaede, sora)
  bg_shop.png         the shop's panels, laid over the hub picture
  button_plus.png, button_minus.png   the shop's quantity buttons
  clearquest.png      the banner of a cleared quest
and content/music/se1.wav, the shop's click (made by sox).

The style follows make_system_screens.py and make_novel_images.py, whose
helpers it uses. Needs Python 3 with Pillow (python3-pil) and sox; the results
are committed, so the build needs neither.
"""
import os
import random
import shutil
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_novel_images as novel  # noqa: E402
import make_system_screens as ui  # noqa: E402

IMAGE = ui.IMAGE
MUSIC = os.path.join(ui.CONTENT, "music")

# The hub's third adventurer, drawn like the other two standing pictures.
novel.CHARAS.setdefault("sora", dict(hair=(126, 196, 228), eyes=(70, 130, 210), long=False, ribbon=(90, 170, 150),
                                      uniform=(48, 58, 100)))


def hub():
    img = ui.vertical_gradient(1280, 720, [(0, (120, 178, 236)), (0.5, (196, 224, 248)), (1.0, (236, 242, 250))])
    img = img.convert("RGBA")
    ui.add_glow(img, 1080, 90, 220, (255, 250, 220))
    d = ImageDraw.Draw(img)
    rnd = random.Random(20)
    for _ in range(7):  # soft clouds
        x, y, r = rnd.randint(0, 1280), rnd.randint(30, 200), rnd.randint(30, 60)
        for k in range(4):
            d.ellipse((x + k * r * 0.7 - r, y - r * 0.6, x + k * r * 0.7 + r, y + r * 0.6), fill=(255, 255, 255, 200))
    ui.school(img, 470, color=(176, 168, 214, 255), lit=False, seed=20)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 470, 1280, 720), fill=(196, 214, 170, 255))  # the lawn
    d.polygon([(520, 470), (760, 470), (1000, 720), (280, 720)], fill=(226, 212, 186, 255))  # the path
    for y in range(490, 720, 28):  # paving lines
        t = (y - 470) / 250
        d.line((520 - 240 * t, y, 760 + 240 * t, y), fill=(206, 190, 166, 255), width=2)
    for x, s, seed in ((90, 1.15, 3), (1180, 1.0, 4), (330, 0.75, 6)):
        ui.cherry_tree(img, x, 500, s, seed)
    board(img, 840, 330)
    ui.petals(img, 60, 21)
    return img.convert("RGB")


def board(img, x, y):
    """The quest board: a wooden frame with pinned notes."""
    d = ImageDraw.Draw(img)
    wood, dark = (150, 104, 76, 255), (104, 70, 56, 255)
    d.rectangle((x + 10, y + 120, x + 22, y + 200), fill=dark)
    d.rectangle((x + 198, y + 120, x + 210, y + 200), fill=dark)
    d.rounded_rectangle((x, y, x + 220, y + 130), 8, fill=wood, outline=dark, width=4)
    d.polygon([(x - 10, y + 4), (x + 110, y - 34), (x + 230, y + 4)], fill=(186, 84, 92, 255), outline=dark)
    rnd = random.Random(7)
    for k, colour in enumerate([(252, 244, 228), (255, 226, 230), (226, 240, 255), (252, 244, 228)]):
        nx, ny = x + 16 + k * 50, y + 18 + rnd.randint(0, 30)
        d.rectangle((nx, ny, nx + 40, ny + 52), fill=colour + (255,), outline=(180, 160, 150, 255))
        for line in range(3):
            d.line((nx + 6, ny + 16 + line * 11, nx + 34, ny + 16 + line * 11), fill=(150, 140, 150, 255), width=2)
        d.ellipse((nx + 16, ny - 4, nx + 24, ny + 4), fill=(226, 80, 100, 255))


def standing(name):
    return novel.character(name, "normal") if name != "rinsya" else novel.character(name, "smile")


def shop_panels():
    img = Image.new("RGBA", (1280, 720), (0, 0, 0, 0))
    # Where the shop's texts and lists are: categories, the list with its
    # description line under the rows, and money.
    for (x, y, w, h) in ((12, 44, 210, 170), (234, 44, 586, 620), (4, 548, 218, 164)):
        img.alpha_composite(ui.panel(w, h, radius=14), (x, y))
    # The comparison: a board down the right edge (its other edges off the
    # screen) with one place a member, 180 apart: the text from x 835 and the
    # member's face card (the status sheet's "face_" sprites, drawn by the shop
    # at x 1040 and y 180 i - 10, their cards in rows 16 to 185), rules between.
    board = ui.panel(486, 760, radius=14)
    rules = Image.new("RGBA", board.size, (0, 0, 0, 0))
    for i in range(1, 4):
        y = 180 * i + 2 + 20
        ImageDraw.Draw(rules).line((18, y, 448, y), fill=(150, 170, 220, 140), width=1)
    board.alpha_composite(rules)
    img.alpha_composite(board, (814, -20))
    ui.text_outlined(ImageDraw.Draw(img), (24, 10), "ショップ", 26)
    return img


def round_button(symbol):
    size = 84
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((4, 4, size - 5, size - 5), fill=(34, 44, 84, 235), outline=ui.BORDER, width=5)
    d.ellipse((12, 10, size - 13, size // 2), fill=(255, 255, 255, 36))
    c = size // 2
    d.rounded_rectangle((c - 24, c - 6, c + 24, c + 6), 5, fill=ui.GOLD + (255,))
    if symbol == "+":
        d.rounded_rectangle((c - 6, c - 24, c + 6, c + 24), 5, fill=ui.GOLD + (255,))
    return img.resize((42, 42), Image.LANCZOS)


def clear_banner():
    w, h = 684, 320
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img.alpha_composite(ui.panel(w, h - 20, radius=22, fill=(22, 30, 62, 225)), (0, 20))
    ribbon = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(ribbon)
    d.rounded_rectangle((150, 0, w - 150, 76), 18, fill=(226, 96, 120, 255), outline=ui.BORDER, width=3)
    d.polygon([(150, 20), (110, 38), (150, 56)], fill=(190, 70, 96, 255))
    d.polygon([(w - 150, 20), (w - 110, 38), (w - 150, 56)], fill=(190, 70, 96, 255))
    img.alpha_composite(ribbon)
    d = ImageDraw.Draw(img)
    ui.text_outlined(d, (w // 2, 38), "クエストクリア！", 40, fill=(255, 246, 220, 255), anchor="mm", width=3)
    rnd = random.Random(9)
    for _ in range(14):  # sparkles around the title
        x, y, r = rnd.randint(40, w - 40), rnd.randint(96, 130), rnd.randint(3, 7)
        d.polygon([(x, y - 2 * r), (x + r // 2, y), (x, y + 2 * r), (x - r // 2, y)], fill=ui.GOLD + (230,))
        d.polygon([(x - 2 * r, y), (x, y - r // 2), (x + 2 * r, y), (x, y + r // 2)], fill=ui.GOLD + (230,))
    ui.text_outlined(d, (w // 2, h - 34), "ボタンを押すと続きます", 18, fill=(214, 226, 255, 255), anchor="mm")
    return img


def click_sound():
    if shutil.which("sox") is None:
        sys.exit("make_town_images: sox is missing (apt-get install sox)")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", os.path.join(MUSIC, "se1.wav"),
                    "synth", "0.07", "sine", "1320", "sine", "1980", "fade", "0", "0.07", "0.05", "vol", "0.35"],
                   check=True)


def main():
    ui.save(hub(), IMAGE, "haikei20.png")
    for name in ("rinsya", "kaede", "sora"):
        ui.save(standing(name), IMAGE, "t_%s_def.png" % name)
    ui.save(shop_panels(), IMAGE, "bg_shop.png")
    ui.save(round_button("+"), IMAGE, "button_plus.png")
    ui.save(round_button("-"), IMAGE, "button_minus.png")
    ui.save(clear_banner(), IMAGE, "clearquest.png")
    click_sound()


if __name__ == "__main__":
    main()

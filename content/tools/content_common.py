"""What the content scripts share: the content folders, the demo's interface
palette and font, and small drawing and writing helpers.

    import content_common as common   (from a script in content/tools)

Run the scripts with the system's Python (/usr/bin/python3); needs python3-pil
and fonts-ipafont-gothic.
"""
import os
import struct

from PIL import Image, ImageFont

CONTENT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
IMAGE = os.path.join(CONTENT, "image")
DATA = os.path.join(CONTENT, "data")
FONT_FILE = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"

# The demo's palette: soft dusk colours, dark-navy translucent panels with light borders.
NAVY = (22, 30, 62)
NAVY_PANEL = (22, 30, 62, 205)
BORDER = (214, 226, 255, 255)
PINK = (246, 172, 196)
PEACH = (255, 214, 186)
CREAM = (252, 244, 228)
SKY = (150, 196, 240)
LAVENDER = (190, 170, 230)
GOLD = (255, 214, 120)
TEXT = (244, 246, 255, 255)
SHADOW = (10, 12, 30, 255)


def font(size):
    return ImageFont.truetype(FONT_FILE, size)


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def write_text(name, text, folder=DATA):
    """Tables are UTF-8 here; the packer turns them into Shift-JIS."""
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def save_dds(img, name):
    """An uncompressed A8R8G8B8 DDS, as the engine's DDS reader takes it."""
    img = img.convert("RGBA")
    w, h = img.size
    r, g, b, a = img.split()
    bgra = Image.merge("RGBA", (b, g, r, a)).tobytes()
    header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, 0x100F, h, w, w * 4, 0, 0)
    pixel_format = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
    with open(os.path.join(IMAGE, name), "wb") as f:
        f.write(header + pixel_format + caps + bgra)


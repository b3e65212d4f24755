#!/usr/bin/env bash
# Draws the pictures that the scene frame reads, into content/image/:
#   number32.dds  the frame-rate digits: 8 x 4 cells of 32 x 32 on 256 x 128
#                 (digits 0-7 in row 0; 8, 9, "," and "-" in row 1), white
#                 with a dark edge on transparent, uncompressed A8R8G8B8 DDS
#   saving.png    the saving icon, 64 x 64: the upper half is shown while a
#                 save is being written, the lower half for a moment after it
# Needs ImageMagick and Python 3; the results are committed, so the build
# does not need either.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=image
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FONT=DejaVu-Sans-Bold

# Digit sheet
cells=(0 1 2 3 4 5 6 7 8 9 , -)
args=()
for i in "${!cells[@]}"; do
  col=$((i % 8)); row=$((i / 8))
  x=$((col * 32)); y=$((row * 32))
  args+=(-draw "text $((x + 4)),$((y + 29)) '${cells[$i]}'")
done
convert -size 256x128 xc:none -font "$FONT" -pointsize 35 \
  -fill none -stroke '#202020' -strokewidth 4 "${args[@]}" \
  -stroke none -fill white "${args[@]}" \
  -depth 8 "rgba:$TMP/digits.rgba"

python3 - "$TMP/digits.rgba" "$OUT/number32.dds" 256 128 <<'PY'
import struct, sys
src, dst, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rgba = open(src, "rb").read()
assert len(rgba) == w * h * 4
# Pixels as a locked A8R8G8B8 surface holds them: 0xAARRGGBB little-endian.
bgra = bytearray(len(rgba))
bgra[0::4], bgra[1::4], bgra[2::4], bgra[3::4] = rgba[2::4], rgba[1::4], rgba[0::4], rgba[3::4]
header = struct.pack("<4sIIIIIII44x", b"DDS ", 124, 0x100F, h, w, w * 4, 0, 0)
pixel_format = struct.pack("<IIIIIIII", 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
caps = struct.pack("<IIIII", 0x1000, 0, 0, 0, 0)
with open(dst, "wb") as f:
    f.write(header + pixel_format + caps + bytes(bgra))
PY

# Saving icon: a disk with a moving arrow above, the same disk with a check
# mark below.
convert -size 64x64 xc:none \
  -fill '#2a4f8a' -stroke '#d8e4ff' -strokewidth 2 -draw "roundrectangle 3,3 28,28 3,3" \
  -fill '#d8e4ff' -stroke none -draw "rectangle 9,5 22,12" -draw "rectangle 8,18 23,26" \
  -fill white -font "$FONT" -pointsize 9 -draw "text 31,19 'SAVE'" \
  -fill '#ffd24a' -draw "polygon 41,23 53,23 47,29" \
  -fill '#2a4f8a' -stroke '#d8e4ff' -strokewidth 2 -draw "roundrectangle 3,35 28,60 3,3" \
  -fill '#d8e4ff' -stroke none -draw "rectangle 9,37 22,44" -draw "rectangle 8,50 23,58" \
  -fill none -stroke '#6ee07a' -strokewidth 4 -draw "polyline 35,47 42,55 58,38" \
  -strip "png32:$OUT/saving.png"
echo "wrote $OUT/number32.dds $OUT/saving.png"

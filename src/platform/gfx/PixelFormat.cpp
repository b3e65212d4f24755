/*
 * Converts pixels between the device's storage formats and 32-bit ARGB words, and works out how
 * much storage an image needs. Uncompressed formats go pixel by pixel through toArgb and fromArgb,
 * while the DXT formats go through decodeBlocks and encodeBlocks in blocks of 4 x 4 pixels. The
 * encoder picks endpoints, then runs the decoder's own colour routine on them to get the palette
 * it matches pixels against, so a change to decodeColor also changes what is encoded. Nothing is
 * kept between calls; callers supply buffers that are large enough.
 */
#include "platform/gfx/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace gfx {

bool isCompressed(Format f) {
    return f == FMT_DXT1 || f == FMT_DXT2 || f == FMT_DXT3 || f == FMT_DXT4 || f == FMT_DXT5;
}

// bytesPerPixel gives 0 for compressed formats as well as unknown ones, so both tests are needed
// to tell the two apart.
bool isKnownColorFormat(Format f) { return bytesPerPixel(f) != 0 || isCompressed(f); }

bool hasAlpha(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        // DXT1 counts as having alpha because its three-colour blocks carry a transparent palette
        // entry.
        case FMT_DXT1:
        case FMT_DXT2:
        case FMT_DXT3:
        case FMT_DXT4:
        case FMT_DXT5:
            return true;
        default:
            return false;
    }
}

uint32_t bytesPerPixel(Format f) {
    switch (f) {
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
            return 4;
        case FMT_R5G6B5:
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        case FMT_X4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

uint32_t blockBytes(Format f) { return f == FMT_DXT1 ? 8 : (isCompressed(f) ? 16 : 0); }

// Compressed widths round up to whole blocks and never below one: a DXT1 row 10 pixels wide is (10
// + 3) / 4 = 3 blocks, or 24 bytes. Uncompressed rows are packed with no padding.
uint32_t rowPitch(Format f, uint32_t width) {
    if (isCompressed(f)) return std::max(1u, (width + 3) / 4) * blockBytes(f);
    return width * bytesPerPixel(f);
}

uint32_t storageRows(Format f, uint32_t height) { return isCompressed(f) ? std::max(1u, (height + 3) / 4) : height; }

namespace {
inline uint32_t expand(uint32_t v, int bits) {
    // Scales a bits-wide value to 0..255 the way hardware does (replicating high bits).
    switch (bits) {
        case 1:
            return v ? 255 : 0;
        case 4:
            return v * 17;
        case 5:
            // Copying the top bits into the low ones makes the range end exactly at 255: 31 gives
            // 248 | 7 = 255, and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
            return (v << 3) | (v >> 2);
        case 6:
            return (v << 2) | (v >> 4);
        default:
            return v;
    }
}
inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
}  // namespace

uint32_t toArgb(Format f, const uint8_t* p) {
    uint32_t v;
    switch (f) {
        case FMT_A8R8G8B8:
            // memcpy puts no alignment demand on p. The word is taken in host byte order, so the
            // stored bytes are B, G, R, A on a little-endian machine.
            std::memcpy(&v, p, 4);
            return v;
        case FMT_X8R8G8B8:
            std::memcpy(&v, p, 4);
            return v | 0xFF000000U;
        default:
            break;
    }
    // Formats not handled above all get here, unknown ones included, so p must have two readable
    // bytes even when the result is 0.
    const uint32_t w = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    switch (f) {
        case FMT_R5G6B5:
            return argb(255, expand(w >> 11, 5), expand((w >> 5) & 63, 6), expand(w & 31, 5));
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
            return argb(f == FMT_A1R5G5B5 ? expand(w >> 15, 1) : 255, expand((w >> 10) & 31, 5),
                        expand((w >> 5) & 31, 5), expand(w & 31, 5));
        case FMT_A4R4G4B4:
        case FMT_X4R4G4B4:
            return argb(f == FMT_A4R4G4B4 ? expand(w >> 12, 4) : 255, expand((w >> 8) & 15, 4),
                        expand((w >> 4) & 15, 4), expand(w & 15, 4));
        default:
            return 0;
    }
}

// Channels are cut to their top bits, and expand() in toArgb undoes this for values it produced:
// 132 packs to 16 in five bits and reads back as 132. Unused X bits are written as ones. An
// unknown format leaves p untouched.
void fromArgb(Format f, uint32_t c, uint8_t* p) {
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint32_t w = 0;
    switch (f) {
        case FMT_A8R8G8B8:
            std::memcpy(p, &c, 4);
            return;
        case FMT_X8R8G8B8:
            c |= 0xFF000000U;
            std::memcpy(p, &c, 4);
            return;
        case FMT_R5G6B5:
            w = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            break;
        case FMT_X1R5G5B5:
            w = 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            break;
        case FMT_A1R5G5B5:
            // One bit of alpha is left, so 128 and above become opaque and anything lower
            // transparent.
            w = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
            break;
        case FMT_A4R4G4B4:
            w = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            break;
        case FMT_X4R4G4B4:
            w = 0xF000 | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
            break;
        default:
            return;
    }
    p[0] = uint8_t(w);
    p[1] = uint8_t(w >> 8);
}

namespace {

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t rgb565(uint16_t w) { return argb(255, expand(w >> 11, 5), expand((w >> 5) & 63, 6), expand(w & 31, 5)); }

// Weighted average of the three colour channels, rounded down, with alpha forced to 255. For
// channels 255 and 0, weights 2 and 1 over 3 give 170.
uint32_t mix(uint32_t c0, uint32_t c1, int w0, int w1, int d) {
    uint32_t out = 0xFF000000U;
    for (int s = 0; s < 24; s += 8) {
        const int a = (c0 >> s) & 255, b = (c1 >> s) & 255;
        out |= uint32_t((a * w0 + b * w1) / d) << s;
    }
    return out;
}

// Colour part of a block: four palette entries and 2-bit indices.
void decodeColor(const uint8_t* blk, bool dxt1, uint32_t out[16]) {
    const uint16_t w0 = read16(blk), w1 = read16(blk + 2);
    uint32_t pal[4];
    pal[0] = rgb565(w0);
    pal[1] = rgb565(w1);
    // The order of the endpoints is the mode switch in DXT1: w0 > w1 means four colours, otherwise
    // three colours and a transparent entry. The other DXT formats keep alpha in a separate half,
    // so they use four colours whatever the order.
    if (!dxt1 || w0 > w1) {
        pal[2] = mix(pal[0], pal[1], 2, 1, 3);
        pal[3] = mix(pal[0], pal[1], 1, 2, 3);
    } else {
        pal[2] = mix(pal[0], pal[1], 1, 1, 2);
        pal[3] = 0;  // transparent black
    }
    const uint32_t idx = read32(blk + 4);
    // Pixel i takes bits 2i and 2i + 1, counting from the lowest bit, left to right and then down.
    for (int i = 0; i < 16; ++i) out[i] = pal[(idx >> (2 * i)) & 3];
}

// Each byte holds two pixels, low nibble first, so pixel 5 is the high nibble of byte 2. Only the
// top byte of px is replaced, which is why decodeColor has to run before this.
void decodeAlphaExplicit(const uint8_t* blk, uint32_t px[16]) {
    for (int i = 0; i < 16; ++i) {
        const uint32_t a = (blk[i / 2] >> ((i & 1) * 4)) & 15;
        px[i] = (px[i] & 0xFFFFFFU) | (expand(a, 4) << 24);
    }
}

void decodeAlphaInterpolated(const uint8_t* blk, uint32_t px[16]) {
    uint32_t a[8];
    a[0] = blk[0];
    a[1] = blk[1];
    // Endpoint order selects the ramp. With 200 and 60 there are six steps between them, the first
    // being (6 * 200 + 60) / 7 = 180. With 60 and 200 there are four, the first being (4 * 60 +
    // 200) / 5 = 88, and the last two entries are exactly 0 and 255.
    if (a[0] > a[1]) {
        for (int i = 1; i <= 6; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    // The 3-bit indices cross byte borders (pixel 5 uses bits 15 to 17), so the six bytes are
    // joined into one integer first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(blk[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) px[i] = (px[i] & 0xFFFFFFU) | (a[(bits >> (3 * i)) & 7] << 24);
}

}  // namespace

void decodeBlocks(Format f, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* out) {
    const uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    const uint32_t bb = blockBytes(f);
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* blk = blocks + (by * bw + bx) * bb;
            uint32_t px[16];
            if (f == FMT_DXT1) {
                decodeColor(blk, true, px);
            } else {
                decodeColor(blk + 8, false, px);
                // DXT2 is treated like DXT3 and DXT4 like DXT5: the colour stays as stored and is
                // not adjusted by alpha.
                if (f == FMT_DXT2 || f == FMT_DXT3) decodeAlphaExplicit(blk, px);
                else decodeAlphaInterpolated(blk, px);
            }
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    const uint32_t X = bx * 4 + x, Y = by * 4 + y;
                    // Blocks may reach past the image. At width 6 there are two blocks a row, and
                    // columns 6 and 7 of the second are dropped; without the test they would spill
                    // into the next row of out.
                    if (X < width && Y < height) out[Y * width + X] = px[y * 4 + x];
                }
            }
        }
    }
}

namespace {

uint16_t to565(uint32_t c) {
    return uint16_t((((c >> 16) & 255) >> 3) << 11 | (((c >> 8) & 255) >> 2) << 5 | ((c & 255) >> 3));
}

// Squared distance over red, green and blue; alpha is ignored.
int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) {
        const int x = int((a >> s) & 255) - int((b >> s) & 255);
        d += x * x;
    }
    return d;
}

// Endpoints are the two pixels farthest apart, indices by nearest palette entry.
// With `punchThrough` (DXT1) pixels of alpha below 128 use the transparent entry.
void encodeColor(const uint32_t px[16], bool punchThrough, uint8_t* blk) {
    bool transparent = false, any = false;
    uint32_t lo = 0, hi = 0;
    // Starting at -1 lets a pixel paired with itself, at distance 0, set the endpoints, so a block
    // of one flat colour works too.
    int best = -1;
    for (int i = 0; i < 16; ++i) {
        if (punchThrough && (px[i] >> 24) < 128) {
            transparent = true;
            continue;
        }
        if (!any) lo = hi = px[i], any = true;
        for (int j = i; j < 16; ++j) {
            if (punchThrough && (px[j] >> 24) < 128) continue;
            const int dd = distance(px[i], px[j]);
            if (dd > best) best = dd, lo = px[i], hi = px[j];
        }
    }
    uint16_t w0 = to565(hi), w1 = to565(lo);
    if (!any) w0 = w1 = 0;  // every pixel transparent
    // The endpoint order has to announce the mode decodeColor will choose: w0 <= w1 when a
    // transparent entry is needed, w0 > w1 otherwise. Swapping is free because the indices are
    // worked out afterwards.
    if (transparent) {
        if (w0 > w1) std::swap(w0, w1);  // three colours and transparent
    } else if (w0 < w1) {
        std::swap(w0, w1);
    }
    blk[0] = uint8_t(w0);
    blk[1] = uint8_t(w0 >> 8);
    blk[2] = uint8_t(w1);
    blk[3] = uint8_t(w1 >> 8);
    blk[4] = blk[5] = blk[6] = blk[7] = 0xE4;  // indices 0, 1, 2, 3 repeated
    uint32_t pal[16];
    // With the placeholder indices, the first row decodes to palette entries 0 to 3, so pal[0] to
    // pal[3] hold the palette just as a decoder will see it.
    decodeColor(blk, punchThrough, pal);
    // An opaque DXT1 block whose endpoints are equal also decodes in three-colour mode. Entry 3 is
    // transparent there, so the search below must stop at entry 2.
    const bool threeColour = punchThrough && w0 <= w1;
    uint32_t idx = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bestD = 1 << 30;
        if (threeColour && (px[i] >> 24) < 128) {
            best = 3;
        } else {
            for (int k = 0; k < (threeColour ? 3 : 4); ++k) {
                const int d = distance(px[i], pal[k]);
                if (d < bestD) bestD = d, best = k;
            }
        }
        idx |= uint32_t(best) << (2 * i);
    }
    for (int i = 0; i < 4; ++i) blk[4 + i] = uint8_t(idx >> (8 * i));
}

void encodeAlphaExplicit(const uint32_t px[16], uint8_t* blk) {
    for (int i = 0; i < 8; ++i) {
        // Adding 8 before dividing by 17 rounds to the nearest 4-bit level: 128 becomes 8, which
        // decodes to 136, and 255 becomes 15.
        const uint32_t a0 = ((px[2 * i] >> 24) + 8) / 17, a1 = ((px[2 * i + 1] >> 24) + 8) / 17;
        blk[i] = uint8_t(a0 | (a1 << 4));
    }
}

void encodeAlphaInterpolated(const uint32_t px[16], uint8_t* blk) {
    uint32_t amin = 255, amax = 0;
    for (int i = 0; i < 16; ++i) {
        amin = std::min(amin, px[i] >> 24);
        amax = std::max(amax, px[i] >> 24);
    }
    // Equal endpoints would select the four-step ramp on decoding, while the palette below assumes
    // six steps. The pair is moved one apart with the real value still in it: 100 gives 101 and
    // 100, 255 gives 255 and 254.
    if (amax == amin) amax = std::min(255u, amin + 1), amin = amax - 1;
    blk[0] = uint8_t(amax);
    blk[1] = uint8_t(amin);
    uint32_t pal[8];
    pal[0] = amax;
    pal[1] = amin;
    for (int i = 1; i <= 6; ++i) pal[i + 1] = ((7 - i) * amax + i * amin) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = int(px[i] >> 24);
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < 8; ++k) {
            const int d = std::abs(a - int(pal[k]));
            if (d < bestD) bestD = d, best = k;
        }
        bits |= uint64_t(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) blk[2 + i] = uint8_t(bits >> (8 * i));
}

}  // namespace

// stride counts pixels, not bytes. Width and height must be at least 1, because one block is
// processed in any case and the edge clamp subtracts 1 from each.
void encodeBlocks(Format f, const uint32_t* in, uint32_t width, uint32_t height, uint32_t stride, uint8_t* blocks) {
    const uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    const uint32_t bb = blockBytes(f);
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            uint32_t px[16];
            for (uint32_t y = 0; y < 4; ++y) {
                for (uint32_t x = 0; x < 4; ++x) {
                    // Edge blocks repeat the last row and column.
                    const uint32_t X = std::min(bx * 4 + x, width - 1), Y = std::min(by * 4 + y, height - 1);
                    px[y * 4 + x] = in[Y * stride + X];
                }
            }
            uint8_t* blk = blocks + (by * bw + bx) * bb;
            if (f == FMT_DXT1) {
                encodeColor(px, true, blk);
            } else {
                encodeColor(px, false, blk + 8);
                if (f == FMT_DXT2 || f == FMT_DXT3) encodeAlphaExplicit(px, blk);
                else encodeAlphaInterpolated(px, blk);
            }
        }
    }
}

}  // namespace gfx

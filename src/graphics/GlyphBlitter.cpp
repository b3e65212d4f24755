/*
 * Draws glyph bitmaps straight into locked surface memory by masking colour bits, without
 * multiplying channels. The level of a glyph pixel picks an entry from tables shared by all
 * blitters, and the layout picks the routine and pixel size. The body replaces surface pixels
 * directly. The 32-bit and 4444 outlines are first gathered in a scratch buffer kept by the
 * blitter, so overlapping contributions combine before they touch the surface, while the 565
 * outline writes solid blocks at once. An outline covers the glyph's own pixels too, so it has to
 * be drawn before the body.
 */
#include "graphics/GlyphBlitter.h"

#include <cstring>

namespace {

// The masks start well above zero so that even faint pixels keep most of the colour's high bits.
// Level 32 gives alpha 40800 / 192 = 212, so mask32 is 0xD4D4D4D4 and mask4444 is 0xBBBB (32 / 8 +
// 7 = 11). In 565, red and blue run from 20 to 30 and green from 42 to 63, which makes the level
// 64 mask 0xF7FE.
GlyphTables makeTables() {
    GlyphTables t{};
    for (int i = 0; i < GlyphTables::kLevels; ++i) {
        const uint32_t a = (32640 + 255 * i) / 192;
        t.alpha[i] = a;
        t.mask32[i] = a * 0x01010101U;
        const uint32_t r = 31 * i / 192 + 20;
        const uint32_t g = 63 * i / 192 + 42;
        t.mask565[i] = static_cast<uint16_t>((r << 11) | (g << 5) | r);
        const uint32_t n = (static_cast<uint32_t>(i) >> 3) + 7;
        t.mask4444[i] = static_cast<uint16_t>(n * 0x1111U);
    }
    return t;
}

inline uint32_t* pixel32(const BlitSurface& s, int x, int y) {
    return reinterpret_cast<uint32_t*>(s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch) + x;
}
inline uint16_t* pixel16(const BlitSurface& s, int x, int y) {
    return reinterpret_cast<uint16_t*>(s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch) + x;
}
inline bool inside(const BlitSurface& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

}  // namespace

const GlyphTables& GlyphTables::get() {
    // Built on the first call and shared from then on; the language makes this initialisation run
    // once even with several threads.
    static const GlyphTables tables = makeTables();
    return tables;
}

BlitLayout blitLayoutFor(gfx::Format format) {
    switch (format) {
        case gfx::FMT_A8R8G8B8:
        case gfx::FMT_X8R8G8B8:
            return BlitLayout::Argb32;
        case gfx::FMT_R5G6B5:
            return BlitLayout::Rgb565;
        default:
            return BlitLayout::Argb4444;
    }
}

int blitBytesPerPixel(BlitLayout layout) { return layout == BlitLayout::Argb32 ? 4 : 2; }

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 becomes 0xFC08.
uint16_t toRgb565(uint32_t c) {
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}

// Keeps the top four bits of each channel, alpha included: 0xFFFF8040 becomes 0xFF84.
uint16_t toArgb4444(uint32_t c) {
    return static_cast<uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) |
                                 ((c >> 4) & 0x000F));
}

void GlyphBlitter::body(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color) const {
    const GlyphTables& t = GlyphTables::get();
    const uint16_t c565 = toRgb565(color);
    const uint16_t c4444 = toArgb4444(color);
    for (int gy = 0; gy < g.height; ++gy) {
        const int py = y + gy;
        if (py < 0 || py >= s.height) continue;
        const uint8_t* row = g.levels + static_cast<std::ptrdiff_t>(gy) * g.width;
        for (int gx = 0; gx < g.width; ++gx) {
            // Levels above 64 are clamped because the tables end at index 64. Level 0 leaves the
            // surface pixel as it is, and any other level replaces it without blending.
            const int level = row[gx] > 64 ? 64 : row[gx];
            const int px = x + gx;
            if (level == 0 || px < 0 || px >= s.width) continue;
            switch (m_layout) {
                case BlitLayout::Argb32:
                    *pixel32(s, px, py) = color & t.mask32[level];
                    break;
                case BlitLayout::Rgb565:
                    *pixel16(s, px, py) = c565 & t.mask565[level];
                    break;
                case BlitLayout::Argb4444:
                    *pixel16(s, px, py) = c4444 & t.mask4444[level];
                    break;
            }
        }
    }
}

void GlyphBlitter::outline(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large,
                           bool antialias) {
    // An empty glyph stops here, before its size is used for a scratch buffer. The two 16-bit
    // routines do not take the antialias flag.
    if (g.width <= 0 || g.height <= 0) return;
    switch (m_layout) {
        case BlitLayout::Argb32:
            outline32(s, g, x, y, color, large, antialias);
            break;
        case BlitLayout::Rgb565:
            outline565(s, g, x, y, color, large);
            break;
        case BlitLayout::Argb4444:
            outline4444(s, g, x, y, color, large);
            break;
    }
}

// The glyph dilated into a scratch area whose (0, 0) lies at the outline
// position, then merged into the surface by each scratch pixel's alpha.
void GlyphBlitter::outline32(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large,
                             bool antialias) {
    const GlyphTables& t = GlyphTables::get();
    const int r = large ? 2 : 1;
    // The margin of r on each side holds the whole dilation, so the loops below need no bounds
    // checks: a 10 x 12 glyph with r = 2 uses 14 x 16 pixels.
    const int sw = g.width + 2 * r;
    const int sh = g.height + 2 * r;
    m_scratch32.assign(static_cast<std::size_t>(sw) * sh, 0);
    const uint32_t rgb = color & 0xFFFFFF;
    for (int gy = 0; gy < g.height; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
            const int level = g.levels[static_cast<std::ptrdiff_t>(gy) * g.width + gx];
            if (level == 0) continue;
            const uint32_t a = t.alpha[level > 64 ? 64 : level];
            const uint32_t full = (a << 24) | rgb;
            for (int dy = -r; dy <= r; ++dy) {
                uint32_t* row = m_scratch32.data() + static_cast<std::ptrdiff_t>(gy + r + dy) * sw;
                for (int dx = -r; dx <= r; ++dx) {
                    const int ax = dx < 0 ? -dx : dx;
                    const int ay = dy < 0 ? -dy : dy;
                    uint32_t v;
                    // Small outlines of grey glyphs give the four corners alpha 0, which the merge
                    // leaves without effect. Large ones weaken the outer ring by masking alpha
                    // bits: for a = 255 the ring gets 63 and its corners 15.
                    if (!large) {
                        v = (ax == 1 && ay == 1) ? (antialias ? rgb : full) : full;
                    } else if (ax <= 1 && ay <= 1) {
                        v = full;
                    } else if (ax == 2 && ay == 2) {
                        v = ((a & 0x0F) << 24) | rgb;
                    } else {
                        v = ((a & 0x3F) << 24) | rgb;
                    }
                    // The colour bits are the same in every contribution, so only alpha
                    // accumulates, bit by bit: 0xAA and 0xD4 combine to 0xFE, more than either.
                    row[gx + r + dx] |= v;
                }
            }
        }
    }
    const int ox = x + outlineOffset(large);
    const int oy = y + outlineOffset(large);
    for (int sy = 0; sy < sh; ++sy) {
        const int py = oy + sy;
        if (py < 0 || py >= s.height) continue;
        const uint32_t* row = m_scratch32.data() + static_cast<std::ptrdiff_t>(sy) * sw;
        for (int sx = 0; sx < sw; ++sx) {
            const uint32_t v = row[sx];
            const int px = ox + sx;
            if (v == 0 || px < 0 || px >= s.width) continue;
            // 255 - a is the bitwise complement of a, so each bit comes either from the outline or
            // from the surface and the OR never mixes the two. With a = 63 the low six bits of
            // each channel come from the outline and the top two stay.
            const uint32_t a = v >> 24;
            uint32_t* d = pixel32(s, px, py);
            *d = (v & (a * 0x01010101U)) | (*d & ((255 - a) * 0x01010101U));
        }
    }
}

// A 4 x 4 block of the outline colour from the outline position of each
// glyph pixel.
void GlyphBlitter::outline565(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color,
                              bool large) const {
    // The level only decides whether a block is drawn, not its strength. For a glyph pixel at 0
    // the block covers -1 to 2 on each axis, or -2 to 1 when large.
    const uint16_t c = toRgb565(color);
    const int ox = x + outlineOffset(large);
    const int oy = y + outlineOffset(large);
    for (int gy = 0; gy < g.height; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
            if (g.levels[static_cast<std::ptrdiff_t>(gy) * g.width + gx] == 0) continue;
            for (int by = 0; by < 4; ++by) {
                for (int bx = 0; bx < 4; ++bx) {
                    const int px = ox + gx + bx;
                    const int py = oy + gy + by;
                    if (inside(s, px, py)) *pixel16(s, px, py) = c;
                }
            }
        }
    }
}

// A 3 x 3 dilation ORed into a scratch area at the outline position; its
// non-zero pixels are written over the surface.
void GlyphBlitter::outline4444(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large) {
    const GlyphTables& t = GlyphTables::get();
    const uint16_t c = toArgb4444(color);
    const int sw = g.width + 3;
    const int sh = g.height + 3;
    m_scratch16.assign(static_cast<std::size_t>(sw) * sh, 0);
    for (int gy = 0; gy < g.height; ++gy) {
        for (int gx = 0; gx < g.width; ++gx) {
            const int level = g.levels[static_cast<std::ptrdiff_t>(gy) * g.width + gx];
            if (level == 0) continue;
            // The smallest mask digit for a drawn pixel is 7, so opaque black at level 1 gives
            // 0x7000. That is not zero, and the copy below still writes it.
            const uint16_t v = c & t.mask4444[level > 64 ? 64 : level];
            for (int dy = 0; dy < 3; ++dy) {
                uint16_t* row = m_scratch16.data() + static_cast<std::ptrdiff_t>(gy + dy) * sw;
                for (int dx = 0; dx < 3; ++dx) row[gx + dx] |= v;
            }
        }
    }
    // With the small offset the 3 x 3 block of a glyph pixel is centred on that pixel.
    const int ox = x + outlineOffset(large);
    const int oy = y + outlineOffset(large);
    for (int sy = 0; sy < sh; ++sy) {
        for (int sx = 0; sx < sw; ++sx) {
            const uint16_t v = m_scratch16[static_cast<std::size_t>(sy) * sw + sx];
            if (v != 0 && inside(s, ox + sx, oy + sy)) *pixel16(s, ox + sx, oy + sy) = v;
        }
    }
}

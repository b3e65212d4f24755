#pragma once
// Writes glyph bitmaps of 65 grey levels (0 = nothing, 64 = full) into the
// pixels of a locked surface, as the surface text path draws them: the glyph
// body, and outlines made by dilating the glyph. One family of blitters per
// surface layout: 32-bit (A8R8G8B8, X8R8G8B8), R5G6B5, and A4R4G4B4 for every
// other format. Every write is clipped to the four sides of the surface.
#include <cstdint>
#include <vector>

#include "platform/gfx/Types.h"

// A locked surface: `pitch` bytes a row, rows top first.
struct BlitSurface {
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// A glyph bitmap: width x height levels of 0 to 64, one byte a pixel.
struct GlyphLevels {
    const uint8_t* levels = nullptr;
    int width = 0;
    int height = 0;
};

// The per-level tables of the blitters (level 0 to 64).
struct GlyphTables {
    static constexpr int kLevels = 65;
    uint32_t alpha[kLevels];   // (32640 + 255 * level) / 192: 170 .. 255
    uint32_t mask32[kLevels];  // alpha in all four bytes
    uint16_t mask565[kLevels];
    uint16_t mask4444[kLevels];
    static const GlyphTables& get();
};

enum class BlitLayout { Argb32, Rgb565, Argb4444 };

// The layout the blitters use for a surface format, and its bytes a pixel.
BlitLayout blitLayoutFor(gfx::Format format);
int blitBytesPerPixel(BlitLayout layout);

uint16_t toRgb565(uint32_t argb);
uint16_t toArgb4444(uint32_t argb);

class GlyphBlitter {
public:
    explicit GlyphBlitter(BlitLayout layout = BlitLayout::Argb32) : m_layout(layout) {}
    void setLayout(BlitLayout layout) { m_layout = layout; }
    BlitLayout layout() const { return m_layout; }

    // The glyph body with its top-left pixel at (x, y): each pixel of level
    // L > 0 becomes the colour ANDed with the layout's mask of L.
    void body(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color) const;

    // The outline of a glyph whose top-left pixel is at (x, y). `large` is a
    // font size of 20 or more: the outline then reaches two pixels out
    // instead of one. `antialias`: the glyph came as grey levels.
    void outline(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large, bool antialias);

    // The offset of the outline from the glyph position.
    static int outlineOffset(bool large) { return large ? -2 : -1; }

private:
    void outline32(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large,
                   bool antialias);
    void outline565(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large) const;
    void outline4444(const BlitSurface& s, const GlyphLevels& g, int x, int y, uint32_t color, bool large);

    BlitLayout m_layout;
    std::vector<uint32_t> m_scratch32;
    std::vector<uint16_t> m_scratch16;
};

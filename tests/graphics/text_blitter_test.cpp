// The surface text blitters: glyph bodies and outlines in each surface layout,
// clipped at every edge.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/GlyphBlitter.h"
#include "support/media/text_support.h"

namespace {

// Draws small hand-made glyphs with GlyphBlitter and compares single pixels, the number of written
// pixels and the guards around the surface. One layout picks both the surface format, where the
// default case stands for Argb4444, and the blitter, so the two agree. Glyphs hold a grey level
// from 0 to 64 for each pixel, and the expected body colour is the target colour masked by the
// table entry for that level.
gfx::Format formatOf(BlitLayout layout) {
    switch (layout) {
        case BlitLayout::Argb32:
            return gfx::FMT_A8R8G8B8;
        case BlitLayout::Rgb565:
            return gfx::FMT_R5G6B5;
        default:
            return gfx::FMT_A4R4G4B4;
    }
}

// A guarded surface in the layout's format.
struct GuardedSurface : testsupport::GuardedSurface {
    GuardedSurface(int w, int h, BlitLayout layout) : testsupport::GuardedSurface(w, h, formatOf(layout)) {}
    BlitSurface surface() { return blit(); }
};

struct Glyph {
    int width, height;
    std::vector<uint8_t> levels;
    // The view points into levels and carries no length, so the Glyph must outlive it and hold at
    // least width * height bytes.
    GlyphLevels view() const { return GlyphLevels{levels.data(), width, height}; }
};

Glyph solid(int w, int h, uint8_t level = 64) {
    return Glyph{w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h, level)};
}

constexpr uint32_t kColor = 0xFF3366CC;
constexpr uint32_t kOutline = 0xFF00FF00;

// Even level 0 has a mask of about two thirds: alpha runs 170, 212, 255, where 170 + 85 * 32 / 64
// is 212.5 with the fraction dropped. The 565 masks end at 30 in red and blue, not 31, so a full
// pixel still loses the lowest bit there.
TEST(GlyphBlitter, TablesByGreyLevel) {
    const GlyphTables& t = GlyphTables::get();
    EXPECT_EQ(t.alpha[0], 170u);
    EXPECT_EQ(t.alpha[32], 212u);
    EXPECT_EQ(t.alpha[64], 255u);
    EXPECT_EQ(t.mask32[0], 0xAAAAAAAAu);
    EXPECT_EQ(t.mask32[64], 0xFFFFFFFFu);
    EXPECT_EQ(t.mask565[0], (20 << 11) | (42 << 5) | 20);
    EXPECT_EQ(t.mask565[64], (30 << 11) | (63 << 5) | 30);
    EXPECT_EQ(t.mask4444[0], 0x7777);
    EXPECT_EQ(t.mask4444[64], 0xFFFF);
    EXPECT_EQ(blitLayoutFor(gfx::FMT_X8R8G8B8), BlitLayout::Argb32);
    EXPECT_EQ(blitLayoutFor(gfx::FMT_R5G6B5), BlitLayout::Rgb565);
    EXPECT_EQ(blitLayoutFor(gfx::FMT_A1R5G5B5), BlitLayout::Argb4444);
}

TEST(GlyphBlitter, BodyIsTheColourMaskedByLevelInEachLayout) {
    const GlyphTables& t = GlyphTables::get();
    // Levels 64, 32, 0 and 1 in one row.
    const Glyph g{4, 1, {64, 32, 0, 1}};
    struct Case {
        BlitLayout layout;
        uint32_t full, half, faint;
    };
    const uint32_t c565 = toRgb565(kColor), c4444 = toArgb4444(kColor);
    // Only the 565 row masks the full colour, because the other two layouts have masks of all ones
    // at level 64.
    const Case cases[] = {
        {BlitLayout::Argb32, kColor, kColor & t.mask32[32], kColor & t.mask32[1]},
        {BlitLayout::Rgb565, c565 & t.mask565[64], c565 & t.mask565[32], c565 & t.mask565[1]},
        {BlitLayout::Argb4444, c4444, c4444 & t.mask4444[32], c4444 & t.mask4444[1]},
    };
    for (const Case& c : cases) {
        GuardedSurface s(8, 4, c.layout);
        GlyphBlitter(c.layout).body(s.surface(), g.view(), 2, 1, kColor);
        EXPECT_EQ(s.at(2, 1), c.full);
        EXPECT_EQ(s.at(3, 1), c.half);
        // The mask of level 0 is not 0, so without the skip the empty parts of a glyph would be
        // painted too.
        EXPECT_EQ(s.at(4, 1), 0u) << "level 0 is skipped";
        EXPECT_EQ(s.at(5, 1), c.faint);
        EXPECT_EQ(s.written(), 3);
    }
    EXPECT_EQ(toRgb565(0xFFFF0000), 0xF800);
    EXPECT_EQ(toArgb4444(0x80FF0000), 0x8F00);
}

TEST(GlyphBlitter, OutlineShapes) {
    const Glyph dot = solid(1, 1);
    const uint32_t rgb = kOutline & 0xFFFFFF;
    // 32-bit, below size 20: a 3 x 3 block; with antialias the corners carry
    // alpha 0 and leave the surface as it was.
    for (bool antialias : {false, true}) {
        GuardedSurface s(12, 12, BlitLayout::Argb32);
        GlyphBlitter(BlitLayout::Argb32).outline(s.surface(), dot.view(), 5, 5, kOutline, false, antialias);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // Off the centre on both axes is a corner, four of the nine pixels, which leaves a
                // cross of 5 with antialias.
                const bool corner = dx != 0 && dy != 0;
                EXPECT_EQ(s.at(5 + dx, 5 + dy), corner && antialias ? 0u : (0xFF000000u | rgb))
                    << dx << "," << dy << " antialias " << antialias;
            }
        EXPECT_EQ(s.written(), antialias ? 5 : 9);
    }
    // 32-bit from size 20: a 5 x 5 block with fainter edges and corners.
    {
        GuardedSurface s(12, 12, BlitLayout::Argb32);
        GlyphBlitter(BlitLayout::Argb32).outline(s.surface(), dot.view(), 5, 5, kOutline, true, false);
        EXPECT_EQ(s.at(4, 4), 0xFF000000u | rgb);
        // Two pixels from the dot the alpha is 0x3F and also masks the colour: 0x3F00FF00 becomes
        // 0x3F003F00. The corner below goes from 0x0F00FF00 to 0x0F000F00 the same way.
        EXPECT_EQ(s.at(5, 3), (0x3F000000u | rgb) & 0x3F3F3F3Fu);
        EXPECT_EQ(s.at(3, 3), (0x0F000000u | rgb) & 0x0F0F0F0Fu);
        EXPECT_EQ(s.written(), 25);
    }
    // The merge keeps what is under the outline by the outline's alpha.
    {
        GuardedSurface s(12, 12, BlitLayout::Argb32);
        const Glyph under = solid(12, 12);
        GlyphBlitter blit(BlitLayout::Argb32);
        blit.body(s.surface(), under.view(), 0, 0, 0xFFFFFFFF);
        blit.outline(s.surface(), dot.view(), 5, 5, kOutline, true, false);
        // The white body was drawn first to give the outline something to merge with. White keeps
        // 0xC0 in each channel, the bits outside 0x3F, and with 0x3F003F00 the pixel becomes
        // 0xFFC0FFC0.
        EXPECT_EQ(s.at(5, 3), ((0x3F000000u | rgb) & 0x3F3F3F3Fu) | 0xC0C0C0C0u);
    }
    // 565: a 4 x 4 block from the outline position.
    {
        GuardedSurface s(12, 12, BlitLayout::Rgb565);
        GlyphBlitter(BlitLayout::Rgb565).outline(s.surface(), dot.view(), 5, 5, kOutline, false, true);
        // The block starts one pixel left of and above the glyph and covers 4 to 7 on both axes.
        // Its corners are drawn even with antialias on.
        EXPECT_EQ(s.at(4, 4), toRgb565(kOutline));
        EXPECT_EQ(s.at(7, 7), toRgb565(kOutline));
        EXPECT_EQ(s.at(8, 8), 0u);
        EXPECT_EQ(s.written(), 16);
    }
    // 4444: a 3 x 3 block from the outline position.
    {
        GuardedSurface s(12, 12, BlitLayout::Argb4444);
        GlyphBlitter(BlitLayout::Argb4444).outline(s.surface(), dot.view(), 5, 5, kOutline, false, true);
        EXPECT_EQ(s.at(4, 4), toArgb4444(kOutline));
        EXPECT_EQ(s.at(6, 6), toArgb4444(kOutline));
        EXPECT_EQ(s.written(), 9);
    }
}

TEST(GlyphBlitter, EveryBlitterIsClippedAtEveryEdge) {
    const Glyph g = solid(6, 5);
    constexpr int W = 10, H = 8;
    struct Place {
        const char* what;
        int x, y;
        int visible;  // body pixels on the surface
    };
    // The count is the overlap of the 6 x 5 glyph with the 10 x 8 surface: at x = -3 three columns
    // of five rows remain, 15 pixels, and at (8, 7) two columns of one row.
    const Place places[] = {
        {"inside", 2, 1, 30},      {"left", -3, 1, 15},         {"top", 2, -3, 12},
        {"right", 7, 1, 15},       {"bottom", 2, 6, 12},        {"top-left", -4, -2, 6},
        {"bottom-right", 8, 7, 2}, {"outside left", -20, 1, 0}, {"outside below", 2, 40, 0},
    };
    for (BlitLayout layout : {BlitLayout::Argb32, BlitLayout::Rgb565, BlitLayout::Argb4444}) {
        for (const Place& p : places) {
            GuardedSurface body(W, H, layout);
            GlyphBlitter blit(layout);
            blit.body(body.surface(), g.view(), p.x, p.y, kColor);
            EXPECT_EQ(body.written(), p.visible) << p.what << " layout " << int(layout);
            EXPECT_TRUE(body.guardsIntact()) << p.what << " layout " << int(layout);
            for (bool large : {false, true}) {
                GuardedSurface s(W, H, layout);
                // The outline goes first so that the body ends up on top. It reaches past the
                // glyph by an amount that differs between layouts, so only the guards are checked
                // here.
                blit.outline(s.surface(), g.view(), p.x, p.y, kOutline, large, false);
                blit.body(s.surface(), g.view(), p.x, p.y, kColor);
                EXPECT_TRUE(s.guardsIntact()) << p.what << " outline, layout " << int(layout);
            }
        }
    }
}

}  // namespace

// The glyph atlas: cells, the current and cached glyphs, eviction, a full
// atlas, and the pixels of one cell.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/GlyphAtlas.h"

namespace {

const GlyphEntry* addGlyph(GlyphAtlas& atlas, char32_t code, bool* full = nullptr) {
    const GlyphEntry* placed = nullptr;
    const bool ok = atlas.add(code, GlyphEntry{}, &placed);
    if (full != nullptr) *full = !ok;
    return placed;
}

TEST(GlyphAtlas, CellsTextureRectanglesAndAFullAtlas) {
    GlyphAtlas atlas(30, 512);
    EXPECT_EQ(atlas.cellsPerRow(), 17);
    EXPECT_EQ(atlas.cellCount(), 289);
    for (char32_t c = 0; c < 288; ++c) {
        bool full = true;
        const GlyphEntry* e = addGlyph(atlas, 0x4E00 + c, &full);
        ASSERT_FALSE(full) << unsigned(c);
        EXPECT_EQ(e->cell, int(c));
    }
    const GlyphEntry* e18 = atlas.find(0x4E00 + 18);
    EXPECT_FLOAT_EQ(e18->u0, 30.0f / 512);
    EXPECT_FLOAT_EQ(e18->v0, 30.0f / 512);
    EXPECT_FLOAT_EQ(e18->u1, 60.0f / 512);
    EXPECT_FLOAT_EQ(e18->v1, 60.0f / 512);
    EXPECT_EQ(atlas.cellX(18), 30);
    EXPECT_EQ(atlas.cellY(18), 30);

    // The 289th fills the last cell and finds the atlas full with nothing to
    // evict; the 290th then overwrites cell 0, and so does every next one.
    bool full = false;
    EXPECT_EQ(addGlyph(atlas, 0x5000, &full)->cell, 288);
    EXPECT_TRUE(full);
    EXPECT_EQ(atlas.nextCell(), 0);
    EXPECT_EQ(addGlyph(atlas, 0x5001, &full)->cell, 0);
    EXPECT_TRUE(full);
    EXPECT_EQ(addGlyph(atlas, 0x5002, &full)->cell, 0);
    EXPECT_TRUE(full);
    // Glyphs whose pixels were overwritten are no longer listed.
    EXPECT_EQ(atlas.find(0x4E00), nullptr);
    EXPECT_EQ(atlas.find(0x5001), nullptr);
    EXPECT_EQ(atlas.find(0x5002)->cell, 0);
}

TEST(GlyphAtlas, EvictsTheLongestUnusedCachedGlyph) {
    GlyphAtlas atlas(10, 20);  // 4 cells
    addGlyph(atlas, 'A');
    addGlyph(atlas, 'B');
    addGlyph(atlas, 'C');
    atlas.endFrame();  // A, B, C cached in that order
    EXPECT_EQ(atlas.cachedCount(), 3u);
    EXPECT_EQ(atlas.currentCount(), 0u);

    ASSERT_NE(atlas.find('A'), nullptr);  // used again: current
    EXPECT_TRUE(atlas.isCurrent('A'));
    EXPECT_FALSE(atlas.isCached('A'));

    bool full = true;
    EXPECT_EQ(addGlyph(atlas, 'D', &full)->cell, 3);
    EXPECT_FALSE(full);
    // The atlas holds four glyphs: B, the longest unused, gives up its cell.
    EXPECT_FALSE(atlas.isCached('B'));
    EXPECT_EQ(atlas.find('B'), nullptr);
    EXPECT_EQ(atlas.nextCell(), 1);
    EXPECT_EQ(addGlyph(atlas, 'E', &full)->cell, 1);
    EXPECT_FALSE(full) << "C was still there to evict";
    EXPECT_EQ(atlas.nextCell(), 2);
    EXPECT_FALSE(atlas.isCached('C'));

    atlas.endFrame();
    EXPECT_EQ(atlas.cachedCount(), 3u);  // A, D, E
    EXPECT_EQ(addGlyph(atlas, 'F', &full)->cell, 2);
    EXPECT_EQ(atlas.nextCell(), 0) << "A was used first in its frame and goes first";

    atlas.clear();
    EXPECT_EQ(atlas.nextCell(), 0);
    EXPECT_EQ(atlas.currentCount() + atlas.cachedCount(), 0u);
    for (int c = 0; c < atlas.cellCount(); ++c) EXPECT_FALSE(atlas.isUsed(c));
}

TEST(GlyphAtlas, GlyphOffsetsFromTheBearings) {
    struct Case {
        long bearingX, bearingY, ascender;
        int x, top;
    };
    const Case cases[] = {
        {3 * 64, 15 * 64, 20 * 64, 3, 5},
        {-70, 15 * 64, 20 * 64 + 10, -2, 5},  // a fraction below 63/64 is dropped
        {0, 15 * 64, 20 * 64 + 63, 0, 6},     // 63/64 counts as a whole pixel
        {0, 10, 0, 0, 0},                     // slightly above the top: toward zero
        {0, 64, 0, 0, -1},
    };
    for (const Case& c : cases) {
        GlyphEntry e;
        setGlyphOffsets(e, c.bearingX, c.bearingY, c.ascender);
        EXPECT_EQ(e.bearingX, c.x) << c.bearingX;
        EXPECT_EQ(e.topOffset, c.top) << c.bearingY << " " << c.ascender;
    }
}

class CellPixels : public ::testing::Test {
protected:
    static constexpr int kSize = 32;
    static constexpr uint32_t kUntouched = 0x5A5A5A5A;

    CellPixels() : pixels(kSize * kSize, kUntouched) {}

    uint8_t* bits() { return reinterpret_cast<uint8_t*>(pixels.data()); }
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kSize + x]; }

    static platform::GlyphImage image(int w, int h, std::vector<uint8_t> px) {
        platform::GlyphImage g;
        g.width = w;
        g.rows = h;
        g.pixels = std::move(px);
        return g;
    }

    // Nothing outside the cell at (cx, cy) of size n changed.
    void expectOnlyCell(int cx, int cy, int n) {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool inCell = x >= cx && x < cx + n && y >= cy && y < cy + n;
                if (!inCell) {
                    ASSERT_EQ(at(x, y), kUntouched) << x << "," << y;
                }
            }
    }

    std::vector<uint32_t> pixels;
};

TEST_F(CellPixels, PlainGlyphIsWhiteWithCoverageAsAlpha) {
    const auto plain = image(3, 2, {0, 128, 255, 255, 1, 0});
    writeGlyphCell(bits(), kSize * 4, 8, 4, 8, plain, nullptr, 0);
    EXPECT_EQ(at(8, 4), 0u);  // the cell is cleared
    EXPECT_EQ(at(9, 4), 0x80FFFFFFu);
    EXPECT_EQ(at(10, 4), 0xFFFFFFFFu);
    EXPECT_EQ(at(9, 5), 0x01FFFFFFu);
    EXPECT_EQ(at(15, 11), 0u);
    expectOnlyCell(8, 4, 8);
}

TEST_F(CellPixels, OutlinedGlyphIsCentredOnItsStroke) {
    const auto plain = image(2, 2, {255, 100, 0, 255});
    const auto stroked = image(5, 4, std::vector<uint8_t>(20, 200));
    writeGlyphCell(bits(), kSize * 4, 0, 0, 8, plain, &stroked, 0xFF123456);
    EXPECT_EQ(at(0, 0), 0xC8123456u);  // stroke: coverage as alpha, outline colour
    EXPECT_EQ(at(1, 1), 0xFFFFFFFFu);  // plain at ((5 - 2) / 2, (4 - 2) / 2), opaque grey
    EXPECT_EQ(at(2, 1), 0xFF646464u);
    EXPECT_EQ(at(1, 2), 0xC8123456u);  // coverage 0 keeps the stroke
    EXPECT_EQ(at(5, 0), 0u);
    expectOnlyCell(0, 0, 8);
}

TEST_F(CellPixels, GlyphLargerThanItsCellStaysInside) {
    const auto big = image(20, 20, std::vector<uint8_t>(400, 255));
    writeGlyphCell(bits(), kSize * 4, 16, 16, 8, big, &big, 0xFF00FF00);
    expectOnlyCell(16, 16, 8);
    writeGlyphCell(bits(), kSize * 4, 24, 24, 8, big, nullptr, 0);
    expectOnlyCell(16, 16, 16);
    EXPECT_EQ(at(31, 31), 0xFFFFFFFFu);
}

}  // namespace

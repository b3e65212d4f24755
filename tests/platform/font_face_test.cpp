// FreeType faces and the glyph bitmaps of both text paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font/FontFace.h"
#include "platform/font/FontLookup.h"

using platform::FontFace;
using platform::FontStatus;
using platform::GlyphImage;

namespace {

// A fatal failure in SetUp keeps the test body from running, so the tests can take an open face
// for granted.
class FontFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto f = platform::findFont("IPAGothic", platform::FontSearch{});
        ASSERT_TRUE(f) << "IPAGothic is not installed (scripts/deps.sh)";
        ASSERT_EQ(face.open(f->path, f->index), FontStatus::Ok);
    }
    FontFace face;
};

// An empty image, such as that of a space, counts as 0; max_element would return end() there,
// which must not be dereferenced.
int maxLevel(const GlyphImage& g) { return g.pixels.empty() ? 0 : *std::max_element(g.pixels.begin(), g.pixels.end()); }

TEST(FontFaceOpen, MissingFileReportsTheStage) {
    FontFace face;
    EXPECT_EQ(face.open("/nonexistent/font.ttf", 0), FontStatus::OpenFailed);
    EXPECT_NE(face.lastError(), 0);
    EXPECT_FALSE(face.isOpen());
    GlyphImage g;
    EXPECT_FALSE(face.renderPlain(U'A', g));
}

TEST_F(FontFaceTest, PlainGlyphsFitTheEmAndStrokesGrowByTheRadius) {
    // 28 * 3 / 4 gives 21 points, passed as 1344 in FreeType's units of 1/64. At 96 dpi, 21 points
    // are 28 pixels, the limit used below; >> 6 turns such units back into whole pixels.
    ASSERT_TRUE(face.setCharSize((28 * 3 / 4) * 64));
    const long ascender = face.ascender();
    EXPECT_GT(ascender >> 6, 16);
    EXPECT_LE(ascender >> 6, 28);

    for (char32_t c : {U'A', U'\u3042', U'\u6F22'}) {
        GlyphImage plain, stroked;
        ASSERT_TRUE(face.renderPlain(c, plain));
        EXPECT_EQ(plain.levels, 256);
        EXPECT_GT(plain.width, 0);
        EXPECT_LE(plain.rows, 28);
        EXPECT_EQ(maxLevel(plain), 255);
        ASSERT_TRUE(face.renderStroked(c, 2, stroked));
        // A radius of 2 adds 2 pixels on either side, so 4 in all, give or take one for rounding.
        EXPECT_NEAR(stroked.width, plain.width + 4, 1) << unsigned(c);
        EXPECT_NEAR(stroked.rows, plain.rows + 4, 1) << unsigned(c);
        // The bearing does not include the stroke, although the bitmap is wider.
        EXPECT_EQ(stroked.bearingX, plain.bearingX);
    }
    // Half-width letters advance about half of full-width kana.
    GlyphImage a, kana;
    face.renderPlain(U'A', a);
    face.renderPlain(U'\u3042', kana);
    EXPECT_NEAR(double(a.advanceX) / double(kana.advanceX), 0.5, 0.05);

    GlyphImage space;
    // A glyph with nothing to draw is still a success, with an empty bitmap.
    ASSERT_TRUE(face.renderPlain(U' ', space));
    EXPECT_EQ(space.width * space.rows, 0);
}

TEST_F(FontFaceTest, SurfaceGlyphsHave65LevelsOrTwo) {
    ASSERT_TRUE(face.setCellHeight(24));
    GlyphImage gray, mono;
    ASSERT_TRUE(face.renderGray65(U'\u6F22', gray));
    ASSERT_TRUE(face.renderMono(U'\u6F22', mono));
    EXPECT_EQ(gray.levels, 65);
    EXPECT_EQ(maxLevel(gray), 64);
    EXPECT_TRUE(std::any_of(gray.pixels.begin(), gray.pixels.end(), [](uint8_t v) { return v > 0 && v < 64; }));
    // Mono glyphs use the same scale as the gray ones, but only its two ends.
    EXPECT_TRUE(std::all_of(mono.pixels.begin(), mono.pixels.end(), [](uint8_t v) { return v == 0 || v == 64; }));
    EXPECT_EQ(maxLevel(mono), 64);
    // A cell of 24 pixels holds the glyph between the ascender and descender.
    EXPECT_LE(gray.rows, 24);
    EXPECT_LE(gray.top, face.ascender() >> 6);
}

}  // namespace

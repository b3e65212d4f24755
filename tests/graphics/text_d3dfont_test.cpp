// The surface text path: Shift-JIS strings drawn into a caller's surface with
// colour tags, spaces, line breaks, outlines, shadows and the glyph cache.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/D3DFont.h"
#include "graphics/FreeType.h"
#include "support/media/text_support.h"

using testsupport::GuardedSurface;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The columns [x0, x1) of a surface and what they hold.
struct Columns {
    int inked = 0;                 // pixels not 0
    std::vector<uint32_t> colors;  // distinct values
    bool has(uint32_t c) const { return std::find(colors.begin(), colors.end(), c) != colors.end(); }
};

Columns columns(GuardedSurface& s, int x0, int x1) {
    Columns c;
    for (int y = 0; y < s.height(); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, s.width()); ++x) {
            const uint32_t v = s.at(x, y);
            if (v == 0) continue;
            ++c.inked;
            if (!c.has(v)) c.colors.push_back(v);
        }
    return c;
}

// The leftmost and topmost inked pixel.
std::pair<int, int> firstInk(GuardedSurface& s) {
    int left = s.width(), top = s.height();
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.at(x, y) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    return {left, top};
}

class D3DFontTest : public ::testing::Test {
protected:
    // Draws one text into a fresh surface of 160 x 96.
    std::unique_ptr<GuardedSurface> draw(D3DFont& font, int x, int y, const char* text, uint32_t color = kRed,
                                         uint32_t outline = 0, uint32_t shadow = 0,
                                         gfx::Format format = gfx::FMT_A8R8G8B8) {
        auto surface = std::make_unique<GuardedSurface>(160, 96, format);
        font.beginGlyph(surface.get());
        font.drawString(x, y, text, color, outline, shadow);
        font.endGlyph();
        EXPECT_FALSE(surface->isLocked());
        return surface;
    }

    // A font of size 24, made once a test.
    D3DFont& font24(bool antialias = true) {
        std::unique_ptr<D3DFont>& f = fonts24[antialias ? 1 : 0];
        if (!f) {
            f = std::make_unique<D3DFont>(antialias);
            f->setSize(nullptr, 24);
        }
        return *f;
    }

    // Whether the columns from x0 on of `shifted` hold `base` moved right by dx.
    static bool sameShifted(GuardedSurface& shifted, GuardedSurface& base, int dx, int x0) {
        for (int y = 0; y < shifted.height(); ++y)
            for (int x = x0; x < shifted.width(); ++x) {
                const uint32_t expected = x - dx < base.width() ? base.at(x - dx, y) : 0;
                if (shifted.at(x, y) != expected) return false;
            }
        return true;
    }

    testsupport::FontconfigOnly fonts;
    std::unique_ptr<D3DFont> fonts24[2];
};

TEST_F(D3DFontTest, ColourTagsSwitchTheColourAndAnEmptyTagIsWhite) {
    auto s = draw(font24(), 0, 0, "A{ff00ff00}B{}C");
    const Columns a = columns(*s, 0, 12), b = columns(*s, 12, 24), c = columns(*s, 24, 36);
    EXPECT_TRUE(a.has(kRed));
    EXPECT_TRUE(b.has(kGreen));
    EXPECT_TRUE(c.has(kWhite));
    // Each pixel is its colour masked by the grey level, so it has no other bits.
    for (uint32_t v : a.colors) EXPECT_EQ(v & ~kRed, 0u);
    for (uint32_t v : b.colors) EXPECT_EQ(v & ~kGreen, 0u);
    EXPECT_FALSE(a.has(kWhite) || b.has(kWhite));
    EXPECT_EQ(columns(*s, 36, 160).inked, 0);
}

TEST_F(D3DFontTest, PenAdvances) {
    D3DFont& f = font24();
    const auto plain = firstInk(*draw(f, 40, 10, "B"));
    struct Case {
        const char* text;
        int dx, dy;
    };
    const Case cases[] = {
        {" B", 12, 0},    // one space: half the size
        {"  B", 24, 0},   // two spaces together: the size
        {"   B", 36, 0},  // a pair and a single
        {"\x81\x40"
         "B",
         24, 0},  // the full-width space: the size, nothing drawn
        {"\nB", 0, 24},
        {"\r\nB", 0, 24},  // a pair is one line break
        {"\n\rB", 0, 24},
        {"\n\nB", 0, 48},
        {"{ff0000ff} B", 12, 0},  // tags take no room
    };
    for (const Case& c : cases) {
        const auto at = firstInk(*draw(f, 40, 10, c.text));
        EXPECT_EQ(at.first - plain.first, c.dx) << c.text;
        EXPECT_EQ(at.second - plain.second, c.dy) << c.text;
    }
    // After a full-width character (here "あ") the next one lies a whole
    // size further, after a single byte half a size.
    const auto alone = draw(f, 0, 10, "B");
    EXPECT_TRUE(sameShifted(*draw(f, 40, 10,
                                  "\x82\xA0"
                                  "B"),
                            *alone, 64, 64));
    EXPECT_TRUE(sameShifted(*draw(f, 40, 10, "-B"), *alone, 52, 52));
}

TEST_F(D3DFontTest, LoneLeadByteAtTheEndIsNotReadPast) {
    EXPECT_EQ(draw(font24(), 10, 10, "\x82")->written(), 0);
    const int a = draw(font24(), 10, 10, "A")->written();
    EXPECT_EQ(draw(font24(), 10, 10, "A\x88")->written(), a);
}

TEST_F(D3DFontTest, OutlineAndShadowOnlyWithAnOutlineColour) {
    D3DFont& f = font24();
    // No outline colour: neither outline nor shadow, whatever the shadow colour.
    const int bodyOnly = draw(f, 20, 20, "\x8A\xBF", kRed, 0, 0)->written();  // "漢"
    auto s = draw(f, 20, 20, "\x8A\xBF", kRed, 0, kBlue);
    EXPECT_EQ(s->written(), bodyOnly);
    EXPECT_FALSE(columns(*s, 0, 160).has(kBlue));

    auto o = draw(f, 20, 20, "\x8A\xBF", kRed, kGreen, 0);
    Columns all = columns(*o, 0, 160);
    EXPECT_TRUE(all.has(kGreen));
    EXPECT_TRUE(all.has(kRed));
    EXPECT_GT(o->written(), bodyOnly);

    auto sh = draw(f, 20, 20, "\x8A\xBF", kRed, kGreen, kBlue);
    // The shadow lies 2 pixels right and down, mostly under the outline; only
    // it brings blue.
    all = columns(*sh, 0, 160);
    EXPECT_TRUE(std::any_of(all.colors.begin(), all.colors.end(), [](uint32_t v) { return (v & 0xFF) != 0; }));
    all = columns(*o, 0, 160);
    EXPECT_TRUE(std::none_of(all.colors.begin(), all.colors.end(), [](uint32_t v) { return (v & 0xFF) != 0; }));
}

TEST_F(D3DFontTest, NothingIsWrittenOutsideTheSurfaceAtAnyEdge) {
    D3DFont& f = font24();
    const int points[][2] = {{-10, 30}, {60, -15}, {150, 30}, {60, 85}, {-8, -8}, {150, 85}, {-200, 0}};
    for (gfx::Format format : {gfx::FMT_A8R8G8B8, gfx::FMT_R5G6B5, gfx::FMT_A4R4G4B4}) {
        for (const auto& p : points) {
            auto s = draw(f, p[0], p[1], "W\x8A\xBFg\n\x8A\xBF", kRed, kGreen, kBlue, format);
            EXPECT_TRUE(s->guardsIntact()) << p[0] << "," << p[1] << " format " << format;
        }
    }
    // Partly visible text still draws its visible part.
    EXPECT_GT(draw(f, -10, 30, "\x8A\xBF")->written(), 0);
}

TEST_F(D3DFontTest, SurfaceFormatChoosesTheBlitter) {
    auto s = draw(font24(), 0, 0, "I", kRed, 0, 0, gfx::FMT_R5G6B5);
    const Columns c = columns(*s, 0, 12);
    ASSERT_GT(c.inked, 0);
    EXPECT_TRUE(c.has(toRgb565(kRed) & GlyphTables::get().mask565[64]));
}

TEST_F(D3DFontTest, BeginClearsTheSurfaceAndDrawingOutsideBeginEndDoesNothing) {
    D3DFont& f = font24();
    GuardedSurface s(32, 32);
    s.fill(0x12345678);
    f.beginGlyph(&s);
    EXPECT_EQ(s.written(), 0);
    f.endGlyph();
    f.drawString(0, 0, "A", kRed, 0, 0);
    EXPECT_EQ(s.written(), 0);
}

TEST_F(D3DFontTest, OneBitGlyphsAreFullLevelsOnly) {
    auto s = draw(font24(false), 0, 0, "\x8A\xBF", kRed);
    EXPECT_EQ(columns(*s, 0, 160).colors, std::vector<uint32_t>{kRed});
    EXPECT_FALSE(font24(false).cache().size() == 0);
}

TEST_F(D3DFontTest, GlyphCacheKeepsItsCapacityAndRefetchesDroppedGlyphs) {
    {
        D3DFont f(true);
        EXPECT_EQ(f.cache().capacity(), 300u);  // the default of "text"/"cache"
    }
    testsupport::ConfigScope config("[text]\ncache=3\n");
    D3DFont f(true);
    f.setSize(nullptr, 20);
    EXPECT_EQ(f.cache().capacity(), 3u);
    draw(f, 0, 0, "ABCA");
    EXPECT_EQ(f.cache().keys(), (std::vector<unsigned>{'A', 'C', 'B'}));
    const int bWidth = f.glyph('B')->metrics.blackBoxX;  // B is now the most recent
    draw(f, 0, 0, "D");                                  // drops the least recently used: C
    EXPECT_EQ(f.cache().keys(), (std::vector<unsigned>{'D', 'B', 'A'}));
    // A dropped glyph is rendered again when next drawn.
    EXPECT_FALSE(f.cache().contains('C'));
    draw(f, 0, 0, "C");
    EXPECT_EQ(f.cache().keys(), (std::vector<unsigned>{'C', 'D', 'B'}));
    EXPECT_GT(f.glyph('C')->metrics.blackBoxX, 0);
    EXPECT_EQ(f.glyph('B')->metrics.blackBoxX, bWidth);
    // Double-byte codes are keyed by lead << 8 | trail.
    draw(f, 0, 0, "\x8A\xBF");
    EXPECT_TRUE(f.cache().contains(0x8ABF));
}

TEST_F(D3DFontTest, GlyphsSitOnTheAscentBelowThePen) {
    D3DFont& f = font24();
    EXPECT_EQ(f.getAscent(), 24);
    D3DFont small(true);
    small.setSize(nullptr, 10);
    EXPECT_EQ(small.getAscent(), D3DFont::kWindowFontAscent);
    // "_" lies at the baseline: pen y + ascent.
    const D3DFont::FontData* low = f.glyph('_');
    const auto ink = firstInk(*draw(f, 0, 0, "_"));
    EXPECT_EQ(ink.second, f.getAscent() - low->metrics.originY);
}

TEST(D3DFontDeath, NoFontAtAllIsFatal) {
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            setFontSearch(platform::FontSearch{"", {}, false});
            D3DFont f(true);
            f.setSize(nullptr, 24);
        },
        "FT_New_Face error");
}

}  // namespace

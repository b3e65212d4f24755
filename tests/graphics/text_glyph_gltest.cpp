// Both text paths drawn on llvmpipe and read back: glyph textures with mark-up
// and outlines, and the surface font through the shared text texture with
// outlines and shadows.
#include <gtest/gtest.h>

#include <functional>

#include "graphics/D3DFont.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/TextureEntry.h"
#include "support/media/graphics_env.h"
#include "support/media/text_support.h"

using testsupport::GraphicsEnv;

namespace {

constexpr int kW = 1280, kH = 720;

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The box a glyph drawn with its pen at (x, y) and size s may ink: its quad
// of s x s, moved by small bearings.
Box glyphBox(int x, int y, int s) { return Box{x - 2, y - 2, x + s + 4, y + s + 4}; }

uint32_t rgb(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * kW + x] & 0xFFFFFF; }
int red(uint32_t c) { return (c >> 16) & 255; }
int green(uint32_t c) { return (c >> 8) & 255; }
int blue(uint32_t c) { return c & 255; }

// Pixels of the box (clipped to the screen) that satisfy the test.
int count(const std::vector<uint32_t>& frame, const Box& b, const std::function<bool(uint32_t)>& test) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, kH); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, kW); ++x) n += test(rgb(frame, x, y));
    return n;
}

bool lit(uint32_t c) { return c != 0; }
bool white(uint32_t c) { return red(c) > 220 && green(c) > 220 && blue(c) > 220; }
bool blueOnly(uint32_t c) { return blue(c) > 180 && red(c) < 60 && green(c) < 60; }
bool reddish(uint32_t c) { return red(c) > 180 && green(c) < 110 && blue(c) < 110; }

// Lit pixels outside every box.
int strays(const std::vector<uint32_t>& frame, const std::vector<Box>& boxes) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (rgb(frame, x, y) == 0) continue;
            bool inside = false;
            for (const Box& b : boxes) inside = inside || b.contains(x, y);
            n += !inside;
        }
    return n;
}

// The rows of a box that hold ink.
int inkHeight(const std::vector<uint32_t>& frame, const Box& b) {
    int top = kH, bottom = -1;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, kH); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, kW); ++x)
            if (rgb(frame, x, y) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

class TextGl : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<GraphicsEnv>("[window]\nfilter=0\nlarge=0\n", GraphicsEnv::Kind::OpenGL);
        std::string error;
        ASSERT_TRUE(env->start(&error)) << error;
    }
    void TearDown() override { FreeTypeTexture::disposePool(); }

    DirectGraphic& g() { return env->graphics(); }

    testsupport::FontconfigOnly fonts;
    std::unique_ptr<GraphicsEnv> env;
};

TEST_F(TextGl, GlyphTexturesDrawJapaneseAndAsciiWithMarkupAndOutlines) {
    FreeTypeTexture* t = FreeTypeTexture::getInstance(g(), 32, __FILE__, __LINE__, 512, 2, 0xFF0000FF, 0xFFFFFFFF);
    g().startDrawTexture();
    t->addString(200, 100,
                 "\x8A\xBF"
                 "A",
                 0, 0);                                         // "漢A" in white
    t->addString(200, 200, "{#ffff0000}\x8A\xBF{#e}", 0, 0);    // "漢" in red
    t->addString(200, 300, "{b16}\x8A\xBF{be}\x8E\x9A", 0, 0);  // "漢" at 48, "字" at 32
    t->addString(1270, 700, "\x8A\xBF", 0, 0);                  // cut by the right and bottom
    t->addString(-20, -20, "\x8A\xBF", 0, 0);                   // cut by the left and top
    t->draw();
    const auto frame = env->readFrame();
    g().endDrawTexture();

    const Box kanji = glyphBox(200, 100, 32), letter = glyphBox(232, 100, 32), redKanji = glyphBox(200, 200, 32),
              big = glyphBox(200, 300, 48), small = glyphBox(248, 300, 32), rightEdge = glyphBox(1270, 700, 32),
              leftEdge = glyphBox(-20, -20, 32);
    EXPECT_EQ(strays(frame, {kanji, letter, redKanji, big, small, rightEdge, leftEdge}), 0);

    // White bodies inside blue outlines.
    EXPECT_GT(count(frame, kanji, white), 20);
    EXPECT_GT(count(frame, kanji, blueOnly), 20);
    EXPECT_GT(count(frame, letter, white), 5);
    EXPECT_GT(count(frame, letter, blueOnly), 5);
    // The red one shades from the white top colour to red at the bottom.
    const Box redLower{redKanji.x0, 200 + 22, redKanji.x1, redKanji.y1};
    EXPECT_GT(count(frame, redLower, reddish), 10);
    EXPECT_EQ(count(frame, redLower, white), 0);
    // Size mark-up: the grown glyph is taller, the next one back at 32.
    EXPECT_GT(inkHeight(frame, big), 40);
    EXPECT_LE(inkHeight(frame, small), 34);
    EXPECT_GT(inkHeight(frame, small), 20);
    // Glyphs cut by the screen's edges draw their visible part.
    EXPECT_GT(count(frame, rightEdge, lit), 0);
    EXPECT_GT(count(frame, leftEdge, lit), 0);
    FreeTypeTexture::releaseInstance(t);
}

TEST_F(TextGl, BufferedTextLooksLikeImmediateText) {
    FreeTypeTexture* t = FreeTypeTexture::getInstance(g(), 24, __FILE__, __LINE__, 256, 1, 0xFF000000, 0xFFFFCC00);
    const char* text = "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD ABC";  // "こんにちは ABC"
    g().startDrawTexture();
    t->addString(40, 60, text, 0, 0);
    t->draw();
    const auto immediate = env->readFrame();
    g().endDrawTexture();

    g().startDrawTexture();
    t->beginBuffer();
    t->addString(40, 60, text, 0, 0);
    t->drawBuffer();
    const auto buffered = env->readFrame();
    g().endDrawTexture();

    EXPECT_GT(count(immediate, Box{0, 0, kW, kH}, lit), 200);
    EXPECT_EQ(immediate, buffered);
    FreeTypeTexture::releaseInstance(t);
}

TEST_F(TextGl, TextSurvivesADeviceReset) {
    FreeTypeTexture* t = FreeTypeTexture::getInstance(g(), 24, __FILE__, __LINE__, 256, 1, 0xFF000000, 0xFFFFFFFF);
    auto drawOnce = [&] {
        g().startDrawTexture();
        t->addString(100, 100, "\x8A\xBF\x8E\x9A", 0, 0);
        t->draw();
        auto frame = env->readFrame();
        g().endDrawTexture();
        return frame;
    };
    const auto before = drawOnce();
    ASSERT_TRUE(g().reset(true));
    FreeTypeTexture::resetInstance();
    EXPECT_EQ(drawOnce(), before);
    FreeTypeTexture::releaseInstance(t);
}

class SurfaceFontGl : public TextGl {
protected:
    void SetUp() override {
        TextGl::SetUp();
        if (HasFatalFailure()) return;
        overlay = g().getTextTexture();
        font = std::make_unique<D3DFont>(true);
        font->setSize(&g(), 24);
    }
    void TearDown() override {
        font.reset();
        TextGl::TearDown();
    }

    // Whether every texel of the shared text texture is 0.
    bool overlayClear() {
        gfx::LockedRect lr;
        if (gfx::failed(overlay->texture->lockRect(0, lr, nullptr, gfx::LOCK_READONLY))) return false;
        const gfx::SurfaceDesc d = overlay->texture->getLevelDesc(0);
        bool clear = true;
        for (uint32_t y = 0; y < d.height && clear; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.bits) + size_t(y) * lr.pitch);
            for (uint32_t x = 0; x < d.width && clear; ++x) clear = row[x] == 0;
        }
        overlay->texture->unlockRect(0);
        return clear;
    }

    TextureEntry* overlay = nullptr;
    std::unique_ptr<D3DFont> font;
};

TEST_F(SurfaceFontGl, QueuedTextsAreDrawnOverTheFrameWithOutlinesAndShadows) {
    g().startDrawTexture();
    font->addText(100, 100,
                  "\x8A\xBF"
                  "A",
                  0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00);                // "漢A"
    font->addText(100, 200, "{ffff0000}\x8A\xBF", 0xFFFFFFFF, 0, 0);  // red, no outline
    font->addText(-8, -8, "\x8A\xBF", 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00);
    font->addText(1268, 708, "\x8A\xBF", 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00);
    // Beyond the screen inside the texture, and beyond the texture.
    font->addText(2040, 1016, "\x8A\xBF", 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00);
    font->addText(5000, -5000, "\x8A\xBF", 0xFFFFFFFF, 0xFF0000FF, 0xFF00FF00);
    font->drawTexts();
    const auto frame = env->readFrame();
    g().endDrawTexture();

    EXPECT_EQ(font->pendingTexts(), 0u);
    EXPECT_TRUE(overlayClear()) << "the shared texture is cleared after its draw";
    // A glyph reaches from the pen by the ascent (24), the outline 2 and the
    // shadow 2 more.
    auto box = [](int x, int y, int w) { return Box{x - 3, y - 3, x + w + 5, y + 24 + 8}; };
    const Box first = box(100, 100, 36), second = box(100, 200, 24), topLeft = box(-8, -8, 24),
              bottomRight = box(1268, 708, 24);
    EXPECT_EQ(strays(frame, {first, second, topLeft, bottomRight}), 0);
    EXPECT_GT(count(frame, first, white), 20);
    EXPECT_GT(count(frame, first, blueOnly), 20);
    EXPECT_GT(count(frame, first, [](uint32_t c) { return green(c) > 0 && red(c) < 60; }), 5);
    EXPECT_GT(count(frame, second, [](uint32_t c) { return red(c) > 180 && green(c) == 0 && blue(c) == 0; }), 20);
    EXPECT_EQ(count(frame, second, blueOnly), 0);
    EXPECT_GT(count(frame, topLeft, lit), 0);
    EXPECT_GT(count(frame, bottomRight, lit), 0);
}

TEST_F(SurfaceFontGl, PlainTextCallIsWhiteWithOutlineAndShadow) {
    g().startDrawTexture();
    font->addText(0, 0, "queued", 0xFFFFFFFF, 0, 0);
    font->drawText(300, 300, "\x8E\x9A", 0xFF0000FF);  // "字"
    const auto frame = env->readFrame();
    g().endDrawTexture();
    EXPECT_EQ(font->pendingTexts(), 1u) << "the queue is left as it was";
    const Box b{297, 297, 330, 330};
    EXPECT_EQ(strays(frame, {b}), 0);
    EXPECT_GT(count(frame, b, white), 10);
    EXPECT_GT(count(frame, b, blueOnly), 10);
}

}  // namespace

namespace {

TEST_F(SurfaceFontGl, TheSharedTextTextureIsMadeAgainWithTheDevice) {
    // A full restart of the graphics: the device goes and a new one is made.
    g().recreateDirect3D();
    overlay = nullptr;  // went with the old device
    ASSERT_TRUE(g().init(env->nativeWindow(), 1280, 720, true, false));
    g().setupFitMode();
    ASSERT_NE(g().getTextTexture(), nullptr);
    g().startDrawTexture();
    font->drawText(300, 300, "\x8E\x9A", 0xFF0000FF);  // "字"
    const auto frame = env->readFrame();
    g().endDrawTexture();
    const Box b{297, 297, 330, 330};
    EXPECT_GT(count(frame, b, white), 10);
    EXPECT_EQ(strays(frame, {b}), 0);
}

}  // namespace

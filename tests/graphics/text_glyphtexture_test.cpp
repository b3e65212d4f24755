// Glyph textures over the recording device: the pool, the quads a string
// becomes, a full atlas, the buffered path and device resets.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/FreeTypeTexture.h"
#include "graphics/TextureEntry.h"
#include "support/media/graphics_env.h"
#include "support/media/text_support.h"

using testsupport::GraphicsEnv;

namespace {

class GlyphTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<GraphicsEnv>();
        std::string error;
        ASSERT_TRUE(env->start(&error)) << error;
        testsupport::collectTextBoxes(&boxes);
    }
    void TearDown() override {
        for (FreeTypeTexture* t : taken) FreeTypeTexture::releaseInstance(t);
        FreeTypeTexture::disposePool();
        testsupport::restoreTextBoxes();
        EXPECT_EQ(FreeTypeTexture::handedOutCount(), 0u);
    }

    FreeTypeTexture* get(int fontSize, int textureSize = 512, int outline = 0, uint32_t outlineColor = 0xFF000000,
                         uint32_t defaultColor = 0xFFFFFFFF) {
        FreeTypeTexture* t = FreeTypeTexture::getInstance(env->graphics(), fontSize, __FILE__, __LINE__, textureSize,
                                                          outline, outlineColor, defaultColor);
        taken.push_back(t);
        return t;
    }
    void giveBack(FreeTypeTexture* t) {
        taken.erase(std::find(taken.begin(), taken.end(), t));
        FreeTypeTexture::releaseInstance(t);
    }

    // The left edge of every quad queued so far, and its vertices.
    static std::vector<const gfx::Vertex3D*> quads(const FreeTypeTexture& t) {
        std::vector<const gfx::Vertex3D*> out;
        const VertexDraw& d = t.getVertexDraw();
        for (int i = 0; i + 6 <= d.vertexCount; i += 6) out.push_back(d.getVertices() + i);
        return out;
    }

    testsupport::FontconfigOnly fonts;
    std::unique_ptr<GraphicsEnv> env;
    std::vector<std::string> boxes;
    std::vector<FreeTypeTexture*> taken;
};

TEST_F(GlyphTextureTest, PoolHandsInstancesBackOutByKey) {
    EXPECT_EQ(FreeTypeTexture::poolKey(30, 512, 2), 20512030);
    FreeTypeTexture* a = get(30, 512, 2, 0xFF000000, 0xFFFFFFFF);
    FreeTypeTexture* b = get(30, 512, 1);
    EXPECT_NE(a, b);
    giveBack(a);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 1u);
    // Same key: the same object, with the new outline and default colours.
    FreeTypeTexture* again = get(30, 512, 2, 0xFF112233, 0xFF445566);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->getOutlineColor(), 0xFF112233u);
    EXPECT_EQ(again->getDefaultColor(), 0xFF445566u);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 0u);
    // Releasing twice, or something not handed out, parks nothing more.
    giveBack(again);
    FreeTypeTexture::releaseInstance(again);
    FreeTypeTexture::releaseInstance(nullptr);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 1u);
}

TEST_F(GlyphTextureTest, SeventhParkedInstanceDeletesTheOldest) {
    std::vector<FreeTypeTexture*> seven;
    for (int i = 0; i < 7; ++i) seven.push_back(get(20 + i, 256));
    for (FreeTypeTexture* t : seven) giveBack(t);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 6u);
    // The first one (size 20) is gone: asking for it makes a new one and
    // takes nothing from the pool; the second is still parked.
    get(20, 256);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 6u);
    EXPECT_EQ(get(21, 256), seven[1]);
    EXPECT_EQ(FreeTypeTexture::parkedCount(), 5u);
}

TEST_F(GlyphTextureTest, QuadsCarryTopColourTextColourSizeAndPlace) {
    FreeTypeTexture* t = get(32, 512, 0, 0, 0xFF445566);
    t->topColor = 0xFFAABBCC;
    t->addString(100, 50, "A", 0, 0);            // size 0: fontSize; colour 0: the default
    t->addString(100, 50, "A", 16, 0xFF00FF00);  // half size
    const auto q = quads(*t);
    ASSERT_EQ(q.size(), 2u);
    for (int v : {0, 1, 4}) EXPECT_EQ(q[0][v].color, 0xFFAABBCCu) << v;  // top vertices
    for (int v : {2, 3, 5}) EXPECT_EQ(q[0][v].color, 0xFF445566u) << v;  // bottom vertices
    EXPECT_EQ(q[1][2].color, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(q[0][1].x - q[0][0].x, 32.0f);
    EXPECT_FLOAT_EQ(q[0][2].y - q[0][0].y, 32.0f);
    EXPECT_FLOAT_EQ(q[1][1].x - q[1][0].x, 16.0f);
    // The quad starts half a pixel before the pen, moved by the glyph's bearings.
    EXPECT_NEAR(q[0][0].x, 99.5f, 4.0f);
    EXPECT_EQ(std::fmod(q[0][0].x, 1.0f), 0.5f);
    // The same glyph at both sizes uses one cell.
    EXPECT_EQ(q[0][0].u, q[1][0].u);
    EXPECT_EQ(q[0][5].u - q[0][0].u, 32.0f / 512);
}

TEST_F(GlyphTextureTest, HalfWidthKatakanaAdvanceHalfAndKanaWhole) {
    FreeTypeTexture* t = get(24);
    t->addString(0, 0, "\xB1\xB1", 0, 0);            // "ｱｱ"
    t->addString(0, 100, "\x82\xA0\x82\xA0", 0, 0);  // "ああ"
    t->addWString(0, 200, u"AA", 0, 0);
    const auto q = quads(*t);
    ASSERT_EQ(q.size(), 6u);
    EXPECT_FLOAT_EQ(q[1][0].x - q[0][0].x, 12.0f);
    EXPECT_FLOAT_EQ(q[3][0].x - q[2][0].x, 24.0f);
    EXPECT_FLOAT_EQ(q[5][0].x - q[4][0].x, 12.0f);
}

TEST_F(GlyphTextureTest, FullAtlasShowsTheInfoOncePerNewGlyph) {
    FreeTypeTexture* t = get(30, 512);  // 17 x 17 = 289 cells
    std::u16string text;
    for (char16_t c = 0; c < 290; ++c) text += char16_t(0x4E00 + c);
    t->addWString(0, 0, text.substr(0, 288), 0, 0);
    EXPECT_TRUE(boxes.empty());
    t->addWString(0, 0, text.substr(288, 1), 0, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "INFO|FreeTypeTexture fullsize");
    t->addWString(0, 0, text.substr(289, 1), 0, 0);  // overwrites cell 0
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(t->getAtlas().nextCell(), 0);
    t->draw();
    // A new frame: every glyph is cached now and the oldest gives way.
    boxes.clear();
    t->addWString(0, 0, u"A", 0, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GlyphTextureTest, DrawSendsOneTriangleListWithPointFilteringAndEndsTheFrame) {
    FreeTypeTexture* t = get(24);
    env->graphics().setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    t->addString(10, 10, "AB", 0, 0);
    t->addString(10, 40, "C", 0, 0);
    gfx::RecordingDevice* dev = env->recordingDevice();
    dev->clearLog();
    t->draw();
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].type, gfx::PT_TRIANGLELIST);
    EXPECT_EQ(dev->draws[0].primitives, 6u);
    EXPECT_EQ(dev->draws[0].texture, t->getAtlasTexture()->texture);
    uint32_t mag = 0;
    dev->getSamplerState(0, gfx::SAMP_MAGFILTER, &mag);
    EXPECT_EQ(mag, gfx::TEXF_LINEAR) << "the filter is put back";
    EXPECT_EQ(t->getVertexDraw().vertexCount, 0);
    EXPECT_EQ(t->getAtlas().currentCount(), 0u);
    EXPECT_EQ(t->getAtlas().cachedCount(), 3u);
}

TEST_F(GlyphTextureTest, BufferedQuadsGrowTheBufferAndKeepTheirVertices) {
    FreeTypeTexture* t = get(16, 256);
    t->beginBuffer();
    // 200 glyphs: 1200 vertices, beyond the first 1024.
    std::string text(200, 'x');
    t->addString(0, 0, text.c_str(), 0, 0xFF0000FF);
    EXPECT_EQ(t->getBufferCount(), 1200);
    EXPECT_EQ(t->getBufferCapacity(), 1020 + FreeTypeTexture::kBufferGrowth);
    EXPECT_EQ(t->getVertexDraw().vertexCount, 0);
    gfx::RecordingDevice* dev = env->recordingDevice();
    dev->clearLog();
    t->drawBuffer();
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].primitives, 400u);
    EXPECT_EQ(t->getBufferCount(), 0);
    // The vertices survived the move to the larger buffer: the first and the
    // last quad sit where the pen put them.
    gfx::VertexBuffer* vb = env->graphics().getVertexBuffer(t->getBufferId());
    void* bits = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &bits, 0), gfx::OK);
    const auto* v = static_cast<const gfx::Vertex3D*>(bits);
    EXPECT_FLOAT_EQ(v[6 * 199].x - v[0].x, 199 * 8.0f);
    EXPECT_EQ(v[6 * 199 + 5].color, 0xFF0000FFu);
    vb->unlock();
    t->clear();
    EXPECT_EQ(t->getBufferId(), -1);
}

TEST_F(GlyphTextureTest, ResetGivesEveryInstanceANewEmptyAtlas) {
    FreeTypeTexture* out = get(24);
    FreeTypeTexture* parkedOne = get(28);
    out->addString(0, 0, "AB", 0, 0);
    out->draw();
    giveBack(parkedOne);
    TextureEntry* before = out->getAtlasTexture();
    FreeTypeTexture::resetInstance();
    EXPECT_NE(out->getAtlasTexture(), nullptr);
    EXPECT_EQ(out->getAtlas().cachedCount() + out->getAtlas().currentCount(), 0u);
    EXPECT_NE(out->getAtlasTexture()->texture, nullptr);
    (void)before;
    // Still usable.
    out->addString(0, 0, "A", 0, 0);
    EXPECT_EQ(out->getAtlas().currentCount(), 1u);
}

TEST(GlyphTextureDeath, FontSizeLargerThanTheTextureIsRefused) {
    EXPECT_DEATH(
        {
            testsupport::echoTextBoxesToStderr();
            GraphicsEnv env;
            env.start();
            FreeTypeTexture::getInstance(env.graphics(), 300, __FILE__, __LINE__, 256, 0, 0, 0);
        },
        "the font size must be from 1 to the texture size");
}

}  // namespace

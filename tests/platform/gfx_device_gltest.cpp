// The OpenGL device drawn on llvmpipe and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/Image.h"
#include "platform/gfx/Matrix.h"
#include "platform/gfx/PixelFormat.h"
#include "support/platform/gfx_support.h"

using namespace gfx;

namespace {

// Literals in the tests fit this size, such as a copy that ends at x = 64 and one refused for
// reaching 72. Changing it means going through them.
constexpr uint32_t W = 64, H = 48;

// GoogleTest builds a new fixture for each test, so the context, the device and its states start
// afresh and a test need not put states back. Tests draw, read the whole target with
// ctx.readTarget() and look up single pixels through at().
class GlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test runs with
        // d still null.
        ASSERT_TRUE(ctx.open(W, H, &error)) << error;
        d = ctx.device();
        ASSERT_EQ(d->clear(CLEAR_TARGET, 0xFF000000, 1, 0), OK);
        d->setFVF(FVF_SCREENVERTEX);
    }

    // Rows are W pixels wide, the top row first: at(px, 3, 2) reads index 2 * 64 + 3 = 131.
    // Nothing checks the range, so x must stay below W and y below H.
    uint32_t at(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * W + x]; }

    // A screen-space quad as a triangle strip: top-left, top-right, bottom-left, bottom-right.
    void quad(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1) {
        // The first triangle runs clockwise on screen, so it survives CULL_CCW. Pixel centres lie
        // on whole coordinates, which is why many callers subtract 0.5: edges at 1.5 and 5.5 cover
        // pixels 2 to 5 with no centre on an edge.
        const ScreenVertex v[4] = {{x0, y0, 0, 1, color, u0, v0},
                                   {x1, y0, 0, 1, color, u1, v0},
                                   {x0, y1, 0, 1, color, u0, v1},
                                   {x1, y1, 0, 1, color, u1, v1}};
        ASSERT_EQ(d->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), OK);
    }

    // Fills a one-level texture through the PNG loader, so argb holds w * h pixels as 0xAARRGGBB
    // whatever the format, and the load converts them. The caller owns the result and releases it.
    Texture* makeTexture(Format f, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        Texture* t = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return a pointer.
        EXPECT_EQ(d->createTexture(w, h, 1, 0, f, POOL_MANAGED, &t), OK);
        Surface* level = nullptr;
        t->getSurfaceLevel(0, &level);
        const auto png = testsupport::makePng(argb, w, h);
        EXPECT_EQ(loadSurfaceFromFileInMemory(level, png.data(), png.size()), OK);
        return t;
    }

    testsupport::GlTestDevice ctx;
    Device* d = nullptr;
};

// The edges fall at x 1.5 and 5.5 and y 0.5 and 3.5, so columns 2 to 5 of rows 1 to 3 are red. A
// read-back that began with the bottom row would find black there.
TEST_F(GlDeviceTest, QuadWithHalfPixelOffsetsCoversExactPixelsTopRowFirst) {
    quad(2 - 0.5f, 1 - 0.5f, 6 - 0.5f, 4 - 0.5f, 0xFFFF0000);
    const auto px = ctx.readTarget();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            EXPECT_EQ(at(px, x, y), inside ? 0xFFFF0000U : 0xFF000000U) << x << "," << y;
        }
}

TEST_F(GlDeviceTest, EdgesThroughPixelCentresFollowTheTopLeftRule) {
    // Corners on integer coordinates pass through pixel centres: a pixel whose
    // centre lies on the top or left edge is drawn, on the bottom or right not.
    quad(10, 20, 15, 23, 0xFF00FF00);
    const auto px = ctx.readTarget();
    for (int y = 18; y < 25; ++y)
        for (int x = 8; x < 17; ++x) {
            const bool inside = x >= 10 && x < 15 && y >= 20 && y < 23;
            EXPECT_EQ(at(px, x, y), inside ? 0xFF00FF00U : 0xFF000000U) << x << "," << y;
        }
}

TEST_F(GlDeviceTest, TexelsLandOnPixelsOneToOne) {
    std::vector<uint32_t> texels(16);
    // Red rises and blue falls with i, from 0xFF0000FF for texel 0 to 0xFFF0000F for texel 15. No
    // two texels are equal, so a shifted or flipped picture cannot pass.
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000U | (i * 16) << 16 | (255 - i * 16);
    Texture* t = makeTexture(FMT_A8R8G8B8, 4, 4, texels);
    // Point sampling can hide a small offset, since it still picks the nearest texel. Linear
    // sampling mixes in the neighbours as soon as the sample leaves a texel's centre, so the exact
    // comparison is the stricter one there.
    for (uint32_t filter : {TEXF_POINT, TEXF_LINEAR}) {
        d->setSamplerState(0, SAMP_MAGFILTER, filter);
        d->setSamplerState(0, SAMP_MINFILTER, filter);
        d->setTexture(0, t);
        // u runs from 0 to 1 between x = 9.5 and 13.5, so the centre of pixel 10 has u = 0.125,
        // the centre of the first of four texels. White leaves the texels as they are.
        quad(10 - 0.5f, 20 - 0.5f, 14 - 0.5f, 24 - 0.5f, 0xFFFFFFFF);
        const auto px = ctx.readTarget();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(at(px, 10 + x, 20 + y), texels[y * 4 + x]) << filter;
    }
    d->setTexture(0, nullptr);
    t->release();
}

TEST_F(GlDeviceTest, CullModesFollowScreenWinding) {
    // (0,0) (8,0) (0,8) runs clockwise on a screen whose y grows downwards.
    const ScreenVertex cw[3] = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
    const ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
    // The cull mode names the winding that is removed: with CULL_CCW the clockwise triangle stays.
    struct Case {
        uint32_t cull;
        bool cwDrawn, ccwDrawn;
    } cases[] = {{CULL_CCW, true, false}, {CULL_CW, false, true}, {CULL_NONE, true, true}};
    for (const auto& c : cases) {
        for (int which = 0; which < 2; ++which) {
            // Without this clear, a triangle left from the turn before would still be white at the
            // tested pixel and pass for one drawn now.
            d->clear(CLEAR_TARGET, 0xFF000000, 1, 0);
            d->setRenderState(RS_CULLMODE, c.cull);
            d->drawPrimitiveUP(PT_TRIANGLELIST, 1, which == 0 ? cw : ccw, sizeof(ScreenVertex));
            const bool drawn = at(ctx.readTarget(), 1, 1) == 0xFFFFFFFF;
            EXPECT_EQ(drawn, which == 0 ? c.cwDrawn : c.ccwDrawn) << "cull " << c.cull << " order " << which;
        }
    }
}

TEST_F(GlDeviceTest, BlendFactorsMapOneToOne) {
    // Source 0x80FF0000, target 0xFF0000FF. SRCALPHA with INVSRCALPHA gives red 255 * 128 / 255 =
    // 128 and blue 127, which the tolerance of 1 accepts for 0x80. REVSUBTRACT takes source from
    // target: red 0 - 255 is clamped to 0 and blue stays 255.
    struct Case {
        uint32_t src, dest, op;
        uint32_t expect;  // half-transparent red over blue
    } cases[] = {
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD, 0xFF800080},
        {BLEND_ONE, BLEND_INVSRCALPHA, BLENDOP_ADD, 0xFFFF0080},
        {BLEND_ONE, BLEND_ONE, BLENDOP_ADD, 0xFFFF00FF},
        {BLEND_ZERO, BLEND_ONE, BLENDOP_ADD, 0xFF0000FF},
        {BLEND_ONE, BLEND_ONE, BLENDOP_REVSUBTRACT, 0xFF0000FF},
    };
    for (const auto& c : cases) {
        d->setRenderState(RS_ALPHABLENDENABLE, 0);
        d->clear(CLEAR_TARGET, 0xFF0000FF, 1, 0);
        d->setRenderState(RS_ALPHABLENDENABLE, 1);
        d->setRenderState(RS_SRCBLEND, c.src);
        d->setRenderState(RS_DESTBLEND, c.dest);
        d->setRenderState(RS_BLENDOP, c.op);
        d->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);  // alpha from the vertex
        quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FF0000);
        // Alpha goes through the blend too but is not under test: it is forced to 255 and the loop
        // covers just the colour channels.
        const uint32_t got = at(ctx.readTarget(), 1, 1) | 0xFF000000U;
        for (int s = 0; s < 24; s += 8)
            EXPECT_NEAR(int((got >> s) & 255), int((c.expect >> s) & 255), 1) << c.src << "/" << c.dest;
    }
}

TEST_F(GlDeviceTest, FormatsSampleAsTheirPixelsWithXAlphaReadingOne) {
    // Expected values allow for the texture's precision. Green 0x80 becomes 32 of 63 in FMT_R5G6B5
    // and expands to 0x82; the nibble 8 in FMT_A4R4G4B4 expands to 0x88. The X formats are written
    // with alpha 0x00 and 0x11 and must still read 0xFF.
    struct Case {
        Format format;
        uint32_t written, expect;
    } cases[] = {
        {FMT_A8R8G8B8, 0x40123456, 0x40123456}, {FMT_X8R8G8B8, 0x00123456, 0xFF123456},
        {FMT_R5G6B5, 0x00FF8000, 0xFFFF8200},   {FMT_A1R5G5B5, 0x80FF0000, 0xFFFF0000},
        {FMT_A4R4G4B4, 0x8811EEFF, 0x8811EEFF}, {FMT_X4R4G4B4, 0x1111EEFF, 0xFF11EEFF},
    };
    d->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    for (const auto& c : cases) {
        d->clear(CLEAR_TARGET, 0x00000000, 1, 0);
        Texture* t = makeTexture(c.format, 1, 1, {c.written});
        d->setTexture(0, t);
        quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFF);
        d->setTexture(0, nullptr);
        // The texture goes before the target is read back, so the draw must by then have taken
        // what it needs from it.
        t->release();
        // The back buffer keeps the alpha drawn (blending is off).
        const uint32_t got = at(ctx.readTarget(), 0, 0);
        for (int s = 0; s < 32; s += 8)
            EXPECT_NEAR(int((got >> s) & 255), int((c.expect >> s) & 255), 1) << std::hex << c.format;
    }
}

TEST_F(GlDeviceTest, ColourAndAlphaOperationsCombineIndependently) {
    Texture* t = makeTexture(FMT_A8R8G8B8, 1, 1, {0x8040C020});
    // Modulating the texel's 0x40, 0xC0 and 0x20 by 0x80 gives 0x20, 0x60 and 0x10; alpha 0x80 by
    // 0xC0 gives 0x60. Texture times itself gives 0x10, 0x90 and 0x04. TOP_DISABLE for colour
    // switches off the alpha operation as well: alpha is the diffuse 0xC0 although the alpha
    // operation selects the texture's 0x80.
    struct Case {
        uint32_t color[3], alpha[3];
        bool texture;
        uint32_t expect;  // over a 0xC0808080 diffuse, blending off
    } cases[] = {
        {{TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE}, {TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE}, true, 0x80206010},
        {{TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE}, {TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE}, true, 0x60808080},
        {{TOP_MODULATE, TA_TEXTURE, TA_TEXTURE}, {TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE}, true, 0xC0109004},
        {{TOP_SELECTARG1, TA_DIFFUSE, TA_TEXTURE}, {TOP_SELECTARG2, TA_DIFFUSE, TA_TEXTURE}, true, 0x80808080},
        {{TOP_DISABLE, TA_TEXTURE, TA_DIFFUSE}, {TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE}, true, 0xC0808080},
        {{TOP_SELECTARG1, TA_TEXTURE, TA_DIFFUSE}, {TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE}, false, 0xC0FFFFFF},
    };
    d->setRenderState(RS_ALPHABLENDENABLE, 0);
    for (const auto& c : cases) {
        d->setTexture(0, c.texture ? t : nullptr);
        const TextureStageState color[3] = {TSS_COLOROP, TSS_COLORARG1, TSS_COLORARG2};
        const TextureStageState alpha[3] = {TSS_ALPHAOP, TSS_ALPHAARG1, TSS_ALPHAARG2};
        for (int i = 0; i < 3; ++i) {
            d->setTextureStageState(0, color[i], c.color[i]);
            d->setTextureStageState(0, alpha[i], c.alpha[i]);
        }
        quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xC0808080);
        const uint32_t got = at(ctx.readTarget(), 0, 0);
        for (int s = 0; s < 32; s += 8)
            EXPECT_NEAR(int((got >> s) & 255), int((c.expect >> s) & 255), 1) << std::hex << c.expect;
    }
    d->setTexture(0, nullptr);
    t->release();
}

TEST_F(GlDeviceTest, StageOperationsAndMissingTextureReadAsWhite) {
    Texture* t = makeTexture(FMT_A8R8G8B8, 1, 1, {0xFF00FF00});
    struct Case {
        uint32_t op;
        bool texture;
        uint32_t expect;
    } cases[] = {
        {TOP_MODULATE, true, 0xFF008000},    // green texture x half grey diffuse
        {TOP_SELECTARG1, true, 0xFF00FF00},  // texture
        {TOP_SELECTARG2, true, 0xFF808080},  // diffuse
        {TOP_MODULATE, false, 0xFF808080},   // no texture: white x diffuse
        {TOP_DISABLE, true, 0xFF808080},     // stage off: diffuse
    };
    for (const auto& c : cases) {
        // A null texture must count as white. Sampling in OpenGL without a complete texture gives
        // black, so the device has to supply the white itself for TOP_MODULATE to leave the
        // diffuse grey.
        d->setTexture(0, c.texture ? t : nullptr);
        d->setTextureStageState(0, TSS_COLOROP, c.op);
        quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF808080);
        const uint32_t got = at(ctx.readTarget(), 0, 0);
        for (int s = 0; s < 24; s += 8)
            EXPECT_NEAR(int((got >> s) & 255), int((c.expect >> s) & 255), 1) << c.op << " " << c.texture;
    }
    d->setTexture(0, nullptr);
    t->release();
}

TEST_F(GlDeviceTest, Vertex3DAtPixelCoordinatesLandsOnThatPixel) {
    // Bottom is H and top is 0, so y grows downwards and one world unit is one pixel.
    d->setTransform(TS_PROJECTION, matrixOrthoOffCenterLH(0, float(W), float(H), 0, 0, 1000));
    d->setTransform(TS_VIEW, matrixLookAtLH({0, 0, -50}, {0, 0, 0}, {0, 1, 0}));
    d->setTransform(TS_WORLD, matrixIdentity());
    d->setFVF(FVF_VERTEX3D);
    d->setRenderState(RS_CULLMODE, CULL_NONE);
    const uint32_t c = 0xFF00FFFF;
    // The triangles share the diagonal from (7,5) to (3,8), which must leave no gap. The outer
    // edges pass through pixel centres, so the top-left rule keeps column 3 and row 5 and drops
    // column 7 and row 8.
    const Vertex3D v[6] = {{3, 5, 0, c, 0, 0}, {7, 5, 0, c, 0, 0}, {3, 8, 0, c, 0, 0},
                           {3, 8, 0, c, 0, 0}, {7, 5, 0, c, 0, 0}, {7, 8, 0, c, 0, 0}};
    ASSERT_EQ(d->drawPrimitiveUP(PT_TRIANGLELIST, 2, v, sizeof(Vertex3D)), OK);
    const auto px = ctx.readTarget();
    // Pixel centres inside [3, 7) x [5, 8).
    for (int y = 3; y < 10; ++y)
        for (int x = 1; x < 9; ++x)
            EXPECT_EQ(at(px, x, y), (x >= 3 && x < 7 && y >= 5 && y < 8) ? c : 0xFF000000U) << x << "," << y;
}

// OpenGL counts rows from the bottom, so a texture drawn as a target can come out upside down when
// sampled. The red row would then appear at row 25 instead of row 10.
TEST_F(GlDeviceTest, RenderTargetTextureKeepsItsTopRowOnTop) {
    Texture* rt = nullptr;
    ASSERT_EQ(d->createTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    Surface *level = nullptr, *back = nullptr;
    rt->getSurfaceLevel(0, &level);
    d->getRenderTarget(0, &back);
    ASSERT_EQ(d->setRenderTarget(0, level), OK);
    d->clear(CLEAR_TARGET, 0xFF000000, 1, 0);
    quad(-0.5f, -0.5f, 16 - 0.5f, 1 - 0.5f, 0xFFFF0000);  // its top row red
    // The texture must stop being the target before it is sampled: OpenGL leaves reading from a
    // texture being drawn to undefined.
    ASSERT_EQ(d->setRenderTarget(0, back), OK);
    d->setTexture(0, rt);
    quad(20 - 0.5f, 10 - 0.5f, 36 - 0.5f, 26 - 0.5f, 0xFFFFFFFF);
    d->setTexture(0, nullptr);
    const auto px = ctx.readTarget();
    EXPECT_EQ(at(px, 25, 10), 0xFFFF0000U);
    EXPECT_EQ(at(px, 25, 11), 0xFF000000U);
    EXPECT_EQ(at(px, 25, 25), 0xFF000000U);
    rt->release();
    back->release();
}

TEST_F(GlDeviceTest, NewTexturesReadBackAsTransparentBlackAndPicturesKeepTheRestSo) {
    for (const Format f : {FMT_A8R8G8B8, FMT_X8R8G8B8, FMT_A4R4G4B4}) {
        SCOPED_TRACE(int(f));
        Texture* t = nullptr;
        ASSERT_EQ(d->createTexture(8, 4, 1, 0, f, POOL_MANAGED, &t), OK);
        Surface* level = nullptr;
        t->getSurfaceLevel(0, &level);
        const uint32_t bpp = f == FMT_A4R4G4B4 ? 2 : 4;
        // Copies the texels tightly packed, row by row because the pitch may be larger than 8 *
        // bpp. The lock is closed before the return, so the texture can be loaded or locked again.
        auto bytes = [&] {
            LockedRect lr;
            EXPECT_EQ(level->lockRect(lr, nullptr, LOCK_READONLY), OK);
            std::vector<uint8_t> out(size_t(8) * bpp * 4);
            for (int y = 0; y < 4; ++y)
                std::memcpy(&out[size_t(y) * 8 * bpp], (uint8_t*)lr.bits + y * lr.pitch, 8 * bpp);
            level->unlockRect();
            return out;
        };
        for (uint8_t b : bytes()) ASSERT_EQ(b, 0);
        // A picture smaller than the texture: the texels beside and below it stay transparent black.
        const auto png = testsupport::makePng({0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x01020304}, 2, 2);
        ASSERT_EQ(loadSurfaceFromFileInMemory(level, png.data(), png.size()), OK);
        const std::vector<uint8_t> after = bytes();
        LockedRect lr;
        ASSERT_EQ(level->lockRect(lr, nullptr, LOCK_READONLY), OK);
        const auto* row0 = static_cast<const uint8_t*>(lr.bits);
        if (f == FMT_A8R8G8B8) {
            EXPECT_EQ(toArgb(f, row0), 0x80FF0000u);
            EXPECT_EQ(toArgb(f, static_cast<const uint8_t*>(lr.bits) + lr.pitch + 4), 0x01020304u);
        }
        level->unlockRect();
        // An X format has no alpha to keep: its black reads opaque.
        const uint32_t rest = f == FMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The picture fills the first two texels of rows 0 and 1. The index counts 8
                // texels to a row, not lr.pitch, since after is the packed copy.
                if (x >= 2 || y >= 2) ASSERT_EQ(toArgb(f, &after[(size_t(y) * 8 + x) * bpp]), rest) << x << "," << y;
            }
        }
        t->release();
    }
}

TEST_F(GlDeviceTest, ADiscardedLockOfPartOfATextureReplacesThatPartOnly) {
    Texture* t = makeTexture(FMT_A8R8G8B8, 8, 4, std::vector<uint32_t>(32, 0xFF102030));
    Surface* level = nullptr;
    t->getSurfaceLevel(0, &level);
    const Rect area{2, 1, 5, 3};
    LockedRect lr;
    // LOCK_DISCARD gives up the old contents of the area, so the loops write all six of its
    // texels. lr.bits points at the area's own corner, texel (2,1).
    ASSERT_EQ(level->lockRect(lr, &area, LOCK_DISCARD), OK);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The value records its place within the area: x = 2, y = 1 gives 0x80000012, expected
            // at texel (4,2).
            const uint32_t v = 0x80000000u | uint32_t(y * 16 + x);
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &v, 4);
        }
    }
    ASSERT_EQ(level->unlockRect(), OK);
    ASSERT_EQ(level->lockRect(lr, nullptr, LOCK_READONLY), OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const uint32_t want = inside ? 0x80000000u | uint32_t((y - 1) * 16 + x - 2) : 0xFF102030u;
            EXPECT_EQ(toArgb(FMT_A8R8G8B8, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4), want)
                << x << "," << y;
        }
    }
    level->unlockRect();
    t->release();
}

TEST_F(GlDeviceTest, LocksOpenAtTheSameTimeAndOneAfterAnotherKeepTheirOwnPixels) {
    // Locks share staging memory between them: what one wrote must reach its
    // own texture only, and a later, smaller lock must not pass on what an
    // earlier, larger one left there.
    Texture* big = makeTexture(FMT_A8R8G8B8, 16, 16, std::vector<uint32_t>(256, 0xFFAAAAAA));
    Texture* first = makeTexture(FMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0xFF000001));
    Texture* second = makeTexture(FMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0xFF000002));
    Surface *bigLevel = nullptr, *firstLevel = nullptr, *secondLevel = nullptr;
    big->getSurfaceLevel(0, &bigLevel);
    first->getSurfaceLevel(0, &firstLevel);
    second->getSurfaceLevel(0, &secondLevel);
    LockedRect lr, lr1, lr2;
    // Locked and unlocked without a write: big must keep its pixels, and its 256 texels of
    // 0xFFAAAAAA may stay behind in staging memory, where a leak into a later lock shows by that
    // colour.
    ASSERT_EQ(bigLevel->lockRect(lr, nullptr, 0), OK);
    ASSERT_EQ(bigLevel->unlockRect(), OK);
    const Rect corner{0, 0, 2, 2};
    // second is locked before first is unlocked. If both were given the same memory, the writes
    // through lr1 and lr2 would land on each other.
    ASSERT_EQ(firstLevel->lockRect(lr1, &corner, LOCK_DISCARD), OK);
    // Without LOCK_DISCARD the lock must show the old 0xFF000002: the loop changes four texels and
    // the other twelve go back as they were found.
    ASSERT_EQ(secondLevel->lockRect(lr2, nullptr, 0), OK);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const uint32_t one = 0xFF110000u, two = 0xFF220000u;
            std::memcpy(static_cast<uint8_t*>(lr1.bits) + y * lr1.pitch + x * 4, &one, 4);
            std::memcpy(static_cast<uint8_t*>(lr2.bits) + y * lr2.pitch + x * 4, &two, 4);
        }
    }
    ASSERT_EQ(secondLevel->unlockRect(), OK);
    ASSERT_EQ(firstLevel->unlockRect(), OK);
    // One pixel into a new 4 x 4 texture: the other fifteen texels must read zero, not what an
    // earlier lock left behind.
    const auto png = testsupport::makePng({0xFF00FF00}, 1, 1);
    Texture* fresh = nullptr;
    ASSERT_EQ(d->createTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &fresh), OK);
    Surface* freshLevel = nullptr;
    fresh->getSurfaceLevel(0, &freshLevel);
    ASSERT_EQ(loadNewSurfaceFromFileInMemory(freshLevel, png.data(), png.size()), OK);

    struct Case {
        Surface* level;
        uint32_t inCorner, elsewhere, origin;
    };
    for (const Case& c :
         {Case{firstLevel, 0xFF110000u, 0xFF000001u, 0xFF110000u},
          Case{secondLevel, 0xFF220000u, 0xFF000002u, 0xFF220000u}, Case{freshLevel, 0u, 0u, 0xFF00FF00u},
          Case{bigLevel, 0xFFAAAAAAu, 0xFFAAAAAAu, 0xFFAAAAAAu}}) {
        ASSERT_EQ(c.level->lockRect(lr, nullptr, LOCK_READONLY), OK);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint32_t want = x == 0 && y == 0 ? c.origin : x < 2 && y < 2 ? c.inCorner : c.elsewhere;
                EXPECT_EQ(toArgb(FMT_A8R8G8B8, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4), want)
                    << x << "," << y;
            }
        }
        c.level->unlockRect();
    }
    for (Surface* level : {bigLevel, firstLevel, secondLevel, freshLevel}) level->release();
    for (Texture* t : {big, first, second, fresh}) t->release();
}

TEST_F(GlDeviceTest, APictureLoadedIntoANewTextureLeavesTheRestTransparentBlack) {
    // A PNG into an A8R8G8B8 texture goes straight into its rectangle; other
    // formats and files convert through the whole surface. Both read the same.
    const auto png = testsupport::makePng({0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x01020304, 0xFFFFFFFF, 0}, 3, 2);
    for (const Format f : {FMT_A8R8G8B8, FMT_A4R4G4B4}) {
        SCOPED_TRACE(int(f));
        Texture* t = nullptr;
        ASSERT_EQ(d->createTexture(4, 4, 1, 0, f, POOL_MANAGED, &t), OK);
        Surface* level = nullptr;
        t->getSurfaceLevel(0, &level);
        ASSERT_EQ(loadNewSurfaceFromFileInMemory(level, png.data(), png.size()), OK);
        LockedRect lr;
        ASSERT_EQ(level->lockRect(lr, nullptr, LOCK_READONLY), OK);
        const uint32_t bpp = f == FMT_A4R4G4B4 ? 2 : 4;
        auto at = [&](int x, int y) { return toArgb(f, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp); };
        std::vector<uint8_t> packed(bpp);
        // The expected colour takes the same trip into the format and back, since four bits a
        // channel cannot hold 0x01020304 exactly.
        fromArgb(f, 0x01020304, packed.data());
        EXPECT_EQ(at(0, 1), toArgb(f, packed.data()));
        fromArgb(f, 0x80FF0000, packed.data());
        EXPECT_EQ(at(0, 0), toArgb(f, packed.data()));
        for (const auto& [x, y] : {std::pair{3, 0}, {3, 1}, {0, 2}, {3, 3}}) EXPECT_EQ(at(x, y), 0u) << x << "," << y;
        level->unlockRect();
        t->release();
    }
    // A picture larger than the texture is cut, as the whole-surface load does.
    Texture* small = nullptr;
    ASSERT_EQ(d->createTexture(2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &small), OK);
    Surface* level = nullptr;
    small->getSurfaceLevel(0, &level);
    ASSERT_EQ(loadNewSurfaceFromFileInMemory(level, png.data(), png.size()), OK);
    LockedRect lr;
    ASSERT_EQ(level->lockRect(lr, nullptr, LOCK_READONLY), OK);
    // Texel (1,1) is the fifth pixel of the picture, white. A load that took the picture's rows to
    // be 2 wide would put the fourth, 0x01020304, here.
    EXPECT_EQ(toArgb(FMT_A8R8G8B8, static_cast<uint8_t*>(lr.bits) + lr.pitch + 4), 0xFFFFFFFFu);
    level->unlockRect();
    small->release();
    const std::vector<uint8_t> notAPicture = {'n', 'o', 'p', 'e'};
    EXPECT_EQ(loadNewSurfaceFromFileInMemory(level, notAPicture.data(), notAPicture.size()), ERR_INVALIDDATA);
}

TEST_F(GlDeviceTest, StretchRectCopiesTopRowFirstAndScalesWithPoints) {
    Texture* rt = nullptr;
    ASSERT_EQ(d->createTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    Surface *level = nullptr, *back = nullptr;
    rt->getSurfaceLevel(0, &level);
    d->getRenderTarget(0, &back);
    ASSERT_EQ(d->setRenderTarget(0, level), OK);
    d->clear(CLEAR_TARGET, 0x800000FF, 1, 0);             // translucent blue
    quad(-0.5f, -0.5f, 16 - 0.5f, 1 - 0.5f, 0xFFFF0000);  // its top row red
    ASSERT_EQ(d->setRenderTarget(0, back), OK);
    // The back buffer is 64 x 48: the doubled copy ends at its right edge.
    const Rect whole{0, 0, 16, 16}, oneToOne{2, 10, 18, 26}, doubled{32, 10, 64, 42};
    ASSERT_EQ(d->stretchRect(level, &whole, back, &oneToOne, TEXF_POINT), OK);
    ASSERT_EQ(d->stretchRect(level, nullptr, back, &doubled, TEXF_POINT), OK);
    const auto px = ctx.readTarget();
    EXPECT_EQ(at(px, 2, 10), 0xFFFF0000U);
    EXPECT_EQ(at(px, 17, 11), 0x800000FFU);  // the back buffer keeps the alpha copied, as it keeps the alpha drawn
    EXPECT_EQ(at(px, 1, 10), 0xFF000000U);
    EXPECT_EQ(at(px, 18, 25), 0xFF000000U);
    EXPECT_EQ(at(px, 2, 26), 0xFF000000U);
    // Rows 10 and 11 both take source row 0, and row 12 takes row 1. Smoothing would mix red and
    // blue at that border, so the unmixed values show point sampling.
    EXPECT_EQ(at(px, 63, 11), 0xFFFF0000U);  // the red row doubled
    EXPECT_EQ(at(px, 63, 12), 0x800000FFU);
    EXPECT_EQ(at(px, 31, 12), 0xFF000000U);
    EXPECT_EQ(at(px, 40, 42), 0xFF000000U);

    // outside is 17 wide on a 16-wide source, empty has equal left and right, and pastTheBack ends
    // at 72 on a 64-wide target. The last two calls copy a surface onto itself and pass a filter
    // that must be refused.
    const Rect outside{0, 0, 17, 16}, empty{4, 4, 4, 8}, pastTheBack{40, 10, 72, 42};
    EXPECT_EQ(d->stretchRect(level, &whole, back, &pastTheBack, TEXF_POINT), ERR_INVALIDCALL);
    EXPECT_EQ(d->stretchRect(level, &outside, back, &oneToOne, TEXF_POINT), ERR_INVALIDCALL);
    EXPECT_EQ(d->stretchRect(level, &empty, back, &oneToOne, TEXF_POINT), ERR_INVALIDCALL);
    EXPECT_EQ(d->stretchRect(level, &whole, level, &whole, TEXF_POINT), ERR_INVALIDCALL);
    EXPECT_EQ(d->stretchRect(level, &whole, back, &oneToOne, TEXF_ANISOTROPIC), ERR_INVALIDCALL);
    rt->release();
    back->release();
}

// A whole-frame copy onto the back buffer may be made late; whatever comes
// after it sees the back buffer as if it had been made at once.
TEST_F(GlDeviceTest, AWholeFrameCopiedOntoTheBackBufferIsThereForWhatFollows) {
    enum class After { ClearTheFrame, DrawOntoTheBack, ReleaseTheFrame, CopyAPartAgain };
    for (const After after :
         {After::ClearTheFrame, After::DrawOntoTheBack, After::ReleaseTheFrame, After::CopyAPartAgain}) {
        SCOPED_TRACE(int(after));
        Texture* rt = nullptr;
        ASSERT_EQ(d->createTexture(W, H, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
        Surface *level = nullptr, *back = nullptr;
        rt->getSurfaceLevel(0, &level);
        d->getRenderTarget(0, &back);
        ASSERT_EQ(d->setRenderTarget(0, level), OK);
        d->clear(CLEAR_TARGET, 0xFFFF0000, 1, 0);
        quad(-0.5f, -0.5f, 4 - 0.5f, 1 - 0.5f, 0xFF00FF00);  // a green mark top left
        ASSERT_EQ(d->setRenderTarget(0, back), OK);
        const Rect whole{0, 0, int32_t(W), int32_t(H)}, corner{0, 0, 2, 2};
        // Whatever the moment the copy is carried out, it must deliver the frame as it is at this
        // call, red with the green mark.
        ASSERT_EQ(d->stretchRect(level, &whole, back, &whole, TEXF_POINT), OK);
        uint32_t backMark = 0xFF00FF00;
        switch (after) {
            case After::ClearTheFrame:
                ASSERT_EQ(d->setRenderTarget(0, level), OK);
                d->clear(CLEAR_TARGET, 0xFF0000FF, 1, 0);
                ASSERT_EQ(d->setRenderTarget(0, back), OK);
                break;
            case After::DrawOntoTheBack:
                quad(-0.5f, -0.5f, 1 - 0.5f, 1 - 0.5f, 0xFFFFFFFF);
                backMark = 0xFFFFFFFF;
                break;
            case After::ReleaseTheFrame:
                rt->release();
                // Set to null so that the release after the checks does not happen a second time.
                rt = nullptr;
                break;
            case After::CopyAPartAgain:
                ASSERT_EQ(d->setRenderTarget(0, level), OK);
                d->clear(CLEAR_TARGET, 0xFF0000FF, 1, 0);
                ASSERT_EQ(d->setRenderTarget(0, back), OK);
                // The blue corner must lie over the first copy, which itself must show the frame
                // from before it turned blue. So both copies and the clear between them have to
                // count in call order.
                ASSERT_EQ(d->stretchRect(level, &corner, back, &corner, TEXF_POINT), OK);
                backMark = 0xFF0000FF;
                break;
        }
        const auto px = ctx.readTarget();
        // Pixel (3,0) is in the green mark but outside the white pixel and the 2 x 2 corner, so it
        // stays green in all four cases.
        EXPECT_EQ(at(px, 0, 0), backMark);
        EXPECT_EQ(at(px, 3, 0), 0xFF00FF00U);
        EXPECT_EQ(at(px, 3, 1), 0xFFFF0000U);
        EXPECT_EQ(at(px, int(W) - 1, int(H) - 1), 0xFFFF0000U);
        if (rt) rt->release();
        back->release();
        // The copied frame looks the same in each turn, so without this clear a copy that was lost
        // could pass on the picture left by the turn before.
        d->clear(CLEAR_TARGET, 0xFF000000, 1, 0);
    }
}

// Depth clears may wait for a draw that tests depth; the draws see the depth
// each clear left, over the area it covered.
TEST_F(GlDeviceTest, DrawsTestAgainstTheDepthEachClearLeft) {
    Surface* depth = nullptr;
    ASSERT_EQ(d->createDepthStencilSurface(W, H, FMT_D24S8, MULTISAMPLE_NONE, 0, false, &depth), OK);
    ASSERT_EQ(d->setDepthStencilSurface(depth), OK);
    d->setRenderState(RS_ZENABLE, 1);
    d->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    // Depth writes are off at first, so the clears alone decide what the draws are tested against.
    d->setRenderState(RS_ZWRITEENABLE, 0);
    const auto quadAt = [&](float x0, float x1, float z, uint32_t color) {
        const ScreenVertex v[4] = {{x0 - 0.5f, -0.5f, z, 1, color, 0, 0},
                                   {x1 - 0.5f, -0.5f, z, 1, color, 0, 0},
                                   {x0 - 0.5f, 1 - 0.5f, z, 1, color, 0, 0},
                                   {x1 - 0.5f, 1 - 0.5f, z, 1, color, 0, 0}};
        ASSERT_EQ(d->drawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), OK);
    };
    // Depth 0.5 everywhere, then 1.0 over the left half only.
    ASSERT_EQ(d->clear(CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 0.5f, 0), OK);
    // The viewport limits the next clear: columns 0 to 31 get 1.0, and 32 to 63 keep 0.5.
    ASSERT_EQ(d->setViewport({0, 0, W / 2, H, 0, 1}), OK);
    ASSERT_EQ(d->clear(CLEAR_ZBUFFER, 0, 1.0f, 0), OK);
    quadAt(0, 8, 0.0f, 0xFFFFFFFF);  // passes against a cleared 1.0
    ASSERT_EQ(d->setViewport({0, 0, W, H, 0, 1}), OK);
    quadAt(8, float(W), 0.75f, 0xFFFF0000);  // behind 0.5 on the right, in front of 1.0 on the left
    quadAt(40, 48, 0.25f, 0xFF00FF00);       // in front of 0.5
    // Depth 1.0 everywhere, a draw that writes depth, then one behind it.
    ASSERT_EQ(d->clear(CLEAR_ZBUFFER, 0, 1.0f, 0), OK);
    d->setRenderState(RS_ZWRITEENABLE, 1);
    quadAt(50, 56, 0.1f, 0xFF0000FF);
    d->setRenderState(RS_ZWRITEENABLE, 0);
    // Columns 50 to 55 now hold 0.1, so 0.3 fails there and blue stays; columns 56 to 59 still
    // hold 1.0 and turn yellow.
    quadAt(50, 60, 0.3f, 0xFFFFFF00);
    const auto px = ctx.readTarget();
    const struct {
        int x;
        uint32_t color;
    } cases[] = {{4, 0xFFFFFFFF},  {20, 0xFFFF0000}, {35, 0xFF000000}, {44, 0xFF00FF00},
                 {52, 0xFF0000FF}, {58, 0xFFFFFF00}, {62, 0xFF000000}};
    for (const auto& c : cases) EXPECT_EQ(at(px, c.x, 0), c.color) << c.x;
    d->setDepthStencilSurface(nullptr);
    depth->release();
}

TEST_F(GlDeviceTest, ReadBackOfAnXTargetGivesOpaqueAlpha) {
    // The vertex alpha 0x20 must reach the back buffer unblended, so that the opaque alpha read
    // below can come from the copy's X format and not from the draw.
    d->setRenderState(RS_ALPHABLENDENABLE, 0);
    d->setTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    quad(-0.5f, -0.5f, 1.5f, 1.5f, 0x20FF0000);
    Surface *back = nullptr, *copy = nullptr;
    d->getRenderTarget(0, &back);
    ASSERT_EQ(d->createOffscreenPlainSurface(W, H, FMT_X8R8G8B8, POOL_SYSTEMMEM, &copy), OK);
    ASSERT_EQ(d->getRenderTargetData(back, copy), OK);
    LockedRect lr;
    copy->lockRect(lr, nullptr, LOCK_READONLY);
    EXPECT_EQ(*static_cast<uint32_t*>(lr.bits), 0xFFFF0000U);
    copy->unlockRect();
    copy->release();
    back->release();
}

TEST_F(GlDeviceTest, DxtPicturesDecodeOnTheDevice) {
    // One DXT1 block: colour 0 red, colour 1 blue, rows of indices 0, 1, 2, 3.
    std::vector<uint8_t> dds(128 + 8, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&dds[at], &v, 4); };
    std::memcpy(dds.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1007);
    put(12, 4);
    put(16, 4);
    put(76, 32);
    put(80, 0x4);
    put(84, FMT_DXT1);
    // Red in 5-6-5 is the larger number, which makes this a block of four colours: index 2 is two
    // thirds red, index 3 one third. With the colours swapped, index 3 would be transparent
    // instead.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    std::memcpy(&dds[128], block, 8);
    for (Format f : {FMT_DXT1, FMT_A8R8G8B8}) {
        Texture* t = nullptr;
        ASSERT_EQ(d->createTexture(4, 4, 1, 0, f, POOL_MANAGED, &t), OK);
        Surface* level = nullptr;
        t->getSurfaceLevel(0, &level);
        ASSERT_EQ(loadSurfaceFromFileInMemory(level, dds.data(), dds.size()), OK);
        d->clear(CLEAR_TARGET, 0xFF000000, 1, 0);
        d->setTexture(0, t);
        quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
        d->setTexture(0, nullptr);
        t->release();
        const auto px = ctx.readTarget();
        EXPECT_EQ(at(px, 0, 0), 0xFFFF0000U);
        EXPECT_EQ(at(px, 0, 1), 0xFF0000FFU);
        EXPECT_NEAR(int((at(px, 0, 2) >> 16) & 255), 170, 2);  // two thirds red
        EXPECT_NEAR(int((at(px, 0, 3) >> 16) & 255), 85, 2);
    }
}

TEST_F(GlDeviceTest, EffectDrawsWithItsUniformsAndReportsCompileErrors) {
    // The output is tint alone, so neither frame nor the quad's white colour affects it. unused is
    // declared but not read, which lets the compiler drop it.
    const std::string good = R"(#version 330 core
#pragma technique(TShader)
in vec2 vTex[8];
uniform sampler2D frame;
uniform vec4 tint;
uniform vec4 unused;
out vec4 fragColor;
void main() { fragColor = tint; }
)";
    Effect* e = nullptr;
    std::string errors;
    ASSERT_EQ(d->createEffect(good.data(), good.size(), &e, &errors), OK) << errors;
    EXPECT_EQ(e->setTechnique("Other"), ERR_INVALIDCALL);
    ASSERT_EQ(e->setTechnique("TShader"), OK);
    EXPECT_EQ(e->setVector("tint", {0, 1, 0, 1}), OK);
    EXPECT_EQ(e->setVector("unused", {1, 1, 1, 1}), OK);  // removed by the compiler: fine
    uint32_t passes = 0;
    ASSERT_EQ(e->begin(&passes, 0), OK);
    EXPECT_EQ(passes, 1u);
    ASSERT_EQ(e->beginPass(0), OK);
    quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFF);
    e->endPass();
    e->end();
    quad(1.5f, -0.5f, 2.5f, 1.5f, 0xFFFF0000);  // the fixed stage again
    const auto px = ctx.readTarget();
    EXPECT_EQ(at(px, 0, 0), 0xFF00FF00U);
    EXPECT_EQ(at(px, 2, 0), 0xFFFF0000U);
    e->release();

    const std::string bad = "#version 330 core\n#pragma technique(TShader)\nvoid main() { nonsense; }\n";
    errors.clear();
    // e still holds the address of the effect released above, so the null check below shows that a
    // failed createEffect clears it.
    EXPECT_NE(d->createEffect(bad.data(), bad.size(), &e, &errors), OK);
    EXPECT_EQ(e, nullptr);
    EXPECT_NE(errors.find("nonsense"), std::string::npos) << errors;
}

TEST_F(GlDeviceTest, ResetWaitsForTheDefaultPoolAndRestoresDefaults) {
    Texture* rt = nullptr;
    ASSERT_EQ(d->createTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &rt), OK);
    d->setRenderState(RS_ALPHABLENDENABLE, 1);
    auto params = testsupport::windowedParameters(32, 32);
    params.deviceWindow = ctx.window();
    // The texture in POOL_DEFAULT is still alive, so the reset is refused; the same call succeeds
    // once it is released.
    EXPECT_EQ(d->reset(params), ERR_INVALIDCALL);
    rt->release();
    ASSERT_EQ(d->reset(params), OK);
    // Starts at 9, neither the value set earlier nor the one expected, so a getRenderState that
    // wrote nothing would fail the check.
    uint32_t blend = 9;
    d->getRenderState(RS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);
    Surface* back = nullptr;
    d->getBackBuffer(0, 0, BACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(back->getDesc().width, 32u);
    EXPECT_EQ(d->present(), OK);
    EXPECT_EQ(d->testCooperativeLevel(), OK);
}

}  // namespace

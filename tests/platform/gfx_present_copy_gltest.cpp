// The frame drawn onto the window's own framebuffer, read back before the swap.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/gfx/gl/PresentCopy.h"
#include "support/platform/gfx_support.h"

using namespace gfx;

namespace {

constexpr uint32_t W = 64, H = 48;
// The frame texture is larger than the window, as the game's frame target is.
constexpr uint32_t TW = 128, TH = 64;

// Each texel holds its own position: red x * 2, green y * 2, blue 0x40.
uint32_t texel(uint32_t x, uint32_t y) { return 0xFF000040u | (x * 2) << 16 | (y * 2) << 8; }

// The window's pixels as 0xAARRGGBB, row 0 at the top.
std::vector<uint32_t> readWindow() {
    std::vector<uint32_t> bottomUp(size_t(W) * H), px(size_t(W) * H);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, GLsizei(W), GLsizei(H), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    for (uint32_t y = 0; y < H; ++y) std::copy_n(&bottomUp[size_t(H - 1 - y) * W], W, &px[size_t(y) * W]);
    return px;
}

class PresentCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ctx.open(W, H, &error)) << error;
        ASSERT_TRUE(copy.initialise(&error)) << error;
        // Row 0 at y = 0, as every surface of the device keeps it.
        std::vector<uint32_t> pixels(size_t(TW) * TH);
        for (uint32_t y = 0; y < TH; ++y)
            for (uint32_t x = 0; x < TW; ++x) pixels[size_t(y) * TW + x] = texel(x, y) & 0x00FFFFFFu;  // alpha 0
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(TW), GLsizei(TH), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels.data());
    }
    void TearDown() override {
        glDeleteTextures(1, &texture);
        copy.release();
    }

    testsupport::GlTestDevice ctx;
    PresentCopy copy;
    GLuint texture = 0;
};

TEST_F(PresentCopyTest, AnUnscaledFrameLandsPixelForPixelUprightAndOpaque) {
    // Blending and culling left on by the last draw change nothing.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
    const Rect from{8, 4, 8 + int32_t(W), 4 + int32_t(H)};
    copy.draw(texture, TW, TH, from, int(W), int(H));
    const auto px = readWindow();
    for (const auto [x, y] : {std::pair{0u, 0u}, {W - 1, 0u}, {0u, H - 1}, {W - 1, H - 1}, {17u, 23u}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(px[size_t(y) * W + x], texel(x + 8, y + 4));
    }
}

TEST_F(PresentCopyTest, AScaledFrameIsStretchedOverTheWholeWindow) {
    // A quarter of the window's size, shown twice as large each way.
    const Rect from{0, 0, int32_t(W / 2), int32_t(H / 2)};
    copy.draw(texture, TW, TH, from, int(W), int(H));
    const auto px = readWindow();
    // The corners show the frame's corners; the middle of the window shows the
    // middle of the frame, between its texels.
    EXPECT_EQ(px[0], texel(0, 0));
    EXPECT_EQ(px[size_t(H - 1) * W + W - 1], texel(W / 2 - 1, H / 2 - 1));
    const uint32_t middle = px[size_t(H / 2) * W + W / 2];
    EXPECT_NEAR(int(middle >> 16 & 0xFF), int(W / 2), 2);
    EXPECT_NEAR(int(middle >> 8 & 0xFF), int(H / 2), 2);
}

}  // namespace

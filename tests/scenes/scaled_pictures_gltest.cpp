// A scaled standing picture on llvmpipe: the whole picture fills its scaled
// size, and nothing of its texture's empty margin shows.
#include <gtest/gtest.h>

#include "gui/GuiContext.h"
#include "input/InputDevice.h"
#include "scenes/PackerTatieSheet.h"
#include "script/ImpleImage.h"
#include "script/ScriptImage.h"
#include "support/media/graphics_env.h"
#include "support/scoped_global.h"

using namespace testsupport;

namespace {

constexpr uint32_t kRed = 0xFFE00000, kBlue = 0xFF0000E0;

// 100 x 300: the left half red, the right half blue.
std::vector<uint32_t> halves() {
    std::vector<uint32_t> px(100 * 300);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = i % 100 < 50 ? kRed : kBlue;
    return px;
}

const char* colourName(uint32_t pixel) {
    const uint32_t r = (pixel >> 16) & 255, b = pixel & 255;
    if (r > 0xC0 && b < 0x20) return "red";
    if (b > 0xC0 && r < 0x20) return "blue";
    if (r < 0x10 && b < 0x10) return "none";
    return "mixed";
}

TEST(ScaledPicturesGl, TheWholePictureFillsItsScaledSize) {
    GraphicsEnv env{"[window]\nlarge=0\n", GraphicsEnv::Kind::OpenGL};
    env.writePng("image", "t_an_normal.png", halves(), 100, 300);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    InputDevice input;
    ImpleImage images(env.layer(), env.graphics(), nullptr);
    ScopedGlobal<OuterImage> imageScope{g_outerImage, &images};
    ScriptImage pictures(PackerTatieSheet::maker(GuiContext{input, env.graphics(), env.layer()}));
    pictures.readTatieRows({{"An", "an", "0", "normal", "", "normal"}});
    for (float scale : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // Anchor 0 at the centre: the picture's left edge is at x 640, its top at 0.
        pictures.addIm("an", "normal", 0, "c", "0", scale);
        const int w = int(100 * scale), h = int(300 * scale);
        env.graphics().startDrawTexture();
        pictures.draw();
        env.graphics().endDrawTexture();
        const std::vector<uint32_t> frame = env.readFrame();
        auto at = [&](int x, int y) { return colourName(frame[std::size_t(y) * 1280 + std::size_t(640 + x)]); };
        EXPECT_STREQ(at(2, 2), "red");
        EXPECT_STREQ(at(w / 2 - 3, h / 2), "red");
        EXPECT_STREQ(at(w / 2 + 3, h / 2), "blue");
        EXPECT_STREQ(at(w - 3, h - 3), "blue");
        EXPECT_STREQ(at(w + 2, h / 2), "none");
        EXPECT_STREQ(at(w / 2, h + 2), "none");
        pictures.clearIm();
    }
}

}  // namespace

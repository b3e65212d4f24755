// A sprite sheet, a paged list and a question drawn through OpenGL on
// llvmpipe with the demo's own pictures, and read back.
#include <gtest/gtest.h>

#include "graphics/DirectGraphic.h"
#include "gui/PageSelectDialog.h"
#include "gui/TexturePacker.h"
#include "gui/YesNoDialog.h"
#include "gui_fixture.h"

namespace {

constexpr int kW = 1280;

class WidgetsGl : public GuiTest {
protected:
    void SetUp() override {
        startWorld(Kind::OpenGL);
        const auto content = std::filesystem::path(MIREVA_SOURCE_DIR) / "content";
        for (const auto& e : std::filesystem::directory_iterator(content / "image"))
            std::filesystem::copy_file(e.path(), env->folder("image") / e.path().filename());
        std::filesystem::copy_file(content / "data" / "widgets_sheet.xml", data.path() / "widgets_sheet.xml");
        g_fileManager.clearCache();
    }
    std::vector<uint32_t> drawn(const std::function<void()>& draw) {
        env->graphics().startDrawTexture();
        draw();
        auto frame = env->readFrame();
        env->graphics().endDrawTexture();
        return frame;
    }
    static uint32_t at(const std::vector<uint32_t>& px, int x, int y) { return px[std::size_t(y) * kW + x]; }
    static int red(uint32_t c) { return int(c >> 16 & 0xFF); }
    static int green(uint32_t c) { return int(c >> 8 & 0xFF); }
    static int blue(uint32_t c) { return int(c & 0xFF); }
};

TEST_F(WidgetsGl, SheetDrawsPlacedSpritesAndTurnsTheRotatedOnes) {
    TexturePacker sheet(env->graphics(), env->layer(), "widgets_sheet.png", "widgets_sheet.xml");
    const SpriteFrame* gauge = sheet.findSprite("gauge_hp");
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(gauge->rotated);
    const int box = sheet.addSprite("whitebox", 100, 100, 0xFFFFFFFF);
    sheet.setSpriteScale(box, 4.0f);  // 32 x 32
    sheet.addSprite("gauge_hp", 300, 100, 0xFFFFFFFF);
    const auto frame = drawn([&] { sheet.draw(); });
    EXPECT_EQ(at(frame, 116, 116), 0xFFFFFFFFu);
    EXPECT_NE(at(frame, 140, 116), 0xFFFFFFFFu);
    // The gauge stands upright: 14 wide, 120 high, green inside near its bottom.
    const uint32_t inside = at(frame, 300 + 7, 100 + 100);
    EXPECT_GT(green(inside), red(inside)) << std::hex << inside;
    EXPECT_GT(green(inside), 100) << std::hex << inside;
    EXPECT_EQ(at(frame, 300 + 60, 100 + 7) >> 24, 0xFFu);
    EXPECT_EQ(at(frame, 300 + 60, 100 + 7) & 0xFFFFFF, 0u);  // nothing drawn to its right
}

TEST_F(WidgetsGl, ListDrawsItsFrameCursorAndText) {
    PageSelectDialog list(gui(), 5, 200, 24, 512);
    list.setPosition(200, 200);
    list.setItems({{"Talk", ""}, {"Shop", ""}, {"Rest", ""}}, 1, nullptr);
    const auto frame = drawn([&] { list.draw(); });
    // The skin's navy inside the frame, away from the items.
    const uint32_t skin = at(frame, 200 + 150, 200 + 24 * 4);
    EXPECT_GT(blue(skin), red(skin)) << std::hex << skin;
    EXPECT_LT(red(skin), 80) << std::hex << skin;
    // The cursor box outline at the cursor cell's top-left corner.
    EXPECT_EQ(at(frame, 200 - 2, 200 + 24 - 1), 0xFFFFFFFFu);
    // Some light text pixels in the first row.
    int light = 0;
    for (int y = 200; y < 224; ++y)
        for (int x = 200; x < 260; ++x) light += red(at(frame, x, y)) > 200 ? 1 : 0;
    EXPECT_GT(light, 20);
}

TEST_F(WidgetsGl, QuestionDrawsItsPanelAndButtons) {
    auto q = createYesNoDialog(gui(), "Save?", 24);
    const auto frame = drawn([&] { q->draw(); });
    const uint32_t panel = at(frame, q->getX() + 30, q->getY() + 60);
    EXPECT_GT(blue(panel), red(panel)) << std::hex << panel;
    // Yes has the focus: drawn with its lit (pink) picture.
    const Button& yes = q->getYesButton();
    const uint32_t lit = at(frame, yes.x + 8, yes.y + yes.height / 2);
    EXPECT_GT(red(lit), blue(lit)) << std::hex << lit;
    const Button& no = q->getNoButton();
    const uint32_t plain = at(frame, no.x + 8, no.y + no.height / 2);
    EXPECT_GT(blue(plain), red(plain)) << std::hex << plain;
}

}  // namespace

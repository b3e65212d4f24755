// The quest-clear overlay drawn through OpenGL with the demo's banner: the
// banner at its place, the reward lines inside it, and the rewards paid once.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/FileManager.h"
#include "gui/TexturePacker.h"
#include "input/InputDevice.h"
#include "kari/KariFixture.h"
#include "kari/town/ClearQuestPart.h"
#include "platform/gfx/Image.h"
#include "support/media/graphics_env.h"

namespace {

constexpr int kW = 1280;

int countIn(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1, bool (*test)(uint32_t)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(frame[std::size_t(y) * kW + x]);
    return n;
}
bool navy(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > r + 20 && b > g + 8 && r < 90;
}
bool grey(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 0x70 && r < 0xA0 && std::abs(r - g) < 8 && std::abs(r - b) < 8;
}

TEST(TownScreens, TheQuestClearBannerShowsItsRewards) {
    testsupport::GraphicsEnv env("", testsupport::GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    const std::filesystem::path banner = std::string(MIREVA_SOURCE_DIR) + "/content/image/clearquest.png";
    std::filesystem::copy_file(banner, env.folder("image") / "clearquest.png");
    karitest::DataFolder data;
    data.writeSmallTables();
    FlagValue flags;
    Kari kari(nullptr, flags);
    kari.joinParty(1, 1);
    InputDevice input;
    ClearQuestPart part(env.graphics(), env.layer(), &input, &kari);
    part.setQuest(kari.getQuest(2), 200, 120);
    part.init();
    EXPECT_EQ(kari.getGold(), 200);
    env.graphics().startDrawTexture();
    env.graphics().clear();
    EXPECT_FALSE(part.draw());  // the part below is not drawn over it
    const auto frame = env.readFrame();
    env.graphics().endDrawTexture();
    // The banner's panel in its rectangle and nothing outside it; the grey reward lines from (500, 350).
    EXPECT_GT(countIn(frame, 298, 230, 982, 520, navy), 100000);
    EXPECT_EQ(countIn(frame, 0, 0, 290, 720, navy), 0);
    EXPECT_GT(countIn(frame, 500, 350, 900, 430, grey), 300);
    std::vector<uint8_t> png;
    gfx::encodePng(frame.data(), kW, 720, kW, false, png);
    env.writeFile("capture", "clearquest.png", png);
    std::filesystem::copy_file(env.folder("capture") / "clearquest.png", "clearquest.png",
                               std::filesystem::copy_options::overwrite_existing);
    part.dispose();
    EXPECT_EQ(kari.getGold(), 200);  // paid once, when it opened
}

// The shop places a member's face every 180 pixels from y -10 at x 1040
// (the status sheet's "face_" sprites): each face's card keeps inside its
// member's place, off the screen's edges and off its neighbours.
TEST(TownScreens, TheShopsFacesKeepToTheirPlaces) {
    testsupport::GraphicsEnv env("", testsupport::GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    const std::filesystem::path sheet = std::string(MIREVA_SOURCE_DIR) + "/content/image/status.png";
    std::filesystem::copy_file(sheet, env.folder("image") / "status.png");
    g_fileManager.clearCache();
    TexturePacker faces(env.graphics(), env.layer(), "status.png", "status.xml");
    const char* members[] = {"rinsya", "kaede", "sora", "rinsya"};
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(faces.addSprite(std::string("face_") + members[i], 1040, float(180 * i - 10), 0xFFFFFFFF), 0);
    env.graphics().startDrawTexture();
    env.graphics().clear();
    faces.draw();
    const auto frame = env.readFrame();
    env.graphics().endDrawTexture();
    auto drawn = [&](int x, int y) { return (frame[std::size_t(y) * kW + std::size_t(x)] & 0xFFFFFF) != 0; };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int top = 180 * i;
        EXPECT_TRUE(drawn(1150, top + 90)) << "no face in its place";
        for (int y : {top, top + 2, top + 180 - 1})
            if (y < 720) EXPECT_FALSE(drawn(1150, y)) << "a face card at y " << y << ", on its place's edge";
    }
    EXPECT_FALSE(drawn(1150, 719)) << "the last face reaches the screen's bottom";
}

}  // namespace

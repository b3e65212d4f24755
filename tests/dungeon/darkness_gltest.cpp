// The darkness of a room drawn through OpenGL: a dark colour veils the whole
// view, and a light cuts a brighter spot out of it around its tile.
#include <gtest/gtest.h>

#include <filesystem>

#include "dungeon/dungeon_fixture.h"
#include "platform/gfx/Image.h"

namespace {

using dungeontest::DungeonWorld;

constexpr int kW = 1280;

class DarknessGl : public DungeonWorld {
protected:
    DarknessGl() : DungeonWorld(testsupport::GraphicsEnv::Kind::OpenGL) {}

    // One frame drawn into the frame target and read back.
    std::vector<uint32_t> drawn(const char* capture) {
        DirectGraphic& g = env.graphics();
        g.startDrawTexture();
        g.clear();
        dungeon->update();
        dungeon->draw();
        std::vector<uint32_t> frame = env.readFrame();
        g.endDrawTexture();
        std::vector<uint8_t> png;
        gfx::encodePng(frame.data(), kW, 720, kW, false, png);
        env.writeFile("capture", capture, png);
        std::filesystem::copy_file(env.folder("capture") / capture, capture,
                                   std::filesystem::copy_options::overwrite_existing);
        return frame;
    }
    // The mean brightness (r + g + b) / 3 of a rectangle.
    static double brightness(const std::vector<uint32_t>& frame, int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = frame[std::size_t(y) * kW + std::size_t(x)];
                sum += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
            }
        return sum / double((x1 - x0) * (y1 - y0));
    }
};

// The light of tile (20, 12) is centred on the tile's centre less the view: (336, 400) on the screen.
constexpr int kLightX = 20 * 32 + 16 - 320, kLightY = 12 * 32 + 16;

TEST_F(DarknessGl, ALightIsABrightSpotInTheDarkAroundIt) {
    enterFlatRoom({"1,\"20,12\",lamp,no,light,,0,0,0,0,0"});
    ASSERT_EQ(state().lightList.size(), 1u);
    const auto open = drawn("dungeon_undarkened.png");
    dungeon->setDarkColor(0xB2000000);  // "setDarkColor" with 70 percent
    const auto dark = drawn("dungeon_darkness.png");

    const double spot = brightness(dark, kLightX - 24, kLightY - 24, kLightX + 24, kLightY + 24);
    // The dark around the spot, beside it, above it, and far from it; none of them holds the player.
    const double around[] = {brightness(dark, kLightX + 260, kLightY - 24, kLightX + 308, kLightY + 24),
                             brightness(dark, kLightX - 24, 40, kLightX + 24, 88),
                             brightness(dark, 1000, 300, 1200, 460)};
    for (const double d : around) {
        EXPECT_GT(spot, d + 40) << "spot " << spot << " around " << d;
        EXPECT_LT(d, spot * 0.6) << "spot " << spot << " around " << d;
    }
    // The veil darkens the room away from the light.
    EXPECT_LT(brightness(dark, 1000, 300, 1200, 460), brightness(open, 1000, 300, 1200, 460) * 0.5);
}

TEST_F(DarknessGl, WithoutALightTheVeilIsEven) {
    enterFlatRoom({});
    dungeon->setDarkColor(0xB2000000);
    const auto dark = drawn("dungeon_darkness_unlit.png");
    const double where = brightness(dark, kLightX - 24, kLightY - 24, kLightX + 24, kLightY + 24);
    const double far = brightness(dark, kLightX + 260, kLightY - 24, kLightX + 308, kLightY + 24);
    EXPECT_NEAR(where, far, 25);
    EXPECT_LT(where, 80);
}

}  // namespace

// A posed character drawn through OpenGL: the arm moves between two times and
// the rest of the picture stays.
#include <gtest/gtest.h>

#include "kari/SpineSkeletonAnimation.h"
#include "kari/spine_fixture.h"

namespace {

using testsupport::GraphicsEnv;

constexpr int kW = 1280;

uint32_t at(const std::vector<uint32_t>& frame, int x, int y) { return frame[std::size_t(y) * kW + x] & 0xFFFFFF; }

TEST(SkeletonGl, PosesAtTwoTimesDifferWhereTheArmMoved) {
    GraphicsEnv env("", GraphicsEnv::Kind::OpenGL);
    std::string error;
    ASSERT_TRUE(env.start(&error)) << error;
    spinetest::writeCharacter(env, "chara", spinetest::skeletonJson());
    spine::SkeletonAnimation s(env.graphics(), env.layer(), "chara.json", "chara.atlas", "", 1.0f);
    s.getSkeleton().x = 640;
    s.getSkeleton().y = 400;
    s.setAnimation("wave");
    const auto frameAt = [&](float seconds) {
        s.update(seconds);
        env.graphics().startDrawTexture();
        env.graphics().clear();
        s.draw();
        auto frame = env.readFrame();
        env.graphics().endDrawTexture();
        return frame;
    };
    const auto start = frameAt(0);
    const auto end = frameAt(1);
    const uint32_t green = spinetest::kGreen & 0xFFFFFF, red = spinetest::kRed & 0xFFFFFF;
    // The arm starts pointing right from (650, 380) and ends pointing up.
    EXPECT_EQ(at(start, 685, 380), green);
    EXPECT_NE(at(end, 685, 380), green);
    EXPECT_EQ(at(end, 650, 350), green);
    EXPECT_NE(at(start, 650, 350), green);
    // The body and the head do not move.
    EXPECT_EQ(at(start, 630, 410), red);
    EXPECT_EQ(at(end, 630, 410), red);
    EXPECT_EQ(at(start, 640, 365), red);
    EXPECT_EQ(at(end, 640, 365), red);
    int changed = 0;
    for (int y = 300; y < 440; ++y)
        for (int x = 580; x < 720; ++x) changed += at(start, x, y) != at(end, x, y);
    // Only the arm and hand moved: at most their two footprints.
    EXPECT_GT(changed, 400);
    EXPECT_LT(changed, 2 * (40 * 10 + 8 * 8) + 50);
}

}  // namespace

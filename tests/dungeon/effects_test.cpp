// The party state's effect animations in a dungeon room, frame by frame: they
// advance once per dungeon frame, wait while an event's message is open, and
// are drawn at their map point less the view, over the characters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "dungeon/dungeon_fixture.h"
#include "kari/battle/EffectDraw.h"

namespace {

using dungeontest::DungeonWorld;
using namespace platform;

// "ef_hit" of the demo's table: five pictures of two updates each, 96 x 96.
constexpr int kHit = 1;
constexpr int kHitSize = 96;

class EffectsTest : public DungeonWorld {
protected:
    EffectDraw& effects() { return *kari->getEffectDraw(); }
    std::string picture() const {
        const auto& running = kari->getEffectDraw()->getRunning();
        return running.empty() ? std::string("none") : running.front().spriteName;
    }
    // The corners of every vertex drawn since the last clear: the pictures' quads
    // (Vertex3D) and the transformed ones (ScreenVertex) alike.
    std::vector<std::pair<float, float>> drawnPoints() {
        std::vector<std::pair<float, float>> all;
        for (const gfx::RecordedDraw& d : env.recordingDevice()->draws) {
            for (std::size_t at = 0; d.stride >= 8 && at + d.stride <= d.vertices.size(); at += d.stride) {
                float xy[2];
                std::memcpy(xy, d.vertices.data() + at, sizeof xy);
                all.emplace_back(xy[0], xy[1]);
            }
        }
        return all;
    }
    // Whether a square with this top-left corner and size was drawn (the sheet's
    // quads sit half a pixel up and left, on the pixel centres).
    bool quadDrawn(float x, float y, float size) {
        const auto at = [](float a, float b) { return std::abs(a - b) <= 0.5f; };
        bool topLeft = false, bottomRight = false;
        for (const auto& [vx, vy] : drawnPoints()) {
            topLeft |= at(vx, x) && at(vy, y);
            bottomRight |= at(vx, x + size) && at(vy, y + size);
        }
        return topLeft && bottomRight;
    }
};

TEST_F(EffectsTest, TheSheetIsReadAtTheFirstDrawNotWhenThePartyStateIsMade) {
    // The party state is made at start-up, before the title: its sheet waits.
    EXPECT_EQ(env.layer().findTextureByName("effect.png"), nullptr);
    enterFlatRoom();
    ASSERT_NE(env.layer().findTextureByName("effect.png"), nullptr);
    EXPECT_EQ(env.layer().findTextureByName("effect.png")->refCount, 1);
    // The first effect draws from it at once.
    effects().start(1000, 600, kHit);
    env.recordingDevice()->draws.clear();
    frame();
    EXPECT_TRUE(quadDrawn(680 - kHitSize / 2, 600 - kHitSize / 2, kHitSize));
    frame(3);
    EXPECT_EQ(env.layer().findTextureByName("effect.png")->refCount, 1);  // read once, not at every draw
}

TEST_F(EffectsTest, AnEffectTakesOnePictureStepEveryTwoDungeonFramesAndEndsAfterItsLast) {
    enterFlatRoom();
    ASSERT_TRUE(effects().getEffects().count(kHit));
    effects().start(1000, 600, kHit);
    const char* expected[] = {"ef_hit00", "ef_hit00", "ef_hit01", "ef_hit01", "ef_hit02", "ef_hit02",
                              "ef_hit03", "ef_hit03", "ef_hit04", "ef_hit04", "none"};
    for (int f = 0; f < int(std::size(expected)); ++f) {
        EXPECT_EQ(picture(), expected[f]) << "after " << f << " frames";
        frame();
    }
    EXPECT_EQ(picture(), "none");
}

TEST_F(EffectsTest, TheEffectIsDrawnCentredOnItsMapPointLessTheView) {
    enterFlatRoom();
    effects().start(1000, 600, kHit);
    env.recordingDevice()->draws.clear();
    frame();
    // The map point (1000, 600) with the view at (320, 0): the picture's centre at (680, 600) on the screen.
    EXPECT_TRUE(quadDrawn(680 - kHitSize / 2, 600 - kHitSize / 2, kHitSize));
    // Once the view has moved the effect moves with the room, not with the screen.
    state().scrollStop = true;
    state().scrollX = 400;
    env.recordingDevice()->draws.clear();
    frame();
    EXPECT_TRUE(quadDrawn(600 - kHitSize / 2, 600 - kHitSize / 2, kHitSize));
    EXPECT_FALSE(quadDrawn(680 - kHitSize / 2, 600 - kHitSize / 2, kHitSize));
}

TEST_F(EffectsTest, EffectsWaitWhileAnEventsMessageIsOpen) {
    enterFlatRoom({"1,\"30,19\",box,key,tbox,\"1,1\",0,0,0,0,0"});
    tap(DIK_UP);
    ASSERT_NE(dungeon->getInfoDialog(), nullptr);
    effects().start(1000, 600, kHit);
    frame(12);
    EXPECT_EQ(picture(), "ef_hit00");
    ASSERT_EQ(effects().getRunning().size(), 1u);
    EXPECT_EQ(effects().getRunning().front().timer, 0);
    for (int i = 0; i < 200 && dungeon->getInfoDialog(); ++i) i % 10 == 0 ? tap(DIK_RETURN) : frame();
    ASSERT_EQ(dungeon->getInfoDialog(), nullptr);
    frame(2);
    EXPECT_EQ(picture(), "ef_hit01");
}

}  // namespace

TEST_F(EffectsTest, TheDemosStillEffectShowsItsOnePictureForItsUpdates) {
    // "ef_blunt" of the demo's table (a slime's tackle): picture count 0, eight updates, 104 x 104.
    constexpr int kBlunt = 3, kBluntSize = 104;
    enterFlatRoom();
    ASSERT_EQ(effects().getEffects().count(kBlunt), 1u);
    EXPECT_EQ(effects().getEffects().at(kBlunt).imageCount, 0);
    effects().start(1000, 600, kBlunt);
    env.recordingDevice()->draws.clear();
    frame();
    EXPECT_TRUE(quadDrawn(680 - kBluntSize / 2, 600 - kBluntSize / 2, kBluntSize));
    std::vector<std::string> shown{"ef_blunt"};
    while (picture() != "none" && shown.size() < 20) {
        shown.push_back(picture());
        frame();
    }
    EXPECT_EQ(shown, std::vector<std::string>(8, "ef_blunt"));
}

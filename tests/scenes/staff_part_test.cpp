// The staff roll on the test clock: the scroll steps, the click to the end
// picture, the reboot, and the fading pictures of "@" lines.
#include <gtest/gtest.h>

#include "scene_world.h"
#include "scenes/StaffPart.h"

namespace {

// The text, pictures and music are in place before the part is built. init is left to each test,
// because key 3 of the store has to be set before it.
class StaffPartTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        writeData("staff.txt", "first\nsecond\nthird");
        writeImage("theend.png", 280, 120);
        writeImage("fade.png", 200, 100);
        writeMusic("akogisawayaka.ogg");
        part = std::make_unique<StaffPart>(env.graphics(), input.get(), &scene);
    }
    void TearDown() override {
        part.reset();
        SceneWorld::TearDown();
    }
    // One update per step, each 25 ms apart.
    void steps(int count) {
        for (int i = 0; i < count; ++i) {
            // One step's worth of time passes before each update, so the roll moves once per
            // round.
            frame(1, StaffPart::kStepMs);
            part->update();
        }
    }
    std::unique_ptr<StaffPart> part;
};

TEST_F(StaffPartTest, TheRollMovesAPixelAStepAndDropsItsTopLine) {
    // A stored 0 is not the same as no key: without key 3 the part counts the roll as seen.
    sysData->setInt(3, 0);
    part->init();
    EXPECT_FALSE(part->isSeenBefore());
    EXPECT_EQ(part->getY(), 500);
    steps(500);
    EXPECT_EQ(part->getY(), 0);
    steps(1);
    EXPECT_EQ(part->getY(), -1);
    // From -1 this step ends at 20 and not at -2. The text stands 22 pixels lower at the moment
    // its first line goes.
    steps(1);
    EXPECT_EQ(part->getY(), 20);
    ASSERT_EQ(part->getLines().size(), 2u);
    EXPECT_EQ(part->getLines()[0], "second");
    bool played = false;
    // The engine is given a path, so the name is searched for within it.
    for (const auto& play : engine->plays) played = played || play.path.find("akogisawayaka.ogg") != std::string::npos;
    EXPECT_TRUE(played);
}

TEST_F(StaffPartTest, NoStepBefore25Milliseconds) {
    sysData->setInt(3, 0);
    part->init();
    frame(1, 40);
    part->update();
    EXPECT_EQ(part->getY(), 499);
    // The first 40 ms gave one step and left 15 ms over. With these 10 ms that would make 25 and a
    // second step if the rest were carried on; y stays at 499, so it is dropped.
    frame(1, 10);
    part->update();
    EXPECT_EQ(part->getY(), 499);
}

TEST_F(StaffPartTest, AClickShowsTheEndAndASecondSavesAndReboots) {
    part->init();
    steps(3);
    click(640, 360);
    part->update();
    EXPECT_EQ(part->getPhase(), StaffPart::Phase::EndPicture);
    // The 280 by 120 picture is centred on a 1280 by 720 screen: (1280 - 280) / 2 = 500 and (720 -
    // 120) / 2 = 300.
    EXPECT_EQ(part->getX(), 500);
    EXPECT_EQ(part->getY(), 300);
    EXPECT_TRUE(part->getLines().empty());
    EXPECT_FALSE(scene.rebootAsked);
    click(640, 360);
    EXPECT_EQ(part->update(), 0);
    EXPECT_TRUE(scene.rebootAsked);
    EXPECT_TRUE(part->draw());
}

TEST_F(StaffPartTest, SkipWhenSeenStepsEveryUpdate) {
    part->init();  // no key 3: counts as seen
    EXPECT_TRUE(part->isSeenBefore());
    // The key is held and never released. Ten frames of 5 ms make 50 ms, enough for two timed
    // steps at most, yet y falls by 10, one for each update.
    testsupport::pushKey(platform::DIK_LCONTROL, true);
    for (int i = 0; i < 10; ++i) {
        frame(1, 5);
        part->update();
    }
    EXPECT_EQ(part->getY(), 490);
}

TEST_F(StaffPartTest, FadePictureIsBottomAlignedAndCreatedOnce) {
    part->init();
    part->runCommand("@7,FADEIMG,fade.png,100,99999,x,0,30,90,120");
    // The same number 7 again: the first picture stays as it was, so x is still 100 and not 5. The
    // 99999 given as its y is not used either, since the picture's height alone decides that.
    part->runCommand("@7,FADEIMG,fade.png,5,5,x,1,2,3,4");
    ASSERT_EQ(part->getFades().size(), 1u);
    const StaffFade& fade = part->getFades().at(7);
    EXPECT_EQ(fade.x, 100);
    EXPECT_EQ(fade.y, 720 - 100);
    EXPECT_NE(fade.image, -1);
}

TEST_F(StaffPartTest, MalformedCommandsAreIgnored) {
    part->init();
    part->runCommand("@1,FADEIMG,fade.png,1");
    // This one has all its fields; only the lower-case command word keeps it from being taken.
    part->runCommand("@2,fadeimg,fade.png,1,2,x,0,30,90,120");
    EXPECT_TRUE(part->getFades().empty());
}

// The first three are frame numbers at which a stage ends, not lengths: 30, 90, 120 fades in for
// 30 frames, holds for 60 and fades out for 30.
struct FadeCase {
    int fadeIn, hold, fadeOut, frame;
    std::uint32_t alpha;
    bool activeAfter;
};

class StaffFadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(StaffFadeTest, AlphaFollowsTheFrame) {
    const FadeCase c = GetParam();
    StaffFade fade;
    fade.fadeInEnd = c.fadeIn;
    fade.holdEnd = c.hold;
    fade.fadeOutEnd = c.fadeOut;
    fade.frame = c.frame;
    // The alpha belongs to the frame before the advance, and the frame number goes up even on the
    // call that ends the fade.
    EXPECT_EQ(fade.alphaThenAdvance(), c.alpha);
    EXPECT_EQ(fade.active, c.activeAfter);
    EXPECT_EQ(fade.frame, c.frame + 1);
}

// Halfway values are cut, not rounded: frame 15 of 30 gives 255 * 15 / 30 = 127.5, so 127, and
// frame 105 has 15 of its 30 fade-out frames left, which gives the same. In the last two cases
// 1000000000 * 255 and the span from -2147483647 to 2147483647 do not fit in 32 signed bits, so
// the sum needs a wider type.
INSTANTIATE_TEST_SUITE_P(Fades, StaffFadeTest,
                         ::testing::Values(FadeCase{30, 90, 120, 0, 0, true}, FadeCase{30, 90, 120, 15, 127, true},
                                           FadeCase{30, 90, 120, 30, 255, true}, FadeCase{30, 90, 120, 89, 255, true},
                                           FadeCase{30, 90, 120, 105, 127, true}, FadeCase{30, 90, 120, 120, 0, false},
                                           // zero-length fades never divide by zero
                                           FadeCase{0, 10, 20, 0, 255, true}, FadeCase{0, 10, 10, 10, 0, false},
                                           // frame numbers from the text as large as they come: no overflow
                                           FadeCase{2000000000, 2100000000, 2147483647, 1000000000, 127, true},
                                           FadeCase{0, -2147483647, 2147483647, 1, 127, true}));

}  // namespace

// The title's intro steps: its first, middle and last states.
#include <gtest/gtest.h>

#include "scene_world.h"
#include "scenes/StatePaths.h"
#include "scenes/TitleAnimation.h"

namespace {

// The pictures are written before load asks the image layer for them, and release runs while that
// layer still exists, before the base TearDown.
class TitleAnimationTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        for (const char* name : {"title_bg.png", "title_eto.png", "title_pora.png", "title_elde.png", "title_ran.png",
                                 "title_linsya.png", "title_aika.png", "title_she.png", "title_logo.png"}) {
            writeImage(name, 64, 64);
        }
        animation.load(env.layer());
    }
    void TearDown() override {
        animation.release(env.layer());
        SceneWorld::TearDown();
    }
    // The animation counts calls and needs no clock, so a state is reached by the number of steps
    // alone.
    void steps(int count) {
        for (int i = 0; i < count; ++i) animation.step();
    }
    TitleAnimation animation;
};

TEST_F(TitleAnimationTest, TheLogoWaitsOffScreenUntilTheFirstStep) {
    EXPECT_NE(animation.getBackground(), -1);
    EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).x, -82);
    EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).y, -87);
    steps(1);
    // 1280 is the right edge of the screen, so the logo is still out of sight. Layer 1 is at its
    // starting place with alpha 0 in the top byte.
    EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).x, 1280);
    EXPECT_EQ(animation.getLayer(1).x, 885);
    EXPECT_EQ(animation.getLayer(1).color >> 24, 0u);
}

TEST_F(TitleAnimationTest, TheMiddleStepMatchesTheEasing) {
    steps(51);
    // Layer 1 travels from 885 to 785. About halfway through the steps it has covered 75 of those
    // 100 pixels, so it slows down towards its end.
    EXPECT_EQ(animation.getLayer(1).x, 810);
    EXPECT_EQ(animation.getLayer(1).y, 16);
    EXPECT_EQ(animation.getLayer(1).color, 220u << 24 | 0xFFFFFF);
    EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).x, 313);
}

TEST_F(TitleAnimationTest, EverythingStandsAtItsEndFromThe101stStep) {
    // The first call still shows the start, so step 100 takes 101 calls. The 50 calls after that
    // must change nothing.
    for (int count : {101, 50}) {
        steps(count);
        EXPECT_EQ(animation.getStep(), 100);
        EXPECT_EQ(animation.getLayer(1).x, 785);
        EXPECT_EQ(animation.getLayer(1).y, 41);
        EXPECT_EQ(animation.getLayer(1).color, 0xFFFFFFFFu);
        EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).x, 18);
        EXPECT_EQ(animation.getLayer(TitleAnimation::kLogo).y, 13);
    }
}

TEST_F(TitleAnimationTest, ReleaseTwiceIsHarmless) {
    // TearDown releases once more after these two, so release has to cope with pictures already
    // given back.
    animation.release(env.layer());
    animation.release(env.layer());
    EXPECT_EQ(animation.getBackground(), -1);
    EXPECT_EQ(animation.getLayer(0).image, -1);
}

TEST(TitleSaveCheck, OnlySaveDatFilesCount) {
    ScratchDir dir;
    EXPECT_FALSE(hasSaveFile(dir.path().string()));
    // Each of these two fits by half: one has only the extension and the other only the beginning
    // of the name. "save_q0.dat" has both.
    std::ofstream(dir.file("sys.dat")) << "x";
    std::ofstream(dir.file("save.txt")) << "x";
    EXPECT_FALSE(hasSaveFile(dir.path().string()));
    std::ofstream(dir.file("save_q0.dat")) << "x";
    EXPECT_TRUE(hasSaveFile(dir.path().string()));
}

}  // namespace

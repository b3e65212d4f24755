// The transition part over the recording device, on a clock the test moves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "graphics/ChangePart.h"
#include "graphics/ImageLayer.h"
#include "graphics/TextureEntry.h"
#include "support/media/graphics_env.h"
#include "support/media/input_frames.h"
#include "support/platform/input_support.h"

namespace {

// Plays transitions between two pictures on a clock moved by hand, and checks progress, positions,
// recorded draws and what is released at the end. init loads the pictures into the shared image
// layer or takes a captured surface as source. Each update first applies the progress it finds to
// the destination and then adds to it, so a new position shows one update after the progress that
// causes it. The count of planes in the layer shows whether a transition cleaned up. One frame
// here is a thirtieth of a second, about 33.3 ms.
constexpr double kFrame = 1000.0 / 30.0;

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.start());
        // The part takes the graphics object, so the environment has to be started before it is
        // made.
        part = std::make_unique<ChangePart>(env.graphics(), nullptr);
        for (const char* name : {"a.png", "b.png", "c.png", "bg.png"}) {
            env.writePng("image", name, testsupport::solid(64, 32, 0xFF336699), 64, 32);
        }
    }
    int planes() const { return static_cast<int>(g_imageLayer->getImageTable().size()); }
    // Gives null for a number that is gone, which lets tests ask about removed planes without
    // ending the program.
    ImageLayer::ImagePlane* plane(int image) const { return g_imageLayer->findImage(image); }
    // Updates with the clock held where it is.
    void updateTimes(int n) {
        // Progress can still grow on a held clock, since each update adds the whole time since the
        // start and not the time since the last update.
        for (int i = 0; i < n; ++i) part->update();
    }

    // Members are destroyed in reverse order, so the part goes first, while the device it draws on
    // still exists.
    testsupport::GraphicsEnv env;
    testsupport::TestClock clock;
    // Made once the device exists.
    std::unique_ptr<ChangePart> part;
};

TEST_F(TransitionTest, FadeReachesTheEndWithinAHandfulOfFrames) {
    // The last two arguments are the speed, by which elapsed milliseconds are divided, and whether
    // the destination picture is kept at the end.
    part->init("a.png", "b.png", "fade", 10, false);
    EXPECT_EQ(planes(), 2);
    EXPECT_EQ(part->getDestination().color, 0u);
    // The first frame comes before 10 ms have passed.
    part->update();
    EXPECT_EQ(part->getProgress(), 0);
    EXPECT_EQ(part->getDestination().color >> 24, 0u);

    // Each frame adds the milliseconds since the start divided by 10.
    std::vector<int> progress;
    // The limit of 20 keeps a transition that never finishes from hanging the test.
    while (part->isActive() && progress.size() < 20) {
        clock.advance(kFrame);
        part->update();
        progress.push_back(part->getProgress());
    }
    // The steps grow because the full elapsed time is added each frame: 33 ms adds 3, 66 adds 6,
    // 100 adds 10. The last step, 91 + 26, is cut to 100.
    EXPECT_EQ(progress, (std::vector<int>{3, 9, 19, 32, 48, 68, 91, 100}));
    EXPECT_FALSE(part->isActive());
    EXPECT_EQ(part->getDestination().color, 0xFFFFFFFFu);
    EXPECT_EQ(planes(), 0);  // neither picture was kept
}

TEST_F(TransitionTest, SlidesStartOffScreenAndEndInPlace) {
    struct Case {
        const char* type;
        int x, y;
    };
    // The offsets are whole screens of 1280 x 720, except that "slide" starts only half a screen
    // up, at -360.
    const Case cases[] = {
        {"slide", -1280, -360}, {"rslide", -1280, 0}, {"lslide", 1280, 0}, {"uslide", 0, 720}, {"dslide", 0, -720}};
    for (const Case& c : cases) {
        part->init("a.png", "b.png", c.type, 10, true);
        // The number is noted now because the plane is looked up by it after the transition has
        // ended.
        const int image = part->getDestination().image;
        ASSERT_NE(image, -1) << c.type;
        // The clock has moved on during the earlier cases, so this also shows that init starts the
        // elapsed time anew.
        part->update();  // first frame: progress 0
        EXPECT_EQ(plane(image)->x, c.x) << c.type;
        EXPECT_EQ(plane(image)->y, c.y) << c.type;
        EXPECT_EQ(plane(image)->color >> 24, 0u) << c.type;
        while (part->isActive()) {
            clock.advance(kFrame);
            part->update();
        }
        // The kept picture stays shown where the slide ends, opaque.
        ASSERT_NE(plane(image), nullptr) << c.type;
        EXPECT_TRUE(plane(image)->visible) << c.type;
        EXPECT_EQ(plane(image)->x, 0) << c.type;
        EXPECT_EQ(plane(image)->y, 0) << c.type;
        EXPECT_EQ(plane(image)->color, 0xFFFFFFFFu) << c.type;
        // A kept picture belongs to the caller, who has to remove it. The count of 0 after the
        // loop shows that the sources were released even so.
        g_imageLayer->removeImage(image);
    }
    EXPECT_EQ(planes(), 0);
}

TEST_F(TransitionTest, SmallShrinksTheDestinationTowardsTheScreen) {
    part->init("a.png", "b.png", "small", 10, false);
    part->update();
    // The destination starts at four times the screen, 5120 x 2880, and fully transparent.
    EXPECT_EQ(part->getDestination().x, -1280);
    EXPECT_EQ(part->getDestination().y, -720);
    EXPECT_EQ(part->getDestination().width, 5120);
    EXPECT_EQ(part->getDestination().height, 2880);
    // 40 ms at speed 10 makes progress 4, but this update still applies 0; the next one applies
    // the 4.
    clock.advance(40);
    part->update();  // progress 4 from now on
    clock.advance(1);
    part->update();
    // Progress 4 gives x = 32 - 1280 = -1248 and a width of 1256 * 4 = 5024. The alpha is 1020 /
    // 100, cut to 10.
    EXPECT_EQ(part->getDestination().x, 8 * 4 - 1280);
    EXPECT_EQ(part->getDestination().width, (1280 - 24) * 4);
    EXPECT_EQ(part->getDestination().color >> 24, 4u * 255 / 100);
}

TEST_F(TransitionTest, ShakeFollowsTheProgressBitsAndSettles) {
    part->init("a.png", "b.png", "shake", 1, false);
    clock.advance(1);  // from now on every update adds 1
    struct Step {
        int progress, x, y;
    };
    // The bits of the progress choose the offset: 1 moves left and wins over 2, which moves right;
    // 4 moves up and wins over 8, which moves down. So 10, which is 8 + 2, gives (30, 30), and 12,
    // which is 8 + 4, gives (0, -30).
    const Step steps[] = {{1, -30, 0},   {2, 30, 0}, {3, -30, 0},  {4, 0, -30},
                          {5, -30, -30}, {8, 0, 30}, {10, 30, 30}, {12, 0, -30}};
    int done = 0;
    for (const Step& s : steps) {
        // For progress 1 two updates are needed, one to reach it and one to apply it. Going from 5
        // to 8 then takes 9 - 6 = 3 more.
        updateTimes(s.progress + 1 - done);  // the update applies the progress it found
        done = s.progress + 1;
        EXPECT_EQ(part->getDestination().x, s.x) << s.progress;
        EXPECT_EQ(part->getDestination().y, s.y) << s.progress;
    }
    // Enough updates to pass progress 100 from 13, after which the picture must rest at its place.
    updateTimes(100);
    EXPECT_FALSE(part->isActive());
    EXPECT_EQ(part->getDestination().x, 0);
    EXPECT_EQ(part->getDestination().y, 0);
}

TEST_F(TransitionTest, OpenMovesTheCapturedHalvesApartFasterAndFaster) {
    part->init("capture", "b.png", "open", 1, false);
    // The name "capture" makes the source a surface holding the screen, not a plane in the layer.
    ASSERT_NE(part->getSource().surface, nullptr);
    std::vector<int> progress;
    while (part->isActive() && progress.size() < 400) {
        part->update();  // "open" moves every frame, whatever the clock says
        progress.push_back(part->getProgress());
    }
    // Guards the indexes used below, which reach back to the third entry from the end.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress[0], 1);
    EXPECT_EQ(progress[1], 2);
    EXPECT_EQ(progress[2], 3);
    // 360 is half the screen height, the point at which both halves have left the screen.
    EXPECT_EQ(progress.back(), 360);
    // The very last step is left out because it may be cut short at 360.
    EXPECT_GT(progress[progress.size() - 2] - progress[progress.size() - 3], 5);  // it accelerates
    // At a steady 1 per frame the end would take 360 updates.
    EXPECT_LT(progress.size(), 100u);
    EXPECT_EQ(part->getSource().surface, nullptr);  // released at the end
    EXPECT_EQ(planes(), 0);
}

TEST_F(TransitionTest, OpenDrawsTheUpperAndLowerHalves) {
    part->init("capture", "b.png", "open", 20, false);
    part->update();  // progress 20
    gfx::RecordingDevice* device = env.recordingDevice();
    device->clearLog();
    part->draw();
    std::vector<float> tops;
    for (const gfx::RecordedDraw& d : device->draws) {
        gfx::ScreenVertex v;
        // Vertices are recorded as raw bytes, so the first one is copied out; its y is the top
        // edge of the piece.
        std::memcpy(&v, d.vertices.data(), sizeof v);
        if (d.texture == part->getSource().surface) tops.push_back(v.y);
    }
    // At progress 20 the upper half has moved from 0 to -20 and the lower one from 360 to 380.
    EXPECT_EQ(tops, (std::vector<float>{-20.0f, 380.0f}));
}

TEST_F(TransitionTest, OpenWithoutACapturedSourceDrawsNoHalves) {
    part->init("a.png", "b.png", "open", 20, false);
    part->update();
    gfx::RecordingDevice* device = env.recordingDevice();
    device->clearLog();
    part->draw();
    for (const gfx::RecordedDraw& d : device->draws) {
        // A named source is a plane, so its texture has to be looked up in the layer; no draw may
        // use it.
        const TextureEntry* source = g_imageLayer->getImageTexture(part->getSource().image);
        EXPECT_NE(d.texture, source ? source->texture : nullptr);
    }
}

TEST_F(TransitionTest, SpeedOfZeroOrLessCountsAsOne) {
    part->init("capture", "b.png", "open", 0, false);
    part->update();
    EXPECT_EQ(part->getProgress(), 1);  // not frozen at 0
    part->init("a.png", "b.png", "fade", -5, false);
    EXPECT_EQ(part->getValue(), 1);
    // At speed 1, 200 ms adds 200, which is past 100, so a single update finishes the fade.
    clock.advance(200);
    part->update();
    EXPECT_FALSE(part->isActive());  // no division by zero, and done
}

TEST_F(TransitionTest, ANewTransitionReleasesTheRunningOne) {
    part->init("a.png", "b.png", "fade", 10, false);
    // The numbers must be read before the second init, which replaces them in the part.
    const int oldSource = part->getSource().image;
    const int oldDestination = part->getDestination().image;
    part->init("a.png", "c.png", "fade", 10, false);
    EXPECT_EQ(plane(oldSource), nullptr);
    EXPECT_EQ(plane(oldDestination), nullptr);
    // Two planes and not four: the interrupted transition gave back both of its own.
    EXPECT_EQ(planes(), 2);
}

TEST_F(TransitionTest, CurrentScreenImageAsSourceIsRemovedAtTheEnd) {
    const int background = g_imageLayer->addImage("bg.png", 0, 0, nullptr, IMAGE_SCREEN);
    g_imageLayer->setVisible(background, true);
    // The name "src" takes over the plane already on screen, under its own number, instead of
    // loading a picture.
    part->init("src", "b.png", "fade", 10, false);
    EXPECT_EQ(part->getSource().image, background);
    clock.advance(2000);
    part->update();
    EXPECT_FALSE(part->isActive());
    // The transition removes this plane although the caller added it, so the number must not be
    // used afterwards.
    EXPECT_EQ(plane(background), nullptr);
}

// A script that ended has cleared the screen's picture before the next one
// starts its transition: the last frame is the source, never what lies
// behind the story, and the destination is drawn over it.
TEST_F(TransitionTest, WithoutAScreenPictureTheLastFrameIsTheSource) {
    for (const char* type : {"fade", "lslide", "white"}) {
        part->init("src", "b.png", type, 10, false);
        EXPECT_EQ(part->getSource().image, -1) << type;
        ASSERT_NE(part->getSource().surface, nullptr) << type;
        // 300 ms at speed 10 brings progress to 30, so the transition is still running when it is
        // drawn.
        clock.advance(300);
        part->update();
        ASSERT_TRUE(part->isActive()) << type;
        gfx::RecordingDevice* device = env.recordingDevice();
        device->clearLog();
        part->draw();
        const TextureEntry* destination = g_imageLayer->getImageTexture(part->getDestination().image);
        ASSERT_NE(destination, nullptr) << type;
        // The first draw of the source and the last of the destination are kept; -1 means it was
        // not drawn.
        int source = -1, over = -1;
        for (std::size_t i = 0; i < device->draws.size(); ++i) {
            if (device->draws[i].texture == part->getSource().surface && source == -1) source = int(i);
            if (device->draws[i].texture == destination->texture) over = int(i);
        }
        EXPECT_GE(source, 0) << type;
        // White shows the source first.
        if (std::string(type) != "white") {
            // Draws are recorded in order, so a higher index means the destination lies on top.
            EXPECT_GT(over, source) << type;
        }
        clock.advance(5000);
        part->update();
        EXPECT_FALSE(part->isActive()) << type;
        EXPECT_EQ(part->getSource().surface, nullptr) << type;
    }
}

TEST_F(TransitionTest, SavedPictureServesEverySaveTransition) {
    part->capture();
    ASSERT_NE(part->getSaved().surface, nullptr);
    // Two rounds show that the first transition releases its own copy and leaves the saved picture
    // for the next.
    for (int i = 0; i < 2; ++i) {
        part->init("save", "b.png", "fade", 10, false);
        // Each transition draws from its own copy.
        EXPECT_NE(part->getSource().surface, nullptr);
        EXPECT_NE(part->getSource().surface, part->getSaved().surface);
        clock.advance(2000);
        part->update();
        EXPECT_FALSE(part->isActive());
        EXPECT_NE(part->getSaved().surface, nullptr);
    }
}

TEST_F(TransitionTest, UnknownTypeEndsTheProgram) {
    // This style runs the test afresh in a child process instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message has to name both pictures and the type, so that a wrong script line can be found
    // from it.
    EXPECT_DEATH(part->init("a.png", "b.png", "spin", 10, false),
                 "ChangePart::init error src:a.png dst:b.png type:spin");
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "core/FramePacer.h"

namespace {

struct Frame {
    bool drawn;
    int sleep;
};

// Runs the main loop's pacing over a fake clock. Each frame's update and
// drawing take cost[i] milliseconds; the sleep advances the clock too.
struct FakeLoop {
    FramePacer pacer;
    int now = 1000;

    explicit FakeLoop(double period) {
        pacer.setPeriod(period);
        pacer.start(now);
    }

    Frame step(int cost, bool fastForward = false) {
        now += cost;
        if (pacer.dropPending()) {
            pacer.restart(now);
            return {false, 0};
        }
        const int sleep = pacer.afterDraw(fastForward, now);
        now += sleep;
        return {true, sleep};
    }
};

TEST(FramePacing, SteadyFramesAverageTheExactPeriod) {
    FakeLoop loop(1000.0 / 30.0);
    std::vector<int> sleeps;
    for (int i = 0; i < 30; ++i) {
        Frame frame = loop.step(10);
        ASSERT_TRUE(frame.drawn) << "frame " << i;
        sleeps.push_back(frame.sleep);
    }
    // Sleeps are cut to whole milliseconds while the base advances by the
    // exact period: thirty frames take one second, not 30 x 33 ms.
    EXPECT_EQ(sleeps[0], 23);
    EXPECT_NEAR(loop.pacer.getBase(), 2000.0, 1e-6);
    EXPECT_GE(loop.now, 1999);
    EXPECT_LE(loop.now, 2000);
    EXPECT_EQ(loop.pacer.getSkipped(), 0);
}

TEST(FramePacing, LateFrameDropsTheNextDrawingAndRestartsTheBase) {
    FakeLoop loop(1000.0 / 30.0);
    EXPECT_TRUE(loop.step(10).drawn);
    Frame late = loop.step(60);  // longer than a period
    EXPECT_TRUE(late.drawn);
    EXPECT_EQ(late.sleep, 0);
    EXPECT_EQ(loop.pacer.getSkipped(), 1);

    // The next update runs without drawing; one update only, no catching up.
    Frame dropped = loop.step(5);
    EXPECT_FALSE(dropped.drawn);
    EXPECT_DOUBLE_EQ(loop.pacer.getBase(), loop.now);

    // Pacing goes on from the restart.
    Frame next = loop.step(10);
    EXPECT_TRUE(next.drawn);
    EXPECT_EQ(next.sleep, 23);
}

TEST(FramePacing, FastForwardDrawsEverySecondFrameAndNeverSleeps) {
    FakeLoop loop(1000.0 / 30.0);
    std::vector<bool> drawn;
    for (int i = 0; i < 6; ++i) {
        Frame frame = loop.step(2, true);
        EXPECT_EQ(frame.sleep, 0);
        drawn.push_back(frame.drawn);
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(loop.pacer.getSkipped(), 0);
}

TEST(FramePacing, SixtyFramesAfterThePeriodChanges) {
    FakeLoop loop(1000.0 / 30.0);
    loop.pacer.setPeriod(1000.0 / 60.0);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(loop.step(4).drawn);
    EXPECT_NEAR(loop.pacer.getBase(), 2000.0, 1e-6);
}

}  // namespace

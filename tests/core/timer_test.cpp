#include <gtest/gtest.h>

#include "core/Timer.h"
#include "platform/Clock.h"

namespace {

std::uint32_t g_fakeNow = 0;
std::uint32_t fakeClock() { return g_fakeNow; }

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockSource(&fakeClock); }
    void TearDown() override { platform::setClockSource(nullptr); }
};

}  // namespace

TEST_F(FakeClock, TimerAddsTheTrueStepAcrossTheWrap) {
    g_fakeNow = 0xFFFFFF00u;
    nexlib::Timer timer;
    EXPECT_EQ(timer.getTime(), 0u);
    g_fakeNow = 0xFFFFFFF0u;
    EXPECT_EQ(timer.update(), 0xF0);
    g_fakeNow = 0x10u;  // the clock wrapped: 0x20 ms later
    EXPECT_EQ(timer.update(), 0x110);
    EXPECT_EQ(timer.update(), 0x110);  // no time passed
    g_fakeNow = 0x1010u;
    EXPECT_EQ(timer.update(), 0x1110);
    EXPECT_EQ(timer.getTime(), 0x1110u);
}

TEST_F(FakeClock, DeadlinesAgainstTheProgramTimer) {
    // Hold the system clock's present reading, so that the program timer never
    // steps backwards once the system clock is back.
    platform::setClockSource(nullptr);
    g_fakeNow = platform::clockMs();
    platform::setClockSource(&fakeClock);
    g_timer.update();
    const double now = g_timer.getTime();
    EXPECT_TRUE(isTimeReached(now));
    EXPECT_TRUE(isTimeReached(now - 300));
    EXPECT_FALSE(isTimeReached(now + 0.5));
    EXPECT_FALSE(isTimeReached(now + 300));
}

/*
 * Puts the program clock in a test's hands and runs one frame of input against it. The time lives
 * in g_testMs, shared by all TestClock objects, so only one should exist at a time.
 */
#include "support/media/input_frames.h"

#include "core/Timer.h"
#include "input/IMEManager.h"
#include "input/InputDevice.h"
#include "platform/Clock.h"
#include "support/platform/input_support.h"

namespace testsupport {

namespace {
// Keeps fractions between steps: four frames of 33.33 ms read as 133, where whole steps of 33
// would give 132.
double g_testMs = 0;
std::uint32_t testClockSource() { return std::uint32_t(g_testMs); }
}  // namespace

TestClock::TestClock() {
    g_testMs = 0;
    platform::setClockSource(&testClockSource);
    g_timer.update();
}

TestClock::~TestClock() { platform::setClockSource(nullptr); }

void TestClock::advance(double ms) {
    g_testMs += ms;
    g_timer.update();
}

int TestClock::now() { return int(g_timer.getTime()); }

void stepFrame(TestClock& clock, InputDevice& input, IMEManager* ime, double ms) {
    pump([&](const platform::InputEvent& e) {
        input.onEvent(e);
        if (ime) ime->onEvent(e);
    });
    input.updateKeyboard();
    input.updateMouse();
    input.updateJoypad();
    input.dispatchShortCuts();
    clock.advance(ms);
}

}  // namespace testsupport

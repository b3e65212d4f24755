#pragma once
// The program clock under a test's control and one pass of the main loop's input.
class InputDevice;
class IMEManager;

namespace testsupport {

// The program clock under the test's control, from 0 at the start of the
// scope; the system clock comes back at its end.
class TestClock {
public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    // Moves the clock on and updates the program timer.
    void advance(double ms);
    // The program timer's time.
    static int now();
};

// One pass of the main loop at 30 frames a second: the waiting events go to
// the input device (and the text entry), then the polls and the short-cut
// dispatch, then the clock moves on by one frame.
void stepFrame(TestClock& clock, InputDevice& input, IMEManager* ime = nullptr, double ms = 1000.0 / 30.0);

}  // namespace testsupport

/*
 * Checks how an InputDevice turns mouse, touch and window events into a cursor position on the
 * 1280 by 720 logical screen, button states, latches and wheel turns. Events are queued first and
 * take effect at the next frame(). A button reads 2 when pressed, 3 while held, 1 when released
 * and 0 at rest, and its latch keeps the last 2 or 1. Without a cursor to report, the coordinates
 * are kOutside.
 */
#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace platform;
using namespace testsupport;

namespace {

constexpr int OUT = InputDevice::kOutside;

class InputMouse : public InputFixture {
protected:
    // Hides the fixture's start(), so the tests below get a device that already reports the mouse.
    // Without these two frames the first events of a test would be swallowed.
    void start(const std::string& keyCfg = "", std::uint32_t windowId = 0) {
        InputFixture::start(keyCfg, windowId);
        frame();  // the first mouse poll after construction is skipped
        // The next one waits until no button is down; with none down it ends the wait.
        pushMouseMotion(1, 1);
        frame();
    }
    void expectAt(int x, int y, const char* what = "") {
        EXPECT_EQ(input->mouseX, x) << what;
        EXPECT_EQ(input->mouseY, y) << what;
    }
};

// The first four values place the picture on the screen, in window pixels; x and y are negative
// when its sides are cut off.
ScreenMapping fullScreen(int x, int y, int w, int h, int screenW, int screenH) {
    return ScreenMapping{x, y, w, h, screenW, screenH, false};
}

}  // namespace

TEST_F(InputMouse, WindowPixelsMapToTheLogicalScreenInEveryFitMode) {
    struct Case {
        const char* what;
        ScreenMapping mapping;
        int wx, wy;  // window point
        int x, y;    // logical point
    };
    // A window point has the picture's corner subtracted, is scaled to 1280 by 720 and loses its
    // fraction. With the sides cut, x 0 gives (0 + 170) * 1280 / 1365 = 159.4, so 159. The right
    // and lower limits are exclusive: column 1365 of a picture 1365 wide is already outside.
    const Case cases[] = {
        {"windowed", {}, 0, 0, 0, 0},
        {"windowed corner", {}, 1279, 719, 1279, 719},
        {"windowed right of it", {}, 1280, 5, OUT, OUT},
        {"windowed 1920", {0, 0, 1920, 1080, 1920, 1080, true}, 960, 540, 640, 360},
        {"fit height 1366x768", fullScreen(0, 0, 1365, 768, 1366, 768), 1364, 767, 1279, 719},
        {"fit height 1366x768, last column", fullScreen(0, 0, 1365, 768, 1366, 768), 1365, 10, OUT, OUT},
        {"fit height 1024x768, sides cut", fullScreen(-170, 0, 1365, 768, 1024, 768), 0, 384, 159, 360},
        {"one to one 1920x1080", fullScreen(320, 180, 1280, 720, 1920, 1080), 320, 180, 0, 0},
        {"one to one, left border", fullScreen(320, 180, 1280, 720, 1920, 1080), 319, 500, OUT, OUT},
        {"one to one, far corner", fullScreen(320, 180, 1280, 720, 1920, 1080), 1599, 899, 1279, 719},
        {"one to one, below", fullScreen(320, 180, 1280, 720, 1920, 1080), 1000, 900, OUT, OUT},
        {"fit width 1920x1200", fullScreen(0, 60, 1920, 1080, 1920, 1200), 0, 59, OUT, OUT},
        {"fit width 1920x1200, top", fullScreen(0, 60, 1920, 1080, 1920, 1200), 1919, 60, 1279, 0},
        {"stretch 1600x1200", fullScreen(0, 0, 1600, 1200, 1600, 1200), 800, 600, 640, 360},
    };
    for (const Case& c : cases) {
        start();
        input->setScreenMapping(c.mapping);
        pushMouseMotion(c.wx, c.wy);
        frame();
        expectAt(c.x, c.y, c.what);
        EXPECT_EQ(input->eventX, c.x) << c.what;
    }
}

TEST_F(InputMouse, ButtonsLatchesAndWheelFrameByFrame) {
    start();
    struct Frame {
        const char* what;
        int left, right, leftLatch, rightLatch, eventX, wheel;
    };
    auto check = [&](const Frame& f) {
        frame();
        EXPECT_EQ(input->mouseLeft, f.left) << f.what;
        EXPECT_EQ(input->mouseRight, f.right) << f.what;
        EXPECT_EQ(input->leftLatch, f.leftLatch) << f.what;
        EXPECT_EQ(input->rightLatch, f.rightLatch) << f.what;
        EXPECT_EQ(input->eventX, f.eventX) << f.what;
        EXPECT_EQ(input->wheel, f.wheel) << f.what;
    };
    pushMouseMotion(100, 50);
    check({"moved", 0, 0, 0, 0, 100, 0});
    check({"still", 0, 0, 0, 0, OUT, 0});
    pushMouseButton(SDL_BUTTON_LEFT, true, 100, 50);
    check({"left down", 2, 0, 2, 0, 100, 0});
    check({"left held", 3, 0, 2, 0, 100, 0});
    pushMouseButton(SDL_BUTTON_LEFT, false, 100, 50);
    check({"left up", 1, 0, 1, 0, 100, 0});
    check({"after", 0, 0, 1, 0, OUT, 0});
    // Both events arrive before one frame, so mouseLeft shows the press now and the release a
    // frame later. The latch does not wait: it is already 1 in the first of the two frames.
    pushMouseButton(SDL_BUTTON_LEFT, true, 100, 50);
    pushMouseButton(SDL_BUTTON_LEFT, false, 100, 50);
    check({"click inside a frame", 2, 0, 1, 0, 100, 0});
    check({"its release", 1, 0, 1, 0, 100, 0});
    pushMouseButton(SDL_BUTTON_RIGHT, true, 100, 50);
    check({"right down", 0, 2, 1, 2, 100, 0});
    pushMouseButton(SDL_BUTTON_RIGHT, false, 100, 50);
    check({"right up", 0, 1, 1, 1, 100, 0});
    pushWheel(1);
    pushWheel(-1);
    check({"wheel: the last turn counts", 0, 0, 1, 1, OUT, -120});
    check({"wheel still", 0, 0, 1, 1, OUT, 0});
    // SDL can send mouse events imitating a touch, marked with this id. They are ignored, as the
    // device handles the finger events themselves.
    pushMouseButton(SDL_BUTTON_LEFT, true, 100, 50, SDL_TOUCH_MOUSEID);
    check({"a click made up from a touch", 0, 0, 1, 1, OUT, 0});
}

TEST_F(InputMouse, TheExtraButtonsHoldTheSkips) {
    start();
    pushMouseMotion(10, 10);
    pushMouseButton(SDL_BUTTON_X1, true, 10, 10);
    frame();
    EXPECT_EQ(input->mouseX1, 2);
    EXPECT_FALSE(input->isSkipDown());
    frame();
    // The skip starts with the held state 3, not with the press itself.
    EXPECT_EQ(input->mouseX1, 3);
    EXPECT_TRUE(input->isSkipDown());
    EXPECT_TRUE(input->isSkip());
    pushMouseButton(SDL_BUTTON_X1, false, 10, 10);
    pushMouseButton(SDL_BUTTON_X2, true, 10, 10);
    // The second frame takes X2 from pressed to held, just as X1 needed above.
    frame(2);
    EXPECT_FALSE(input->isSkipDown());
    EXPECT_TRUE(input->isReadSkipDown());
}

TEST_F(InputMouse, SwappedButtons) {
    start();
    input->swapButtons = true;
    pushMouseButton(SDL_BUTTON_LEFT, true, 10, 10);
    frame();
    EXPECT_EQ(input->mouseRight, 2);
    EXPECT_EQ(input->mouseLeft, 0);
}

TEST_F(InputMouse, AfterClearTheButtonsStaySilentUntilBothAreUp) {
    start();
    pushMouseButton(SDL_BUTTON_LEFT, true, 10, 10);
    frame();
    EXPECT_EQ(input->mouseLeft, 2);
    input->clear();
    // The button is still physically down, yet it reads 0, and so does its release further on.
    // Only a press made after that counts again.
    frame(2);
    EXPECT_EQ(input->mouseLeft, 0);
    EXPECT_EQ(input->leftLatch, 0);
    pushMouseButton(SDL_BUTTON_LEFT, false, 10, 10);
    frame();
    EXPECT_EQ(input->mouseLeft, 0);
    pushMouseButton(SDL_BUTTON_LEFT, true, 10, 10);
    frame();
    EXPECT_EQ(input->mouseLeft, 2);
}

TEST_F(InputMouse, LeftButtonRepeat) {
    start();
    pushMouseButton(SDL_BUTTON_LEFT, true, 10, 10);
    std::vector<int> seen;
    for (int i = 0; i < 17; ++i) {
        frame();
        seen.push_back(input->getMouseLeftRepeat());
    }
    // The first repeat comes at reading 13, one frame later than for a held key on the keyboard.
    // From then on 1 and 2 alternate in place of the held state 3.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2, 1, 2}));
    pushMouseButton(SDL_BUTTON_LEFT, false, 10, 10);
    frame();
    EXPECT_EQ(input->getMouseLeftRepeat(), 1);
}

TEST_F(InputMouse, AnIdleCursorHidesAndComesBackWhenMoved) {
    start("[mouse]\nhideTime=3000\n");
    pushMouseMotion(50, 60);
    frame();
    expectAt(50, 60);
    int shown = 0;
    // The limit of 200 frames ends the loop if the cursor never hides. At 30 frames a second, 3000
    // ms are 90 frames, and the tolerance of 40 ms lets the count be off by one frame either way.
    while (input->mouseX != OUT && shown < 200) {
        frame();
        ++shown;
    }
    EXPECT_TRUE(input->cursorHidden);
    EXPECT_NEAR(shown * 1000.0 / 30.0, 3000.0, 40.0);
    // While the cursor is hidden a click neither brings it back nor reaches mouseLeft; it takes a
    // movement to show it.
    pushMouseButton(SDL_BUTTON_LEFT, true, 50, 60);
    frame();
    EXPECT_EQ(input->mouseLeft, 0);
    expectAt(OUT, OUT, "a click without moving");
    pushMouseButton(SDL_BUTTON_LEFT, false, 50, 60);
    pushMouseMotion(51, 60);
    frame();
    expectAt(51, 60, "moved");
    EXPECT_FALSE(input->cursorHidden);
}

TEST_F(InputMouse, LeavingTheWindowOrLosingTheFocusPutsTheCursorOutside) {
    start();
    pushMouseMotion(10, 20);
    frame();
    expectAt(10, 20);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    frame();
    expectAt(OUT, OUT, "left");
    pushMouseMotion(30, 40);
    frame();
    expectAt(30, 40, "back");
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    expectAt(OUT, OUT, "inactive");
}

TEST_F(InputMouse, TheProgramMovesTheSystemCursorOnlyWhenAllowed) {
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 1920, 1080, 0);
    ASSERT_TRUE(window) << SDL_GetError();
    start("", SDL_GetWindowID(window));
    input->setScreenMapping(fullScreen(320, 180, 1280, 720, 1920, 1080));
    pushMouseMotion(1000, 500);
    frame();
    input->autoMove = false;
    // The last argument forces the move even with autoMove off. Unforced, the cursor stays at the
    // logical point of the earlier motion: 1000 - 320 = 680 and 500 - 180 = 320. Forced, the
    // logical corner 1279,719 becomes the window point 1599,899.
    input->setCursorPosition(1279, 719, false);
    frame();
    expectAt(680, 320, "autoMove off");
    input->setCursorPosition(1279, 719, true);
    auto events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEventType::MouseMotion);
    EXPECT_EQ(events[0].x, 1599);
    EXPECT_EQ(events[0].y, 899);
    frame();
    expectAt(1279, 719, "forced");
    SDL_DestroyWindow(window);
}

TEST_F(InputMouse, TouchesPlaceTheCursorAndATwoFingerTapIsARightClick) {
    start();
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
    frame();
    expectAt(640, 180, "one finger");
    EXPECT_EQ(input->mouseLeft, 0);
    pushFinger(SDL_FINGERUP, 1, 0.5f, 0.25f);
    frame();
    // Finger positions are fractions of the screen. The cursor goes to the middle of the two:
    // (0.25 + 0.35) / 2 * 1280 = 384 and 0.5 * 720 = 360. Unlike a mouse click inside one frame,
    // the tap reads at once as the release 1.
    pushFinger(SDL_FINGERDOWN, 1, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 2, 0.35f, 0.5f);
    pushFinger(SDL_FINGERUP, 1, 0.25f, 0.5f);
    pushFinger(SDL_FINGERUP, 2, 0.35f, 0.5f);
    frame();
    expectAt(384, 360, "between the fingers");
    EXPECT_EQ(input->mouseRight, 1);
    EXPECT_EQ(input->rightLatch, 1);
}

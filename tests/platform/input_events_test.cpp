/*
 * Puts made-up SDL events on the queue and checks the InputEvents that drain() returns for them,
 * both which ones get through and what they carry. The keyboard and pointer tests skip the queue
 * and feed their state objects directly, so they need no SDL session. Both state objects share one
 * rule: a press stays visible until a read has reported it, even if the release came first. For
 * that reason the number and order of reads matter in those tests.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/InputEvent.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/KeyboardState.h"
#include "platform/input/PointerState.h"
#include "support/platform/input_support.h"

using namespace platform;
using namespace testsupport;

namespace {

class InputEvents : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so every queue test runs in its own session.
    SdlSession sdl;
};

}  // namespace

TEST_F(InputEvents, KeysArriveAsScanCodes) {
    pushKey(DIK_Z, true);
    pushKey(DIK_Z, true, true);
    // A release with no press before it is still reported.
    pushKey(DIK_CONVERT, false);
    auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::KeyDown);
    EXPECT_EQ(events[0].key, DIK_Z);
    EXPECT_FALSE(events[0].repeat);
    EXPECT_TRUE(events[1].repeat);
    EXPECT_EQ(events[2].type, InputEventType::KeyUp);
    EXPECT_EQ(events[2].key, DIK_CONVERT);
}

TEST_F(InputEvents, MouseEventsMadeUpFromTouchesAreLeftOut) {
    pushMouseMotion(10, 20, SDL_TOUCH_MOUSEID);
    pushMouseButton(SDL_BUTTON_LEFT, true, 10, 20, SDL_TOUCH_MOUSEID);
    pushWheel(1, false, SDL_TOUCH_MOUSEID);
    // The opposite direction: a finger event carrying SDL_MOUSE_TOUCHID was made from the mouse,
    // so it is dropped too and the click is not seen twice.
    pushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);
    // These two carry no touch id and must be the only survivors. Their coordinates differ from
    // the dropped ones, so the checks can tell them apart.
    pushMouseMotion(30, 40);
    pushMouseButton(SDL_BUTTON_X2, true, 31, 41);
    auto events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputEventType::MouseMotion);
    EXPECT_EQ(events[0].x, 30);
    EXPECT_EQ(events[1].type, InputEventType::MouseButtonDown);
    EXPECT_EQ(events[1].button, MouseButton::X2);
    EXPECT_EQ(events[1].y, 41);
}

TEST_F(InputEvents, WheelCountsOneHundredTwentyANotch) {
    struct Case {
        float notches;
        bool flipped;
        int wheel;
    };
    // The wheel value is notches * 120, negated when flipped: -2 gives -240, a flipped 1 gives
    // -120, and half a notch is kept as 60.
    const Case cases[] = {{1, false, 120}, {-2, false, -240}, {1, true, -120}, {0.5f, false, 60}};
    for (const Case& c : cases) {
        pushWheel(c.notches, c.flipped);
        // Draining inside the loop keeps one case's event out of the next.
        auto events = drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].wheel, c.wheel) << c.notches;
    }
}

TEST_F(InputEvents, TextAndLongCompositionsArriveWhole) {
    // At 36 bytes this does not fit the 32-byte text field of a plain SDL_TextEditingEvent, so it
    // would show any truncation.
    const std::string longText =
        "\xE3\x81\x8B\xE3\x82\x93\xE3\x81\x98\xE3\x82\x92\xE3\x81\x8B\xE3\x81\x8F"
        "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA\xE3\x81\xA7\xE3\x81\x99";  // 12 kana, 36 bytes
    pushTextEditing("\xE3\x81\x82", 1, 0);
    pushTextEditing(longText, 3, 2);
    // An empty composition must be delivered too, not swallowed as if nothing had happened.
    pushTextEditing("", 0, 0);
    pushTextInput("\xE5\xAD\x97");
    auto events = drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, InputEventType::TextEditing);
    EXPECT_EQ(events[0].text, "\xE3\x81\x82");
    EXPECT_EQ(events[0].start, 1);
    EXPECT_EQ(events[1].text, longText);
    // Start and length arrive as they were pushed and are not turned into byte offsets, where 3
    // kana would be 9.
    EXPECT_EQ(events[1].start, 3);
    EXPECT_EQ(events[1].length, 2);
    EXPECT_EQ(events[2].text, "");
    EXPECT_EQ(events[3].type, InputEventType::TextInput);
    EXPECT_EQ(events[3].text, "\xE5\xAD\x97");
}

TEST_F(InputEvents, WindowFocusAndLeave) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // A window move has no InputEvent, so four pushes give three events, in the order they were
    // sent.
    pushWindowEvent(SDL_WINDOWEVENT_MOVED);
    pushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    auto events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEventType::FocusLost);
    EXPECT_EQ(events[1].type, InputEventType::MouseLeave);
    EXPECT_EQ(events[2].type, InputEventType::FocusGained);
}

TEST(InputKeyboardState, ATapBetweenTwoReadsIsSeenOnceAndHeldKeysStay) {
    KeyboardState k;
    std::uint8_t s[256];
    k.press(DIK_A);
    k.release(DIK_A);
    k.press(DIK_B);
    k.read(s);
    EXPECT_EQ(s[DIK_A], 0x80);
    EXPECT_EQ(s[DIK_B], 0x80);
    // The first read used up A's tap, while B was never released and so stays down.
    k.read(s);
    EXPECT_EQ(s[DIK_A], 0);
    EXPECT_EQ(s[DIK_B], 0x80);
    k.reset();
    k.read(s);
    EXPECT_EQ(s[DIK_B], 0);
    // Key 0 and a code beyond the 256-entry table must leave no mark. The loop also shows that
    // read writes every entry, since s is not initialised.
    k.press(0);
    k.press(999);
    k.read(s);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(s[i], 0) << i;
}

TEST(InputKeyboardState, AChordSurvivesItsModifierComingUpWithTheKey) {
    KeyboardState k;
    std::uint8_t s[256];
    k.press(DIK_LMENU);
    // This read uses up the press of Alt, so the tap rule alone would no longer keep it down after
    // its release.
    k.read(s);
    EXPECT_EQ(s[DIK_LMENU], 0x80);
    // Alt comes up in the same frame as Return goes down.
    k.press(DIK_RETURN);
    // Because Return went down since the last read, Alt's release is held back for one read, and
    // that read shows both keys together.
    k.release(DIK_LMENU);
    k.read(s);
    EXPECT_EQ(s[DIK_LMENU], 0x80);
    EXPECT_EQ(s[DIK_RETURN], 0x80);
    k.read(s);
    EXPECT_EQ(s[DIK_LMENU], 0);
    // An ordinary key comes up at once.
    k.release(DIK_RETURN);
    k.read(s);
    EXPECT_EQ(s[DIK_RETURN], 0);
}

TEST(InputPointerState, AClickBetweenTwoReadsIsSeenOnce) {
    PointerState p;
    // Button events carry a position as well, so the first one both moves the pointer to 5, 6 and
    // marks it as inside the window.
    auto button = [&](MouseButton b, bool down) {
        InputEvent e;
        e.type = down ? InputEventType::MouseButtonDown : InputEventType::MouseButtonUp;
        e.button = b;
        e.x = 5;
        e.y = 6;
        p.onEvent(e);
    };
    EXPECT_FALSE(p.inWindow());
    button(MouseButton::Left, true);
    button(MouseButton::Left, false);
    button(MouseButton::Right, true);
    EXPECT_TRUE(p.inWindow());
    EXPECT_EQ(p.x(), 5);
    PointerButtons b = p.readButtons();
    EXPECT_TRUE(b.left);
    EXPECT_TRUE(b.right);
    // Left was already released and has been reported once, so it clears now. Right is still held.
    b = p.readButtons();
    EXPECT_FALSE(b.left);
    EXPECT_TRUE(b.right);
    InputEvent leave;
    leave.type = InputEventType::MouseLeave;
    p.onEvent(leave);
    EXPECT_FALSE(p.inWindow());
}

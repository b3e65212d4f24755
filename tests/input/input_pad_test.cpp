/*
 * Drives the input through SDL virtual joysticks instead of real hardware. A test attaches a pad,
 * starts the input with bindings in ini text, changes the virtual device and advances a frame,
 * because the checks are read per frame. A check gives 2 for a new press, 0 while nothing changes,
 * 1 for a release, and 3 when both fall in one frame.
 */
#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace platform;
using namespace testsupport;
using L = LogicalButton;

namespace {

class InputPad : public InputFixture {
protected:
    SDL_Joystick* pad = nullptr;

    // The input goes first, while the pad handle is still open; left to the base class, it would
    // be destroyed after the pad was closed.
    ~InputPad() override {
        input.reset();
        if (pad) SDL_JoystickClose(pad);
    }
    SDL_Joystick* attach(const char* name, int axes, int buttons, int hats) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        // The result is a device index, negative on failure. The expectation does not stop the
        // test, so a failed attach goes on to return a null joystick.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickOpen(index);
    }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(pad, b, down ? SDL_PRESSED : SDL_RELEASED); }
};

class RecordingListener : public ShortCutListener {
public:
    std::vector<int> downs;
    bool onShortCut(int id) override {
        downs.push_back(id);
        return true;
    }
    bool onShortCutRelease(int) override { return false; }
};

}  // namespace

TEST_F(InputPad, ControllerButtonsAxesAndHatsDriveTheLogicalButtons) {
    pad = attach("Pad", 6, 12, 1);
    start("[joypad]\nA=1\nB=THROTTLEUP\nUPKEY=POV_UPBUTTON\nDOWNKEY=DOWNBUTTON\nC=2\nxy=500\n");
    ASSERT_EQ(input->getPadCount(), 1);

    button(0, true);
    frame();
    EXPECT_EQ(input->checkA(), 2);
    frame();
    EXPECT_EQ(input->checkA(), 0);
    button(0, false);
    frame();
    EXPECT_EQ(input->checkA(), 1);

    // The threshold is "xy" / 10 = 50.
    SDL_JoystickSetVirtualAxis(pad, 2, axisFor(50));
    // One below the threshold must not count, so Down stays 0 while axis 2, at exactly 50, presses
    // B.
    SDL_JoystickSetVirtualAxis(pad, 1, axisFor(49));
    frame();
    EXPECT_EQ(input->checkB(), 2);
    EXPECT_EQ(input->checkDown(), 0);
    SDL_JoystickSetVirtualAxis(pad, 1, axisFor(50));
    frame();
    EXPECT_EQ(input->checkDown(), 2);
    EXPECT_TRUE(input->isDownKeyDown());

    // The diagonal counts as up. A held direction repeats: after the press and eleven quiet frames
    // it reads as released (1), then as pressed again (2).
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
    std::vector<int> up;
    for (int i = 0; i < 14; ++i) {
        frame();
        up.push_back(input->checkUp());
    }
    EXPECT_EQ(up, (std::vector<int>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));

    button(1, true);
    frame();
    EXPECT_TRUE(input->isCDown());
}

TEST_F(InputPad, AKeyPressAndAPadReleaseInOneFrameCombine) {
    pad = attach("Pad", 2, 4, 0);
    start("[joypad]\nA=1\n");
    button(0, true);
    frame();
    button(0, false);
    key(DIK_Z, true);
    frame();
    EXPECT_EQ(input->checkA(), 3);
}

TEST_F(InputPad, APadShortCutTakenByTheListenerClearsTheInput) {
    pad = attach("Pad", 2, 4, 0);
    start("[joypad]\nOPTION=4\n");
    RecordingListener listener;
    input->addShortCutListener(&listener);
    key(DIK_Z, true);
    frame();
    EXPECT_EQ(input->checkA(), 2);
    // Button numbers in the ini start at 1, so OPTION=4 is virtual button 3.
    button(3, true);
    frame();
    EXPECT_EQ(listener.downs, std::vector<int>{2});
    EXPECT_EQ(input->checkA(), 0);
    frame();
    EXPECT_EQ(input->checkA(), 2);  // still held: seen as a new press
}

TEST_F(InputPad, TheControllerReportNamesEveryController) {
    pad = attach("First Pad", 6, 12, 1);
    SDL_Joystick* second = attach("Wheel", 0, 3, 0);
    start();
    // "Axis" is not the axis count: the pad with six axes shows 1, the wheel with none 0.
    EXPECT_EQ(input->getJoypadReport(), "First PadButtonNum:12 Axis:1\nWheelButtonNum:3 Axis:0\n");
    SDL_JoystickClose(second);
}

TEST_F(InputPad, WithoutControllersEveryPadCodeReadsUp) {
    start("[joypad]\nA=1\nUPKEY=UPBUTTON\n");
    EXPECT_EQ(input->getPadCount(), 0);
    EXPECT_EQ(input->getJoypadReport(), "");
    frame(3);
    EXPECT_EQ(input->checkA(), 0);
    EXPECT_EQ(input->checkUp(), 0);
    EXPECT_EQ(input->getPadButton(0), 0);
}

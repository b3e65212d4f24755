/*
 * Runs Joysticks against virtual SDL controllers, so no hardware is needed. A test attaches a
 * controller, opens it a second time through SDL to set its axes, hats and buttons, then calls
 * update() before read(), since new values show only after an update. The scaling test calls
 * static functions alone and needs no SDL session.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/Joysticks.h"
#include "support/platform/input_support.h"

using namespace platform;
using namespace testsupport;

namespace {

class InputJoysticks : public ::testing::Test {
protected:
    SdlSession sdl;

    // A virtual controller with 8 axes, 12 buttons and 2 hats; returns its device index.
    int attach(const char* name = "Test Pad", int axes = 8, int buttons = 12, int hats = 2) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        // The result is a device index, as SDL_JoystickOpen expects, and is negative on failure.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
};

}  // namespace

TEST_F(InputJoysticks, ReadsAxesHatsAndButtonsTheDirectInputWay) {
    int index = attach();
    Joysticks js;
    ASSERT_TRUE(js.open(16));
    ASSERT_EQ(js.count(), 1);
    EXPECT_EQ(js.info(0).name, "Test Pad");
    EXPECT_EQ(js.info(0).buttons, 12);
    EXPECT_EQ(js.info(0).axes, 8);
    EXPECT_EQ(js.info(0).hats, 2);

    // SDL hands back the same joystick with a higher reference count when it is already open, so
    // values set through pad reach js. The close at the end gives up only this reference.
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_TRUE(pad);
    // Positions are on the scaled range of -1000 to 1000. axisFor must choose raw values that
    // scale back to exactly these numbers.
    const int positions[8] = {100, -100, 1000, -1000, 0, 500, -1, 99};
    for (int a = 0; a < 8; ++a) SDL_JoystickSetVirtualAxis(pad, a, axisFor(positions[a]));
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
    SDL_JoystickSetVirtualHat(pad, 1, SDL_HAT_CENTERED);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, 11, SDL_PRESSED);
    js.update();

    JoystickReading r;
    ASSERT_TRUE(js.read(0, r));
    for (int a = 0; a < 8; ++a) EXPECT_EQ(r.axes[a], positions[a]) << "axis " << a;
    // Hat angles are hundredths of a degree clockwise from up, so up-left is 315 * 100.
    EXPECT_EQ(r.pov[0], 31500u);
    EXPECT_EQ(r.pov[1], 0xFFFFFFFFu);
    // The pad has two hats, and a slot with no hat behind it reads as centred.
    EXPECT_EQ(r.pov[2], 0xFFFFFFFFu);
    EXPECT_EQ(r.buttons[0], 0x80);
    EXPECT_EQ(r.buttons[1], 0);
    EXPECT_EQ(r.buttons[11], 0x80);
    SDL_JoystickClose(pad);
}

TEST_F(InputJoysticks, AnUnpluggedControllerIsLostAndComesBackWhenPluggedIn) {
    int index = attach();
    Joysticks js;
    ASSERT_TRUE(js.open(16));
    ASSERT_EQ(js.count(), 1);
    SDL_JoystickDetachVirtual(index);
    js.update();
    JoystickReading r;
    EXPECT_FALSE(js.read(0, r));
    // A failed read still leaves a neutral reading: no button down, hat centred.
    EXPECT_EQ(r.buttons[0], 0);
    EXPECT_EQ(r.pov[0], 0xFFFFFFFFu);

    index = attach();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualButton(pad, 2, SDL_PRESSED);
    js.update();
    // The read that finds the controller again still fails, so button 2 shows only after one more
    // update and read.
    EXPECT_FALSE(js.read(0, r));  // taken up again during this read
    js.update();
    ASSERT_TRUE(js.read(0, r));
    EXPECT_EQ(r.buttons[2], 0x80);
    SDL_JoystickClose(pad);
}

TEST_F(InputJoysticks, OpensAtMostTheGivenNumberAndNoneWithoutControllers) {
    Joysticks none;
    ASSERT_TRUE(none.open(16));
    EXPECT_EQ(none.count(), 0);
    JoystickReading r;
    // Reading an index with no controller behind it returns false.
    EXPECT_FALSE(none.read(0, r));
    none.close();

    attach("one");
    attach("two");
    attach("three");
    Joysticks js;
    // Three controllers are attached, but the limit given to open() wins.
    ASSERT_TRUE(js.open(2));
    EXPECT_EQ(js.count(), 2);
}

TEST(InputJoystickScale, EndsAndMiddleOfTheAxisAndHatAngles) {
    struct Case {
        int raw, scaled;
    };
    // Scaling cuts towards zero: 3276 * 1000 / 32767 is 99.98 and gives 99, while 3277 just
    // reaches 100. In the same way -1 gives 0, and both uneven ends reach a full 1000.
    const Case cases[] = {{-32768, -1000}, {32767, 1000}, {0, 0}, {-1, 0}, {3277, 100}, {3276, 99}, {-3277, -100}};
    for (const Case& c : cases) EXPECT_EQ(Joysticks::scaleAxis(c.raw), c.scaled) << c.raw;
    EXPECT_EQ(Joysticks::povAngle(SDL_HAT_UP), 0u);
    EXPECT_EQ(Joysticks::povAngle(SDL_HAT_RIGHTDOWN), 13500u);
    EXPECT_EQ(Joysticks::povAngle(SDL_HAT_LEFT), 27000u);
    EXPECT_EQ(Joysticks::povAngle(SDL_HAT_CENTERED), 0xFFFFFFFFu);
}

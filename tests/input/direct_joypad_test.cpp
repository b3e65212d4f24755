/*
 * Attaches virtual SDL joysticks, sets their axes, buttons and hats, and checks the state that
 * DirectJoypad reports for them. Controllers are attached before open(), which takes up those
 * present, and each change becomes visible in getState() only after a poll(). The hat angles are
 * tested without a device, straight through addHat().
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "input/DirectJoypad.h"
#include "support/platform/input_support.h"

using namespace testsupport;

namespace {

struct Hat {
    int up, down, left, right;
    bool operator==(const Hat&) const = default;
};

// addHat() adds to what the state already holds, so the state has to start zeroed for the result
// to show this angle alone.
Hat hatOf(std::uint32_t angle) {
    JoypadState s{};
    DirectJoypad::addHat(angle, s);
    return {s.hatUp, s.hatDown, s.hatLeft, s.hatRight};
}

class DirectJoypadTest : public ::testing::Test {
protected:
    SdlSession sdl;
    std::vector<SDL_Joystick*> pads;

    // The destructor body runs before the members are destroyed, so the joysticks are closed while
    // the SDL session still exists.
    ~DirectJoypadTest() override {
        for (SDL_Joystick* p : pads) SDL_JoystickClose(p);
    }
    SDL_Joystick* attach(const char* name, int axes = 6, int buttons = 10, int hats = 1) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // all axes start centred
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        // Attaching yields a device index, but the calls that set virtual inputs need an opened
        // joystick, so it is opened here and kept for closing.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        pads.push_back(SDL_JoystickOpen(index));
        return pads.back();
    }
    // Positions go to the axes in order from 0; axes beyond the end of the list keep their earlier
    // value.
    static void setAxes(SDL_Joystick* pad, std::initializer_list<int> positions) {
        int a = 0;
        for (int p : positions) SDL_JoystickSetVirtualAxis(pad, a++, axisFor(p));
    }
};

}  // namespace

TEST(DirectJoypadHat, SectorsOfFortyFiveDegreesCentredOnTheDirections) {
    struct Case {
        std::uint32_t angle;
        Hat hat;
    };
    // Angles are in hundredths of a degree, clockwise from up. The diagonal begins at 2300 itself,
    // so 2299 is still up alone, and up begins again at 33800. A low half of 0xFFFF means centred,
    // even with other bits set above it.
    const Case cases[] = {
        {0, {1, 0, 0, 0}},       {2299, {1, 0, 0, 0}},  {2300, {1, 0, 0, 1}},   {9000, {0, 0, 0, 1}},
        {13500, {0, 1, 0, 1}},   {18000, {0, 1, 0, 0}}, {22500, {0, 1, 1, 0}},  {27000, {0, 0, 1, 0}},
        {33799, {1, 0, 1, 0}},   {33800, {1, 0, 0, 0}}, {0xFFFF, {0, 0, 0, 0}}, {0xFFFFFFFF, {0, 0, 0, 0}},
        {0x1FFFF, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(hatOf(c.angle), c.hat) << c.angle;
}

TEST_F(DirectJoypadTest, AxesCountAsDirectionsFromTheThresholdOn) {
    SDL_Joystick* pad = attach("pad");
    DirectJoypad joy;
    ASSERT_EQ(joy.open(1000, 1000), 0);
    ASSERT_EQ(joy.getPadCount(), 1);
    // The threshold is a tenth of the range given to open(), so a position of 100 counts as a
    // direction and 99 does not.
    EXPECT_EQ(joy.thresholdX, 100);
    EXPECT_EQ(joy.thresholdY, 100);

    struct Case {
        std::initializer_list<int> axes;  // X, Y, Z, Rx, Ry, Rz
        JoypadState expect;               // only the axis bytes are compared
    };
    auto st = [](std::initializer_list<int> b) {
        JoypadState s{};
        // The twelve direction bytes are filled through one pointer from yUp on, which relies on
        // them lying next to each other in the order of the heading below. The Ry and Rx pairs
        // have minus first, unlike Z and Rz.
        std::uint8_t* p = &s.yUp;
        for (int v : b) *p++ = std::uint8_t(v);
        return s;
    };
    //                          yU yD xL xR z+ z- ry- ry+ rx- rx+ rz+ rz-
    const Case cases[] = {
        {{100, 0, 0, 0, 0, 0}, st({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{99, -99, 99, -99, 99, -99}, st({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{-100, -100, 0, 0, 0, 0}, st({1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{0, 1000, 1000, -1000, 500, -500}, st({0, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        setAxes(pad, c.axes);
        ASSERT_EQ(joy.poll(), 0);
        const JoypadState& s = joy.getState(0);
        EXPECT_EQ(0, std::memcmp(&s.yUp, &c.expect.yUp, 12)) << "X=" << *c.axes.begin();
    }
}

TEST_F(DirectJoypadTest, ThresholdsBelowOneMakeACentredStickReadAsOneSideOfEachAxis) {
    attach("pad");
    DirectJoypad joy;
    // A tenth of 9 is 0 in whole numbers, so a centred stick at 0 reaches the threshold in both
    // directions; each axis still reports only one of them.
    joy.open(9, 9);
    joy.poll();
    const JoypadState& s = joy.getState(0);
    EXPECT_EQ(s.yUp, 1);
    EXPECT_EQ(s.yDown, 0);
    EXPECT_EQ(s.xRight, 1);
    EXPECT_EQ(s.xLeft, 0);
    EXPECT_EQ(s.zPlus, 1);
    EXPECT_EQ(s.ryMinus, 1);
    EXPECT_EQ(s.rxPlus, 1);
    EXPECT_EQ(s.rzPlus, 1);
    EXPECT_EQ(s.zMinus + s.ryPlus + s.rxMinus + s.rzMinus, 0);
}

TEST_F(DirectJoypadTest, ButtonsSlidersHatsAndEveryControllerArePolled) {
    // Eight axes give the six directional ones and two sliders, and 32 buttons allow a check of
    // the first and the last. The second controller has no hat and few axes, so polling must cope
    // with smaller devices.
    SDL_Joystick* first = attach("first", 8, 32, 2);
    SDL_Joystick* second = attach("second", 2, 4, 0);
    DirectJoypad joy;
    joy.open(1000, 1000);
    ASSERT_EQ(joy.getPadCount(), 2);
    EXPECT_EQ(joy.getName(1), "second");
    EXPECT_EQ(joy.getButtonCount(0), 32);
    EXPECT_TRUE(joy.hasAxis(1));

    SDL_JoystickSetVirtualButton(first, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(first, 31, SDL_PRESSED);
    // Axes 6 and 7 are reported as positions, not as direction flags, so -250 comes back
    // unchanged.
    SDL_JoystickSetVirtualAxis(first, 6, axisFor(-250));
    SDL_JoystickSetVirtualAxis(first, 7, axisFor(999));
    SDL_JoystickSetVirtualHat(first, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualHat(first, 1, SDL_HAT_LEFT);  // hats add up
    SDL_JoystickSetVirtualButton(second, 3, SDL_PRESSED);
    joy.poll();
    const JoypadState& s = joy.getState(0);
    EXPECT_EQ(s.buttons[0], 1);
    EXPECT_EQ(s.buttons[1], 0);
    EXPECT_EQ(s.buttons[31], 1);
    EXPECT_EQ(s.slider[0], -250);
    EXPECT_EQ(s.slider[1], 999);
    EXPECT_EQ(hatOf(0xFFFF), (Hat{0, 0, 0, 0}));
    // Right-up and left together set three flags; opposite directions do not cancel each other.
    EXPECT_EQ((Hat{s.hatUp, s.hatDown, s.hatLeft, s.hatRight}), (Hat{1, 0, 1, 1}));
    EXPECT_EQ(joy.getState(1).buttons[3], 1);
}

TEST_F(DirectJoypadTest, NoControllerOpensNothingAndAnUnpluggedOneReadsAllUp) {
    DirectJoypad none;
    EXPECT_EQ(none.open(1000, 1000), 0);
    EXPECT_EQ(none.getPadCount(), 0);
    EXPECT_EQ(none.poll(), 0);

    SDL_Joystick* pad = attach("pad");
    DirectJoypad joy;
    joy.open(1000, 1000);
    SDL_JoystickSetVirtualButton(pad, 1, SDL_PRESSED);
    joy.poll();
    EXPECT_EQ(joy.getState(0).buttons[1], 1);
    // The controller goes away while it is open. Polling still succeeds and the state is cleared,
    // so the button held at that moment does not stay down.
    SDL_JoystickDetachVirtual(0);
    EXPECT_EQ(joy.poll(), 0);
    EXPECT_EQ(joy.getState(0).buttons[1], 0);
}

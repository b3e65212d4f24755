#pragma once
// Every attached game controller, read once a frame into on/off bytes: 32
// buttons, both directions of six axes, the four hat directions and the two
// slider values. Axes run from -1000 to 1000.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/Joysticks.h"

struct JoypadState {
    std::uint8_t buttons[32];
    std::uint8_t yUp, yDown, xLeft, xRight, zPlus, zMinus;
    std::uint8_t ryMinus, ryPlus, rxMinus, rxPlus, rzPlus, rzMinus;
    std::int32_t slider[2];
    std::uint8_t hatUp, hatDown, hatLeft, hatRight;
};
static_assert(sizeof(JoypadState) == 56, "JoypadState is 56 bytes");

class DirectJoypad {
public:
    static constexpr int kMaxControllers = 16;

    DirectJoypad() = default;
    DirectJoypad(const DirectJoypad&) = delete;
    DirectJoypad& operator=(const DirectJoypad&) = delete;
    ~DirectJoypad();

    // Opens every attached controller (at most 16). The X/Rx and Z/Rz thresholds
    // become xz / 10, the Y/Ry threshold y / 10. 0 on success, also without any
    // controller; a failure to start the joystick support ends the program.
    int open(int xz, int y);
    // Reads every controller. 0 (a lost controller reads as all up).
    int poll();
    void close();

    int getPadCount() const { return int(m_states.size()); }
    const JoypadState& getState(int n) const { return m_states[n]; }
    // The controller's name as the system gives it (UTF-8).
    const std::string& getName(int n) const { return m_joysticks.info(n).name; }
    int getButtonCount(int n) const { return n >= 0 && n < getPadCount() ? m_joysticks.info(n).buttons : 0; }
    bool hasAxis(int n) const { return n >= 0 && n < getPadCount() && m_joysticks.info(n).axes > 0; }

    // Turns one reading into a state with the current thresholds.
    void fillState(const platform::JoystickReading& r, int hats, JoypadState& s) const;
    // Sets the hat directions of a point-of-view angle (hundredths of a degree
    // clockwise from north; low 16 bits 0xFFFF when centred).
    static void addHat(std::uint32_t angle, JoypadState& s);

    int thresholdX = 0, thresholdY = 0, thresholdZ = 0;

private:
    platform::Joysticks m_joysticks;
    std::vector<JoypadState> m_states;
};

#pragma once
// The tool's controller reader: the attached controllers through the
// platform's joysticks, turned into the game's on/off states by the game's own
// mapping (same thresholds, same axis and hat directions), with the queries
// the controller tab needs. Unlike the game's reader it never ends the
// program: a controller that goes away reads as lost until it comes back.
#include <cstdint>
#include <vector>

#include "input/DirectJoypad.h"
#include "platform/input/Joysticks.h"

namespace config {

class DirectJoypad {
public:
    enum class OpenResult { Ok = 0, NoController = 1, Failed = -1 };

    DirectJoypad() = default;
    DirectJoypad(const DirectJoypad&) = delete;
    DirectJoypad& operator=(const DirectJoypad&) = delete;

    // Opens every attached controller with the game's thresholds: X/Rx and
    // Z/Rz xz / 10, Y/Ry y / 10.
    OpenResult open(int xz, int y);
    void close();
    // Reads every controller.
    void poll();

    // The X/Rx and Y/Ry thresholds of a sensitivity value, as the game sets them.
    void setSensitivity(int xy);
    int thresholdX() const { return m_mapping.thresholdX; }
    int thresholdY() const { return m_mapping.thresholdY; }

    int getPadCount() const { return static_cast<int>(m_states.size()); }
    const JoypadState& getState(int n) const { return m_states[static_cast<std::size_t>(n)]; }
    // True when controller n was unplugged at the last poll.
    bool isLost(int n) const;
    int getButtonCount(int n) const;
    int getPovCount(int n) const;
    // SDL numbers the axes X, Y, Z, Rx, Ry, Rz in the game's order.
    bool hasXAxis(int n) const { return axisCount(n) > 0; }
    bool hasYAxis(int n) const { return axisCount(n) > 1; }
    bool hasZAxis(int n) const { return axisCount(n) > 2; }
    bool hasRxAxis(int n) const { return axisCount(n) > 3; }
    bool hasRyAxis(int n) const { return axisCount(n) > 4; }
    bool hasRzAxis(int n) const { return axisCount(n) > 5; }

private:
    int axisCount(int n) const;

    platform::Joysticks m_joysticks;
    ::DirectJoypad m_mapping;  // never opened: only its thresholds and state mapping are used
    std::vector<JoypadState> m_states;
    std::vector<bool> m_lost;
};

}  // namespace config

/*
 * Reads the attached controllers into one JoypadState each. open sets the thresholds and sizes
 * m_states to the number of opened controllers, so index n means the same controller in m_states
 * and m_joysticks. poll then refreshes the states, with fillState handling axes and buttons and
 * addHat the hats; getState shows the result of the last poll.
 */
#include "input/DirectJoypad.h"

#include <algorithm>
#include <cstring>

#include "core/FatalError.h"
#include "core/Logger.h"

DirectJoypad::~DirectJoypad() { close(); }

int DirectJoypad::open(int xz, int y) {
    close();
    // An argument of 1000 gives a threshold of 100, a tenth of the full deflection of 1000.
    thresholdX = thresholdZ = xz / 10;
    thresholdY = y / 10;
    std::vector<std::string> skipped;
    if (!m_joysticks.open(kMaxControllers, &skipped)) {
        fatalError("DirectX", 19);
    }
    for (const std::string& s : skipped) Logger::print(&g_mainLog, "DirectJoypad skipped controller %s", s.c_str());
    m_states.assign(m_joysticks.count(), JoypadState{});
    return 0;
}

void DirectJoypad::close() {
    m_joysticks.close();
    m_states.clear();
}

void DirectJoypad::addHat(std::uint32_t angle, JoypadState& s) {
    if ((angle & 0xFFFF) == 0xFFFF) return;
    // Adding 2200 before dividing roughly centres each 4500-wide sector on its direction: 0 gives
    // 2200 / 4500 = 0, up; 9000 gives 11200 / 4500 = 2, right; 33800 wraps round to 0, up again.
    switch (((angle + 2200) % 36000) / 4500) {
        case 0:
            s.hatUp = 1;
            break;
        case 1:
            s.hatUp = 1;
            s.hatRight = 1;
            break;
        case 2:
            s.hatRight = 1;
            break;
        case 3:
            s.hatRight = 1;
            s.hatDown = 1;
            break;
        case 4:
            s.hatDown = 1;
            break;
        case 5:
            s.hatDown = 1;
            s.hatLeft = 1;
            break;
        case 6:
            s.hatLeft = 1;
            break;
        case 7:
            s.hatLeft = 1;
            s.hatUp = 1;
            break;
        default:
            break;
    }
}

void DirectJoypad::fillState(const platform::JoystickReading& r, int hats, JoypadState& s) const {
    // Cleared first because the code below and addHat only set directions; this also lets several
    // hats add up.
    s = JoypadState{};
    const int x = r.axes[0], yv = r.axes[1], z = r.axes[2], rx = r.axes[3], ry = r.axes[4], rz = r.axes[5];
    // Of the two directions of an axis at most one is set: Y and Ry look at the
    // minus side first, the others at the plus side.
    if (yv <= -thresholdY) s.yUp = 1;
    else if (yv >= thresholdY) s.yDown = 1;
    if (x >= thresholdX) s.xRight = 1;
    else if (x <= -thresholdX) s.xLeft = 1;
    if (z >= thresholdZ) s.zPlus = 1;
    else if (z <= -thresholdZ) s.zMinus = 1;
    if (ry <= -thresholdY) s.ryMinus = 1;
    else if (ry >= thresholdY) s.ryPlus = 1;
    if (rx >= thresholdX) s.rxPlus = 1;
    else if (rx <= -thresholdX) s.rxMinus = 1;
    if (rz >= thresholdZ) s.rzPlus = 1;
    else if (rz <= -thresholdZ) s.rzMinus = 1;
    s.slider[0] = r.axes[6];
    s.slider[1] = r.axes[7];
    for (int h = 0; h < std::min(hats, 4); ++h) addHat(r.pov[h], s);
    for (int b = 0; b < 32; ++b) s.buttons[b] = (r.buttons[b] & 0x80) ? 1 : 0;
}

int DirectJoypad::poll() {
    if (m_states.empty()) return 0;
    m_joysticks.update();
    platform::JoystickReading r;
    for (int n = 0; n < getPadCount(); ++n) {
        // A failed read empties the state, so that a lost controller does not leave its last
        // buttons held.
        if (m_joysticks.read(n, r)) fillState(r, m_joysticks.info(n).hats, m_states[n]);
        else m_states[n] = JoypadState{};
    }
    return 0;
}

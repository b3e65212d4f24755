#include "platform/input/KeyboardState.h"

namespace platform {

void KeyboardState::press(int dik) {
    if (dik <= 0 || dik > 255) return;
    m_down[dik] = true;
    m_pressedSinceRead[dik] = true;
}

void KeyboardState::release(int dik) {
    if (dik <= 0 || dik > 255) return;
    m_down[dik] = false;
}

void KeyboardState::reset() {
    m_down.fill(false);
    m_pressedSinceRead.fill(false);
}

void KeyboardState::read(std::uint8_t* out) {
    for (int i = 0; i < 256; ++i) out[i] = (m_down[i] || m_pressedSinceRead[i]) ? 0x80 : 0;
    m_pressedSinceRead.fill(false);
}

bool KeyboardState::isDown(int dik) const {
    return dik > 0 && dik <= 255 && m_down[dik];
}

}  // namespace platform

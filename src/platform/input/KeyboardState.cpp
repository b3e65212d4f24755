#include "platform/input/KeyboardState.h"

#include "platform/input/KeyCodes.h"

namespace platform {

void KeyboardState::press(int dik) {
    if (dik <= 0 || dik > 255) return;
    m_down[dik] = true;
    m_downSinceRead[dik] = true;
}

void KeyboardState::release(int dik) {
    if (dik <= 0 || dik > 255) return;
    m_down[dik] = false;
}

void KeyboardState::reset() {
    m_down.fill(false);
    m_downSinceRead.fill(false);
}

namespace {

// Shift, Ctrl and Alt on either side.
bool isModifier(int dik) {
    return dik == DIK_LSHIFT || dik == DIK_RSHIFT || dik == DIK_LCONTROL || dik == DIK_RCONTROL || dik == DIK_LMENU ||
           dik == DIK_RMENU;
}

}  // namespace

void KeyboardState::read(std::uint8_t* out) {
    for (int i = 0; i < 256; ++i) {
        out[i] = (m_down[i] || m_downSinceRead[i]) ? 0x80 : 0;
        // A modifier held at this read still counts at the next one, so a
        // chord survives the modifier coming up in the frame its key went down.
        m_downSinceRead[i] = isModifier(i) && m_down[i];
    }
}

bool KeyboardState::isDown(int dik) const { return dik > 0 && dik <= 255 && m_down[dik]; }

}  // namespace platform

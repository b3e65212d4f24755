#pragma once
// The keyboard as a device that is read once a frame: a 256-byte state in
// DirectInput scan codes (bit 7 = down), built from key events. A key that went
// down since the last read reads as down once even when it is already up again,
// so a tap shorter than a frame is never lost; a modifier (Shift, Ctrl, Alt)
// that was held at the last read also reads as down once after it came up, so
// a chord whose modifier comes up in the frame its key goes down is not lost.

#include <array>
#include <cstdint>

namespace platform {

class KeyboardState {
public:
    void press(int dik);
    void release(int dik);
    // Every key up: the window lost the focus and will not see the releases.
    void reset();
    // Fills out[256] with the state since the last read.
    void read(std::uint8_t* out);
    bool isDown(int dik) const;

private:
    std::array<bool, 256> m_down{};
    std::array<bool, 256> m_downSinceRead{};
};

}  // namespace platform

#pragma once
// The mouse pointer as a device that is read once a frame: its last position in
// window coordinates, whether it is in the window, its buttons and the wheel.
// A button that went down since the last read reads as down once even when it
// is already up again, so a click shorter than a frame is never lost.

#include "platform/input/InputEvent.h"

namespace platform {

struct PointerButtons {
    bool left = false, right = false, x1 = false, x2 = false;
};

class PointerState {
public:
    // Takes the mouse events (motion, buttons, wheel, leave); others are ignored.
    void onEvent(const InputEvent& e);
    // Places the pointer (a touch, or the program moving the cursor).
    void moveTo(int x, int y);
    // All buttons up; the position stays.
    void releaseButtons();

    bool inWindow() const { return m_inWindow; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    // The buttons since the last read.
    PointerButtons readButtons();
    // The last wheel turn since the last take (the last event wins), then 0.
    int takeWheel();
    int pendingWheel() const { return m_wheel; }

private:
    struct Button {
        bool down = false, pressedSinceRead = false;
        bool read() {
            bool r = down || pressedSinceRead;
            pressedSinceRead = false;
            return r;
        }
    };
    Button* button(MouseButton b);

    bool m_inWindow = false;
    int m_x = 0, m_y = 0;
    Button m_left, m_right, m_x1, m_x2;
    int m_wheel = 0;
};

}  // namespace platform

/*
 * Gathers mouse events as they come and gives them out as state when the frame asks. Reading the
 * buttons or taking the wheel uses up what was gathered, so a second call in the same frame no
 * longer sees a short click or a wheel turn.
 */
#include "platform/input/PointerState.h"

namespace platform {

PointerState::Button* PointerState::button(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return &m_left;
        case MouseButton::Right:
            return &m_right;
        case MouseButton::X1:
            return &m_x1;
        case MouseButton::X2:
            return &m_x2;
        // The middle button has no state here; its events still move the pointer.
        default:
            return nullptr;
    }
}

void PointerState::onEvent(const InputEvent& e) {
    switch (e.type) {
        case InputEventType::MouseMotion:
            moveTo(e.x, e.y);
            break;
        case InputEventType::MouseButtonDown:
        case InputEventType::MouseButtonUp: {
            moveTo(e.x, e.y);
            Button* b = button(e.button);
            if (!b) break;
            b->down = e.type == InputEventType::MouseButtonDown;
            // The release leaves this mark set, so down and up between two reads gives true once,
            // then false.
            if (b->down) b->pressedSinceRead = true;
            break;
        }
        case InputEventType::MouseWheel:
            m_wheel = e.wheel;
            break;
        case InputEventType::MouseLeave:
            m_inWindow = false;
            break;
        default:
            break;
    }
}

void PointerState::moveTo(int x, int y) {
    m_x = x;
    m_y = y;
    m_inWindow = true;
}

// This drops the marks of unread clicks too.
void PointerState::releaseButtons() { m_left = m_right = m_x1 = m_x2 = Button{}; }

PointerButtons PointerState::readButtons() {
    PointerButtons b;
    b.left = m_left.read();
    b.right = m_right.read();
    b.x1 = m_x1.read();
    b.x2 = m_x2.read();
    return b;
}

int PointerState::takeWheel() {
    int w = m_wheel;
    m_wheel = 0;
    return w;
}

}  // namespace platform

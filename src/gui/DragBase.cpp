#include "gui/DragBase.h"

#include <algorithm>

#include "core/Timer.h"
#include "input/InputDevice.h"

void DragBase::enableDrag() {
    m_dragEnabled = true;
    m_dragging = false;
    m_grabX = m_grabY = 0;
    m_pressTime = 0;
}

void DragBase::resetDrag() {
    m_dragEnabled = false;
    m_dragging = false;
    m_grabX = m_grabY = 0;
    m_pressTime = 0;
}

// A frame in which the dialog would leave the screen leaves it where it is.
void DragBase::moveWithinScreen() {
    const int tx = m_dragInput.mouseX - m_grabX, ty = m_dragInput.mouseY - m_grabY;
    if (tx + getWidth() < kScreenWidth && ty + getHeight() < kScreenHeight && tx >= 0 && ty >= 0) setPosition(tx, ty);
}

bool DragBase::updateDrag() {
    if (!m_dragEnabled) return false;
    InputDevice& in = m_dragInput;
    const int mx = in.mouseX, my = in.mouseY;
    if (in.mouseLeft == BUTTON_PRESSED) {
        const int x = getX(), y = getY();
        if (mx >= x && mx <= x + getWidth() && my >= y && my <= y + getHeight()) {
            m_grabX = mx - x;
            m_grabY = my - y;
            // A press at time 0 of the program clock must still count as pending.
            m_pressTime = std::max(g_timer.getTime(), 1u);
        }
        return false;
    }
    if (in.mouseLeft == BUTTON_RELEASED) {
        m_pressTime = 0;
        if (!m_dragging) return false;
        moveWithinScreen();
        m_dragging = false;
        // The release ends the drag: no widget may take it for a click.
        in.leftLatch = 0;
        in.mouseLeft = BUTTON_NONE;
        return true;
    }
    if (m_dragging) {
        moveWithinScreen();
    } else if (m_pressTime != 0 && g_timer.getTime() - m_pressTime >= uint32_t(kHoldTime)) {
        m_dragging = true;
    }
    return false;
}

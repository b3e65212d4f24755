/*
 * Follows the fingers of one gesture, from the first touch on an empty window to the last lift,
 * and answers each event with at most one action. Lifted fingers are kept until the next gesture,
 * since a tap can be judged only when the last one is up.
 */
#include "platform/input/TouchTracker.h"

#include <algorithm>
#include <cmath>

namespace platform {

void TouchTracker::reset() {
    m_fingers.clear();
    m_lifted.clear();
    m_hasPrimary = false;
    m_mostFingers = 0;
    m_moved = false;
}

TouchAction TouchTracker::onEvent(const InputEvent& e, int now) {
    TouchAction action;
    auto it = std::find_if(m_fingers.begin(), m_fingers.end(), [&](const Finger& f) { return f.id == e.finger; });
    switch (e.type) {
        case InputEventType::FingerDown:
            // Only a finger that lands alone becomes the primary one. If it lifts while another
            // stays down, nothing moves the pointer until a new gesture starts.
            if (m_fingers.empty()) {
                m_lifted.clear();
                m_gestureStart = now;
                m_mostFingers = 0;
                m_moved = false;
                m_primary = e.finger;
                m_hasPrimary = true;
            }
            if (it == m_fingers.end()) {
                m_fingers.push_back({e.finger, e.fingerX, e.fingerY, e.fingerX, e.fingerY});
            }
            m_mostFingers = std::max(m_mostFingers, int(m_fingers.size()));
            break;
        case InputEventType::FingerMotion:
            if (it != m_fingers.end()) {
                it->x = e.fingerX;
                it->y = e.fingerY;
                // The distance is measured from the start on each axis, and m_moved stays set, so
                // wandering out and back is no tap: 0.50 to 0.54 exceeds the 0.03 allowed.
                if (std::fabs(it->x - it->startX) > kTapSlop || std::fabs(it->y - it->startY) > kTapSlop)
                    m_moved = true;
            }
            break;
        case InputEventType::FingerUp:
            if (it != m_fingers.end()) {
                it->x = e.fingerX;
                it->y = e.fingerY;
                if (std::fabs(it->x - it->startX) > kTapSlop || std::fabs(it->y - it->startY) > kTapSlop)
                    m_moved = true;
                m_lifted.push_back(*it);
                m_fingers.erase(it);
            }
            if (m_hasPrimary && e.finger == m_primary) m_hasPrimary = false;
            // The count of lifts rules out one finger resting while another taps twice, which
            // makes three lifts with never more than two down.
            if (m_fingers.empty() && m_mostFingers == 2 && m_lifted.size() == 2 && !m_moved &&
                now - m_gestureStart <= kTapTime) {
                action.kind = TouchAction::TwoFingerTap;
                // The tap lies midway between the two starts: 0.40 and 0.60 give 0.50.
                action.x = (m_lifted[0].startX + m_lifted[1].startX) / 2.0f;
                action.y = (m_lifted[0].startY + m_lifted[1].startY) / 2.0f;
                return action;
            }
            return action;
        default:
            return action;
    }
    if (m_hasPrimary && e.finger == m_primary) {
        action.kind = TouchAction::MovePointer;
        action.x = e.fingerX;
        action.y = e.fingerY;
    }
    return action;
}

}  // namespace platform

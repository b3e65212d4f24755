#pragma once
// Touches on the window: the first finger places the pointer, and two fingers
// that touch and lift together without moving make a two-finger tap.

#include <cstdint>
#include <vector>

#include "platform/input/InputEvent.h"

namespace platform {

struct TouchAction {
    enum Kind { None, MovePointer, TwoFingerTap } kind = None;
    float x = 0.0f, y = 0.0f;  // 0..1 across the window
};

class TouchTracker {
public:
    // The longest two-finger tap, from the first touch to the last lift, in ms.
    static constexpr int kTapTime = 500;
    // How far a finger of a tap may wander, as a part of the window's size.
    static constexpr float kTapSlop = 0.03f;

    // Takes a finger event; now is the time in ms. Other events are ignored.
    TouchAction onEvent(const InputEvent& e, int now);
    void reset();

private:
    struct Finger {
        std::int64_t id;
        float startX, startY, x, y;
    };
    std::vector<Finger> m_fingers;
    std::vector<Finger> m_lifted;
    std::int64_t m_primary = 0;
    bool m_hasPrimary = false;
    int m_gestureStart = 0;
    int m_mostFingers = 0;
    bool m_moved = false;
};

}  // namespace platform

#pragma once
#include <cstdint>

// Lets the player move an open dialog by holding the left button on it: a
// press held for 300 ms becomes a drag, a shorter one stays a click.
class InputDevice;

class DragBase {
public:
    static constexpr int kHoldTime = 300;  // ms
    static constexpr int kScreenWidth = 1280, kScreenHeight = 720;

    explicit DragBase(InputDevice& input) : m_dragInput(input) {}
    virtual ~DragBase() = default;

    // True in the frame in which a drag ended (that release answers nothing).
    virtual bool updateDrag();
    virtual void setPosition(int x, int y) = 0;
    virtual int getX() const = 0;
    virtual int getY() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;

    bool isDragging() const { return m_dragging; }
    bool isDragEnabled() const { return m_dragEnabled; }

protected:
    void enableDrag();
    void resetDrag();

    InputDevice& m_dragInput;
    bool m_dragging = false;
    bool m_dragEnabled = false;
    int m_grabX = 0, m_grabY = 0;
    uint32_t m_pressTime = 0;  // ms of the program timer; 0 = no press pending

private:
    void moveWithinScreen();
};

#pragma once
// One pending move of the mouse cursor that its owner performs at its next update.
class InputDevice;

class AfterMoveMousePosition {
public:
    explicit AfterMoveMousePosition(InputDevice& input) : m_moveInput(input) {}
    virtual ~AfterMoveMousePosition() = default;

    // Moves the cursor to the pending position once; nothing when none is pending.
    void applyPendingMove();

    int pendingX = -1, pendingY = -1;

protected:
    InputDevice& m_moveInput;
};

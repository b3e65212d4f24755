/*
 * Hands a stored cursor position to the input device once; only both coordinates at -1 mean none.
 */
#include "gui/AfterMoveMousePosition.h"

#include "input/InputDevice.h"

void AfterMoveMousePosition::applyPendingMove() {
    if (pendingX == -1 && pendingY == -1) return;
    m_moveInput.setCursorPosition(pendingX, pendingY, false);
    pendingX = pendingY = -1;
}

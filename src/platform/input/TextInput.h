#pragma once
// Text entry through the system's input method, and moving the system cursor.

#include <cstdint>

namespace platform {

// Switches text entry on: the input method composes, and committed text and the
// composition arrive as TextInput and TextEditing events.
void startTextInput();
void stopTextInput();
bool isTextInputActive();
// Where the input method shows its own window (the candidates), in window coordinates.
void setTextInputRect(int x, int y, int w, int h);

// Moves the system cursor to a point of the window with the given SDL window id
// (0: the window that has the mouse or keyboard focus). Nothing without a window.
void warpPointer(std::uint32_t windowId, int x, int y);

}  // namespace platform

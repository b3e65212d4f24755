#pragma once
// The input events of the game window, in the game's own terms: keys by
// DirectInput scan code, pointer positions in window coordinates, the wheel in
// units of 120 a notch, fingers, and text input as UTF-8.

#include <cstdint>
#include <string>

union SDL_Event;

namespace platform {

enum class InputEventType {
    None,
    KeyDown,          // key
    KeyUp,            // key
    MouseMotion,      // x, y
    MouseButtonDown,  // button, x, y
    MouseButtonUp,    // button, x, y
    MouseWheel,       // wheel
    MouseLeave,       // the pointer left the window
    FingerDown,       // finger, fingerX, fingerY
    FingerUp,
    FingerMotion,
    TextInput,    // text: committed text
    TextEditing,  // text: the composition; start, length: its selected part
    FocusGained,
    FocusLost,
};

enum class MouseButton { None, Left, Middle, Right, X1, X2 };

struct InputEvent {
    InputEventType type = InputEventType::None;
    int key = 0;          // scan code, never 0 for key events
    bool repeat = false;  // a key-down sent by the keyboard's auto-repeat
    MouseButton button = MouseButton::None;
    int x = 0, y = 0;  // window coordinates
    int wheel = 0;     // 120 a notch; positive when turned away from the user
    std::int64_t finger = 0;
    float fingerX = 0.0f, fingerY = 0.0f;  // 0..1 across the window
    std::string text;                      // UTF-8
    int start = 0, length = 0;             // in characters of text
};

// Turns an SDL event into an input event. False for events that are not input,
// for keys without a scan code, and for mouse events that SDL makes up from
// touches (the finger events carry those) or finger events made up from the mouse.
// Every event taken from SDL's queue goes through here: it frees the text that
// SDL hands over with a long composition.
bool translateInputEvent(SDL_Event& event, InputEvent& out);

}  // namespace platform

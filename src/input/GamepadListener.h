#pragma once

// Receives controller buttons that a controller reader maps to keyboard keys.
class GamepadListener {
public:
    virtual void buttonDown(int keyCode, int flags) = 0;
    virtual void buttonUp(int keyCode, int flags) = 0;
    virtual ~GamepadListener() = default;
};

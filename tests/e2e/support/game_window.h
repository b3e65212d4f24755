#pragma once
// The game's window on the X display, driven with real input as a person
// would: xdotool moves the pointer, clicks and presses keys, which reach the
// game through the X server like any other event.
#include <string>

#include "e2e/support/process.h"

namespace e2e {

struct Geometry {
    int width = 0, height = 0;
};

class GameWindow {
public:
    GameWindow() = default;  // no window yet
    // Waits for the process's visible window; window() stays 0 when it ends or the time is up first.
    static GameWindow find(Process& game, int timeoutMs = 30000);

    unsigned long window() const { return m_window; }
    explicit operator bool() const { return m_window != 0; }

    // Gives the window the keyboard, as a click on it would, and puts the pointer at (x, y).
    void focus(int x = 640, int y = 360) const;
    void moveTo(int x, int y) const;
    // A click at window coordinates; buttons 4 and 5 are wheel turns. Waits `settleMs` for the game to see it.
    void click(int x, int y, int button = 1, int settleMs = 400) const;
    // A key tapped (xdotool key names: "Return", "Escape", "F5", "ctrl+s").
    void key(const std::string& name, int settleMs = 300) const;
    // A short-cut as a person presses it: Alt held, the key tapped, Alt let go, each a few frames apart.
    void keyWithAlt(const std::string& name) const;
    Geometry geometry() const;
    // Asks the window to close as a window manager's close button does.
    void requestClose() const;

private:
    explicit GameWindow(unsigned long window) : m_window(window) {}
    unsigned long m_window = 0;
};

Geometry displayGeometry();

// How many windows the display's root holds (a message box is one of them).
int topLevelWindowCount();

}  // namespace e2e

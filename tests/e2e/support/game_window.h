#pragma once
// The game's window on the X display, driven with real input as a person
// would: xdotool moves the pointer, clicks and presses keys, which reach the
// game through the X server like any other event. When the game keeps an input
// log (GameFolder starts it with one), every event waits for the frame that
// shows it taken before the next is sent, and every pause is counted in the
// game's frames: nothing falls between frames, however busy the machine is.
#include <memory>
#include <string>
#include <vector>

#include "e2e/support/input_log.h"
#include "e2e/support/process.h"

namespace e2e {

struct Geometry {
    int width = 0, height = 0;
};

class GameWindow {
public:
    GameWindow() = default;  // no window yet
    // Waits for the process's visible window; window() stays 0 when it ends or the time is up first.
    // The window found last is the one the free key functions (battle_screen.h) drive.
    static GameWindow find(Process& game, int timeoutMs = 30000);
    static const GameWindow& latest();

    unsigned long window() const { return m_window; }
    explicit operator bool() const { return m_window != 0; }

    // Gives the window the keyboard, as a click on it would, and puts the pointer at (x, y).
    void focus(int x = 640, int y = 360) const;
    void moveTo(int x, int y) const;
    // A click at window coordinates; buttons 4 and 5 are wheel turns. Then `settleMs` of the game's time.
    void click(int x, int y, int button = 1, int settleMs = 400) const;
    void buttonDown(int button) const;
    void buttonUp(int button) const;
    // Keys tapped (xdotool key names: "Return", "Escape", "F5", "ctrl+s"; several apart by spaces),
    // then `settleMs` of the game's time.
    void key(const std::string& name, int settleMs = 300) const;
    // A short-cut as a person presses it: Alt held, the key tapped, Alt let go, and Alt seen up.
    void keyWithAlt(const std::string& name) const;
    // Keys pressed together and held for as long as that many frames take at 30 a second (more of
    // them when the game runs faster: see tap), then let go together; the game's record of both is
    // waited for, and tells how many frames it was (InputLog::keyFrame).
    void holdKeys(const std::vector<std::string>& keys, long frames) const;
    void keyDown(const std::string& name) const { press({name}, true); }
    void keyUp(const std::string& name) const { press({name}, false); }
    // xdotool's actions ("mousemove --window W x y", "mousedown 1", "key p", "sleep 0.1"), one after
    // another, each waited for; pauses between them are dropped.
    void perform(const std::string& actions) const;
    // Lets that much of the game's time pass (its frames, when it keeps an input log).
    void settle(int ms) const;

    Geometry geometry() const;
    // Asks the window to close as a window manager's close button does.
    void requestClose() const;
    // The game's input log; null when it keeps none.
    InputLog* inputLog() const { return m_log.get(); }

private:
    GameWindow(unsigned long window, std::shared_ptr<InputLog> log) : m_window(window), m_log(std::move(log)) {}
    // The keys go down (or up) in one command, then every one of them is waited for.
    void press(const std::vector<std::string>& keys, bool down) const;
    // The keys go down and, at most `frames` of the game's frames later, up, in one command;
    // both are waited for.
    void tap(const std::vector<std::string>& keys, long frames) const;
    void sendKeys(const std::string& command, const std::vector<std::string>& keys, bool down, bool up) const;
    void clickButton(int button) const;

    unsigned long m_window = 0;
    std::shared_ptr<InputLog> m_log;
};

Geometry displayGeometry();

// How many windows the display's root holds (a message box is one of them).
int topLevelWindowCount();

}  // namespace e2e

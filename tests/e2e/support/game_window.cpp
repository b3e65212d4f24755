#include "e2e/support/game_window.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/support/shell.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace e2e {

namespace {

GameWindow& latestWindow() {
    static GameWindow window;
    return window;
}

// xdotool's button numbers as the game's input log names them.
const char* buttonName(int button) {
    switch (button) {
        case 1:
            return "left";
        case 3:
            return "right";
        case 8:
            return "x1";
        case 9:
            return "x2";
        default:
            return nullptr;
    }
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, by);) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

}  // namespace

GameWindow GameWindow::find(Process& game, int timeoutMs) {
    unsigned long window = 0;
    waitFor(
        [&] {
            std::string out;
            if (!game.running()) return true;
            if (run("xdotool search --onlyvisible --pid " + std::to_string(game.pid()) + " 2>/dev/null", &out)) {
                window = std::strtoul(out.c_str(), nullptr, 10);
            }
            return window != 0;
        },
        timeoutMs);
    if (!game.running()) return GameWindow();
    const std::string logPath = game.environmentValue("MIREVA_INPUT_LOG");
    GameWindow found(window, logPath.empty() ? nullptr : std::make_shared<InputLog>(logPath, game.pid()));
    if (found) latestWindow() = found;
    return found;
}

const GameWindow& GameWindow::latest() { return latestWindow(); }

void GameWindow::focus(int x, int y) const {
    const long before = m_log ? (m_log->refresh(), m_log->frame()) : 0;
    run("xdotool windowfocus --sync " + std::to_string(m_window));
    // The game takes input only while its window is active: a new frame in its log shows it is.
    if (m_log) m_log->waitUntil([&] { return m_log->frame() > before; }, "the focus");
    moveTo(x, y);
}

void GameWindow::moveTo(int x, int y) const {
    run("xdotool mousemove --window " + std::to_string(m_window) + " " + std::to_string(x) + " " + std::to_string(y));
    if (m_log) {
        m_log->waitUntil([&] { return m_log->pointerAt(x, y); },
                         "the pointer at " + std::to_string(x) + "," + std::to_string(y));
    }
}

void GameWindow::buttonDown(int button) const {
    const char* name = buttonName(button);
    const int before = m_log && name ? m_log->buttonChanges(name, true) : 0;
    run("xdotool mousedown " + std::to_string(button));
    if (m_log && name) {
        m_log->waitUntil([&] { return m_log->buttonChanges(name, true) > before; }, std::string(name) + " button down");
    }
}

void GameWindow::buttonUp(int button) const {
    const char* name = buttonName(button);
    const int before = m_log && name ? m_log->buttonChanges(name, false) : 0;
    run("xdotool mouseup " + std::to_string(button));
    if (m_log && name) {
        m_log->waitUntil([&] { return m_log->buttonChanges(name, false) > before; }, std::string(name) + " button up");
    }
}

void GameWindow::clickButton(int button) const {
    // The press seen before the release is sent: the widgets act on a press and a release in
    // frames of their own.
    buttonDown(button);
    buttonUp(button);
}

void GameWindow::click(int x, int y, int button, int settleMs) const {
    if (!m_log) {
        // A person holds a button for a few frames; a press and release inside one
        // frame of a busy game could pass unseen. Wheel notches are single events.
        const std::string b = std::to_string(button);
        const std::string press = button >= 4 ? " click " + b : " mousedown " + b + " sleep 0.1 mouseup " + b;
        run("xdotool mousemove --window " + std::to_string(m_window) + " " + std::to_string(x) + " " +
            std::to_string(y) + " sleep 0.1" + press);
        sleepMs(settleMs);
        return;
    }
    moveTo(x, y);
    if (button == 4 || button == 5) {
        const int before = m_log->wheelTurns();
        run("xdotool click " + std::to_string(button));
        m_log->waitUntil([&] { return m_log->wheelTurns() > before; }, "a wheel turn");
    } else {
        clickButton(button);
    }
    settle(settleMs);
}

void GameWindow::press(const std::vector<std::string>& keys, bool down) const {
    std::string command = "xdotool";
    for (const std::string& k : keys) command += (down ? " keydown " : " keyup ") + k;
    sendKeys(command, keys, down, !down);
}

void GameWindow::sendKeys(const std::string& command, const std::vector<std::string>& keys, bool down, bool up) const {
    if (!m_log) {
        run(command);
        return;
    }
    // Keys the table does not know are counted among all the keys' changes.
    struct Seen {
        int code, downs, ups;
    };
    std::vector<Seen> known;
    int unknown = 0;
    for (const std::string& k : keys) {
        const int code = scanCode(k);
        if (code != 0) known.push_back({code, m_log->keyChanges(code, true), m_log->keyChanges(code, false)});
        else ++unknown;
    }
    const int downsBefore = m_log->anyKeyChanges(true), upsBefore = m_log->anyKeyChanges(false);
    const int expected = int(known.size()) + unknown;
    run(command);
    m_log->waitUntil(
        [&] {
            for (const Seen& s : known) {
                if ((down && m_log->keyChanges(s.code, true) <= s.downs) ||
                    (up && m_log->keyChanges(s.code, false) <= s.ups))
                    return false;
            }
            return (!down || m_log->anyKeyChanges(true) >= downsBefore + expected) &&
                   (!up || m_log->anyKeyChanges(false) >= upsBefore + expected);
        },
        "the keys of \"" + command + "\"");
}

void GameWindow::tap(const std::vector<std::string>& keys, long frames) const {
    // Down and up in one command: the game reads a key that went down since its last frame as
    // down once, so even a tap inside one frame is taken, and no wait between them stretches
    // the tap into the game's key repeat. The pause is wall time at 30 frames a second: the title's
    // screens run at 30, play after the title at 60, and a busy machine that drops the drawing of
    // every other frame up to 120 updates a second. A caller that needs a bound in frames asks for
    // a quarter of them.
    std::string command = "xdotool";
    for (const std::string& k : keys) command += " keydown " + k;
    if (frames > 1) command += " sleep " + std::to_string(double(frames) / 30.0);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) command += " keyup " + *k;
    sendKeys(command, keys, true, true);
}

void GameWindow::key(const std::string& name, int settleMs) const {
    if (!m_log) {
        run("xdotool key --delay 120 " + name);
        sleepMs(settleMs);
        return;
    }
    // A chord's modifiers go down one at a time, each seen before the next; its last key is tapped.
    for (const std::string& chord : split(name, ' ')) {
        const std::vector<std::string> keys = split(chord, '+');
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) press({keys[i]}, true);
        tap({keys.back()}, 1);
        for (std::size_t i = keys.size() - 1; i-- > 0;) press({keys[i]}, false);
    }
    settle(settleMs);
}

void GameWindow::keyWithAlt(const std::string& name) const {
    if (!m_log) {
        run("xdotool keydown alt sleep 0.15 key " + name + " sleep 0.15 keyup alt");
        return;
    }
    // Alt's release is waited for too: the game counts a modifier for one more frame after it
    // comes up, and a key pressed in that frame would be taken for another short-cut.
    press({"alt"}, true);
    tap({name}, 1);
    press({"alt"}, false);
}

void GameWindow::holdKeys(const std::vector<std::string>& keys, long frames) const { tap(keys, frames); }

void GameWindow::perform(const std::string& actions) const {
    const std::vector<std::string> words = split(actions, ' ');
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        auto next = [&] { return i + 1 < words.size() ? words[++i] : std::string(); };
        if (w == "mousemove") {
            std::string x = next();
            if (x == "--window") next(), x = next();
            const std::string y = next();
            moveTo(std::atoi(x.c_str()), std::atoi(y.c_str()));
        } else if (w == "mousedown") {
            const int button = std::atoi(next().c_str());
            std::size_t up = i + 1;
            if (up + 1 < words.size() && words[up] == "sleep") up += 2;
            if (up + 1 < words.size() && words[up] == "mouseup" && std::atoi(words[up + 1].c_str()) == button) {
                clickButton(button);
                i = up + 1;
            } else {
                buttonDown(button);
            }
        } else if (w == "mouseup") {
            buttonUp(std::atoi(next().c_str()));
        } else if (w == "keydown") {
            keyDown(next());
        } else if (w == "keyup") {
            keyUp(next());
        } else if (w == "key") {
            key(next(), 0);
        } else if (w == "sleep") {
            next();
        } else {
            ADD_FAILURE() << "perform: no such action here: " << w;
            return;
        }
    }
}

void GameWindow::settle(int ms) const {
    if (!m_log) {
        sleepMs(ms);
        return;
    }
    m_log->refresh();
    m_log->waitForFrame(m_log->frame() + framesIn(ms), "its frames");
}

Geometry GameWindow::geometry() const {
    std::string out;
    Geometry g;
    if (run("xdotool getwindowgeometry --shell " + std::to_string(m_window), &out)) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("WIDTH=", 0) == 0) g.width = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0) g.height = std::atoi(line.c_str() + 7);
        }
    }
    return g;
}

void GameWindow::requestClose() const {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, m_window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
}

Geometry displayGeometry() {
    std::string out;
    Geometry g;
    if (run("xdotool getdisplaygeometry", &out)) std::istringstream(out) >> g.width >> g.height;
    return g;
}

int topLevelWindowCount() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) count = 0;
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return int(count);
}

}  // namespace e2e

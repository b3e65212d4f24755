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
        buttonDown(button);
        buttonUp(button);
    }
    settle(settleMs);
}

void GameWindow::press(const std::vector<std::string>& keys, bool down) const {
    std::string command = "xdotool";
    for (const std::string& k : keys) command += (down ? " keydown " : " keyup ") + k;
    if (!m_log) {
        run(command);
        return;
    }
    // Keys the table does not know are counted among all the keys' changes.
    std::vector<std::pair<int, int>> known;
    int unknown = 0;
    for (const std::string& k : keys) {
        const int code = scanCode(k);
        if (code != 0) known.emplace_back(code, m_log->keyChanges(code, down));
        else ++unknown;
    }
    const int anyBefore = m_log->anyKeyChanges(down);
    run(command);
    m_log->waitUntil(
        [&] {
            for (const auto& [code, before] : known) {
                if (m_log->keyChanges(code, down) <= before) return false;
            }
            return m_log->anyKeyChanges(down) >= anyBefore + int(known.size()) + unknown;
        },
        std::string(down ? "the press of " : "the release of ") + command.substr(command.find(' ') + 1));
}

void GameWindow::key(const std::string& name, int settleMs) const {
    if (!m_log) {
        run("xdotool key --delay 120 " + name);
        sleepMs(settleMs);
        return;
    }
    for (const std::string& chord : split(name, ' ')) {
        const std::vector<std::string> keys = split(chord, '+');
        for (const std::string& k : keys) press({k}, true);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) press({*k}, false);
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
    press({name}, true);
    press({name}, false);
    press({"alt"}, false);
}

void GameWindow::holdKeys(const std::vector<std::string>& keys, long frames) const {
    if (!m_log) {
        std::string down, up;
        for (const std::string& k : keys) down += " keydown " + k, up += " keyup " + k;
        run("xdotool" + down + " sleep " + std::to_string(double(frames) / 30.0) + up);
        return;
    }
    press(keys, true);
    long from = 0;
    for (const std::string& k : keys) {
        if (const int code = scanCode(k); code != 0) from = std::max(from, m_log->keyFrame(code, true));
    }
    if (from == 0) from = m_log->anyKeyFrame(true);
    m_log->waitForFrame(from + std::max(frames, 1L) - 1, "frames while keys were held");
    press(keys, false);
}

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
            buttonDown(std::atoi(next().c_str()));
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

}  // namespace e2e

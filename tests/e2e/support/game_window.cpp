#include "e2e/support/game_window.h"

#include <cstdlib>
#include <sstream>

#include "e2e/support/shell.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace e2e {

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
    return GameWindow(game.running() ? window : 0);
}

void GameWindow::focus(int x, int y) const {
    const std::string id = std::to_string(m_window);
    run("xdotool windowfocus --sync " + id + " mousemove --window " + id + " " + std::to_string(x) + " " +
        std::to_string(y));
}

void GameWindow::moveTo(int x, int y) const {
    run("xdotool mousemove --window " + std::to_string(m_window) + " " + std::to_string(x) + " " + std::to_string(y));
}

void GameWindow::click(int x, int y, int button, int settleMs) const {
    const std::string b = std::to_string(button);
    // A person holds a button for a few frames; a press and release inside one
    // frame of a busy game could pass unseen. Wheel notches are single events.
    const std::string press = button >= 4 ? " click " + b : " mousedown " + b + " sleep 0.1 mouseup " + b;
    run("xdotool mousemove --window " + std::to_string(m_window) + " " + std::to_string(x) + " " + std::to_string(y) +
        " sleep 0.1" + press);
    sleepMs(settleMs);
}

void GameWindow::key(const std::string& name, int settleMs) const {
    run("xdotool key --delay 120 " + name);
    sleepMs(settleMs);
}

void GameWindow::keyWithAlt(const std::string& name) const {
    run("xdotool keydown alt sleep 0.15 key " + name + " sleep 0.15 keyup alt");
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

/*
 * Wraps one SDL window and turns SDL's event queue into the program's own events. Creation
 * converts the options, with the title going from Shift-JIS to UTF-8, and lets the gfx layer build
 * the window, which the returned object then owns and destroys. The small methods pass straight to
 * SDL on that window, while display queries build a fresh description from a display index. Event
 * pumping is separate from the window object: it drains the queue and calls the sink directly, in
 * queue order.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <climits>

#include "platform/Encoding.h"
#include "platform/gfx/GlDevice.h"
#include "platform/input/InputEvent.h"

namespace platform {

namespace {

DisplayInfo describeDisplay(int index) {
    DisplayInfo info;
    info.index = index;
    SDL_Rect r{0, 0, 1280, 720};
    if (SDL_GetDisplayBounds(index, &r) == 0) info.bounds = {r.x, r.y, r.w, r.h};
    SDL_Rect w = r;
    if (SDL_GetDisplayUsableBounds(index, &w) == 0) {
        info.work = {w.x, w.y, w.w, w.h};
    } else {
        info.work = info.bounds;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0) {
        // SDL counts colour bits here, so a format such as SDL_PIXELFORMAT_RGB888 reports 24
        // although a pixel takes four bytes; the byte count settles it as 32.
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        // Any four-byte pixel format counts as 32-bit colour.
        info.bitsPerPixel = SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : bits;
    }
    if (const char* name = SDL_GetDisplayName(index)) info.name = name;
    return info;
}

long long distanceSquared(const ScreenRect& r, int x, int y) {
    // Zero inside the rectangle, otherwise the way to the nearest edge pixel: with x 0 and width
    // 1920 the last pixel is 1919, so a point at 2000 is 81 away. The squares are taken in long
    // long because they can exceed an int.
    const long long dx = x < r.x ? r.x - x : (x >= r.x + r.width ? x - (r.x + r.width - 1) : 0);
    const long long dy = y < r.y ? r.y - y : (y >= r.y + r.height ? y - (r.y + r.height - 1) : 0);
    return dx * dx + dy * dy;
}

}  // namespace

bool initVideo(std::string* error) { return gfx::initVideo(error); }

void quitVideo() { gfx::quitVideo(); }

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string* error) {
    gfx::WindowOptions gl;
    gl.title = sjisToUtf8(options.title);
    gl.x = options.x;
    gl.y = options.y;
    gl.width = options.width;
    gl.height = options.height;
    gl.visible = true;
    gl.resizable = options.resizable;
    gl.borderless = options.borderless;
    SDL_Window* window = gfx::createGlWindow(gl, error);
    if (window == nullptr) return nullptr;
    return std::unique_ptr<Window>(new Window(window));
}

Window::~Window() { gfx::destroyGlWindow(m_window); }

std::uint32_t Window::id() const { return SDL_GetWindowID(m_window); }

void Window::setTitle(const std::string& sjisTitle) { SDL_SetWindowTitle(m_window, sjisToUtf8(sjisTitle).c_str()); }

void Window::getPosition(int& x, int& y) const { SDL_GetWindowPosition(m_window, &x, &y); }

void Window::setPosition(int x, int y) { SDL_SetWindowPosition(m_window, x, y); }

void Window::getClientSize(int& width, int& height) const { SDL_GetWindowSize(m_window, &width, &height); }

void Window::setClientSize(int width, int height) { SDL_SetWindowSize(m_window, width, height); }

void Window::getFrameSize(int& width, int& height) const {
    int top = 0, left = 0, bottom = 0, right = 0;
    // When SDL cannot tell the border sizes, the frame counts as zero, so the client size stands
    // for the whole window.
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    width = left + right;
    height = top + bottom;
}

void Window::setResizable(bool resizable) { SDL_SetWindowResizable(m_window, resizable ? SDL_TRUE : SDL_FALSE); }

void Window::setBordered(bool bordered) { SDL_SetWindowBordered(m_window, bordered ? SDL_TRUE : SDL_FALSE); }

void Window::show() { SDL_ShowWindow(m_window); }

void Window::raise() { SDL_RaiseWindow(m_window); }

void Window::minimize() { SDL_MinimizeWindow(m_window); }

void Window::restore() { SDL_RestoreWindow(m_window); }

bool Window::isMinimized() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }

bool Window::hasInputFocus() const { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

DisplayInfo Window::getDisplay() const {
    const int index = SDL_GetWindowDisplayIndex(m_window);
    // A negative index means SDL could not place the window; display 0 is described instead.
    return describeDisplay(index < 0 ? 0 : index);
}

DisplayInfo Window::displayNearest(int x, int y) {
    const int count = SDL_GetNumVideoDisplays();
    int best = 0;
    long long bestDistance = LLONG_MAX;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        const long long d = distanceSquared({r.x, r.y, r.w, r.h}, x, y);
        // The strict comparison keeps the lower index on a tie, and display 0 remains the answer
        // when no bounds can be read.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return describeDisplay(best);
}

DisplayInfo Window::primaryDisplay() { return describeDisplay(0); }

std::vector<DisplayInfo> Window::displays() {
    std::vector<DisplayInfo> result;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) result.push_back(describeDisplay(i));
    return result;
}

int Window::touchDeviceCount() { return SDL_GetNumTouchDevices(); }

int pumpEvents(EventSink& sink) {
    int taken = 0;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ++taken;
        InputEvent input;
        // Input translation does not end the handling: the same event still goes through the
        // window checks below, so it may reach the sink in both forms.
        if (translateInputEvent(event, input)) sink.onInputEvent(input);
        WindowEvent out;
        if (event.type == SDL_QUIT) {
            out.type = WindowEventType::Close;
            sink.onWindowEvent(out);
            continue;
        }
        if (event.type == SDL_DISPLAYEVENT) {
            out.type = WindowEventType::DisplayChanged;
            sink.onWindowEvent(out);
            continue;
        }
        if (event.type != SDL_WINDOWEVENT) continue;
        switch (event.window.event) {
            // By default SDL also queues SDL_QUIT when the last window is closed, so one click can
            // reach the sink as two Close events.
            case SDL_WINDOWEVENT_CLOSE:
                out.type = WindowEventType::Close;
                break;
            case SDL_WINDOWEVENT_MOVED:
                out.type = WindowEventType::Moved;
                out.x = event.window.data1;
                out.y = event.window.data2;
                break;
            // SDL sends SIZE_CHANGED before this event; that one falls to the default, so a resize
            // is reported once.
            case SDL_WINDOWEVENT_RESIZED:
                out.type = WindowEventType::Resized;
                out.width = event.window.data1;
                out.height = event.window.data2;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                out.type = WindowEventType::Minimized;
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                out.type = WindowEventType::Maximized;
                break;
            case SDL_WINDOWEVENT_RESTORED:
                out.type = WindowEventType::Restored;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.type = WindowEventType::Activated;
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.type = WindowEventType::Deactivated;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                out.type = WindowEventType::Exposed;
                break;
            default:
                // Inside the switch, continue goes on with the polling loop, which skips the sink
                // call for window events with no counterpart; they still count in the total
                // returned.
                continue;
        }
        sink.onWindowEvent(out);
    }
    return taken;
}

}  // namespace platform

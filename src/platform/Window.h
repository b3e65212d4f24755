#pragma once
// The game window over SDL: an OpenGL-capable window (opened through the
// graphics device's window helper), its placement, mode and display, and the
// event pump that turns SDL's queue into window events and input events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

struct InputEvent;

// A rectangle in screen coordinates.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// One display (monitor): its whole area, the area left by panels, the
// current desktop mode and its name.
struct DisplayInfo {
    int index = 0;
    ScreenRect bounds;
    ScreenRect work;
    int bitsPerPixel = 32;
    std::string name;  // UTF-8
};

struct WindowOptions {
    std::string title;  // Shift-JIS
    int x = 0, y = 0;   // client-area origin
    int width = 1280, height = 720;
    bool borderless = false;  // the full-screen style
    bool resizable = false;
};

// Starts SDL's video subsystem for the game window (pair with quitVideo).
bool initVideo(std::string* error);
void quitVideo();

class Window {
public:
    // Opens the window; null (with the reason in error) when it cannot be made.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* native() const { return m_window; }
    // SDL's id of the window (input events carry it).
    std::uint32_t id() const;

    void setTitle(const std::string& sjisTitle);
    // The client area's origin in screen coordinates.
    void getPosition(int& x, int& y) const;
    void setPosition(int x, int y);
    void getClientSize(int& width, int& height) const;
    void setClientSize(int width, int height);
    // What the window frame adds around the client area.
    void getFrameSize(int& width, int& height) const;
    void setResizable(bool resizable);
    // A window without frame and caption (the full-screen style).
    void setBordered(bool bordered);
    void show();
    void raise();
    void minimize();
    void restore();
    bool isMinimized() const;
    bool hasInputFocus() const;

    // The display that shows the window.
    DisplayInfo getDisplay() const;
    // The display nearest to a screen point, and the primary display.
    static DisplayInfo displayNearest(int x, int y);
    static DisplayInfo primaryDisplay();
    // Every display SDL reports, the primary one first.
    static std::vector<DisplayInfo> displays();
    // Touch devices that SDL reports.
    static int touchDeviceCount();

private:
    explicit Window(SDL_Window* window) : m_window(window) {}
    SDL_Window* m_window;
};

enum class WindowEventType {
    Close,    // the window's close button, or a quit request to the program
    Moved,    // x, y: the client origin
    Resized,  // width, height: the client size, changed from outside
    Minimized,
    Maximized,  // the maximise command
    Restored,
    Activated,  // the window became the active window
    Deactivated,
    Exposed,  // the window must be painted
    DisplayChanged,
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Close;
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// Receives what the pump takes from SDL's queue.
class EventSink {
public:
    virtual void onWindowEvent(const WindowEvent& event) = 0;
    virtual void onInputEvent(const InputEvent& event) = 0;

protected:
    ~EventSink() = default;
};

// Takes every waiting event and hands it to the sink; returns how many were
// taken.
int pumpEvents(EventSink& sink);

}  // namespace platform

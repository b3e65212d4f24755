#pragma once
// The one game window: its mode (windowed or full screen), its size and
// position, the device and the input device it owns, and the main loop.
#include <memory>
#include <string>
#include <vector>

#include "core/FramePacer.h"
#include "platform/Window.h"

class DirectGraphic;
class IMEManager;
class InputDevice;
class SceneBase;

// Told of every change of the window mode.
class WindowModeChangeListener {
public:
    virtual ~WindowModeChangeListener() {}
    virtual void onWindowModeChange(bool windowed) = 0;
};

// Where a stored window position lands: kept where the whole 1280 x 720
// client area lies on one of the displays, otherwise centred on the primary
// display (the first; its top-left corner when the display is smaller).
void placeOnDisplays(int& x, int& y, const std::vector<platform::ScreenRect>& displays);

class WindowManager : public platform::EventSink {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 720;

    // The instance handle and show command have no meaning here.
    WindowManager(void* instance, int showCommand, const std::string& className, const std::string& caption);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Places and creates the window. x, y: the client origin (-1: centred on
    // the primary display); see placeOnDisplays.
    bool init(int x, int y, bool windowed);
    bool createWindow(void* instance, const std::string& className, const std::string& caption, int x, int y,
                      bool windowed);
    // Deletes a previous device and makes a new one.
    DirectGraphic* createGraphic();
    void initGraphic();
    bool initInput(const std::string& keyConfigPath);
    // True when a touch device is there.
    bool loadTouchApi();
    // Runs the frames until the window closes, then disposes the scene.
    void mainLoop(SceneBase* scene);
    void setWindowMode(bool windowed);
    // There is no notification area here: showing the icon minimises the window.
    void setTrayIcon(bool show);
    void restartDirect();
    void updateDisplayCaps();
    std::string getJoypadReport();

    // Ends the main loop after the running frame.
    void quit() { m_running = false; }
    bool isRunning() const { return m_running; }
    void minimize();
    bool isWindowed() const { return m_windowed; }
    bool isActive() const { return m_active; }
    void setShowFps(bool show) { m_showFps = show; }
    bool isFpsShown() const { return m_showFps; }
    void setFramePeriod(double period) { m_pacer.setPeriod(period); }
    double getFramePeriod() const { return m_pacer.getPeriod(); }
    void setWindowModeChangeListener(WindowModeChangeListener* listener) { m_modeListener = listener; }
    // The client origin of the window, last seen.
    void getWindowPosition(int& x, int& y) const {
        x = m_x;
        y = m_y;
    }
    // The size at which the 1280 x 720 picture is shown.
    int getPictureWidth() const { return m_pictureWidth; }
    int getPictureHeight() const { return m_pictureHeight; }
    void setPictureSize(int width, int height);
    int getDesktopWidth() const { return m_desktopWidth; }
    int getDesktopHeight() const { return m_desktopHeight; }
    int getDesktopBits() const { return m_desktopBits; }
    const platform::DisplayInfo& getMonitor() const { return m_monitor; }
    bool isFastForward() const { return m_fastForward; }
    // Writes a window size that a resize left pending to "config.ini".
    void flushWindowSize();

    InputDevice* getInputDevice() const { return m_input.get(); }
    IMEManager* getIMEManager() const { return m_ime.get(); }
    DirectGraphic* getDirectGraphic() const { return m_graphic; }
    platform::Window* getWindow() const { return m_window.get(); }

    // platform::EventSink
    void onWindowEvent(const platform::WindowEvent& event) override;
    void onInputEvent(const platform::InputEvent& event) override;

private:
    void onResized(int width, int height);
    // Tells the input device where the picture lies in the window.
    void updateScreenMapping();
    void scrollEdges();
    int windowedWidth() const;

    std::string m_className;
    std::string m_caption;
    std::unique_ptr<platform::Window> m_window;
    bool m_windowed = true;
    bool m_video = false;  // SDL's video subsystem started
    bool m_ready = false;
    DirectGraphic* m_graphic = nullptr;
    int m_x = 50, m_y = 50;
    int m_pictureWidth = kScreenWidth, m_pictureHeight = kScreenHeight;
    bool m_showFps = false;
    FramePacer m_pacer;
    bool m_running = true;
    SceneBase* m_scene = nullptr;
    bool m_active = false;
    std::unique_ptr<InputDevice> m_input;
    std::unique_ptr<IMEManager> m_ime;  // made with the window
    bool m_systemCursor = true;
    bool m_fastForward = false;
    int m_desktopWidth = 0, m_desktopHeight = 0, m_desktopBits = 32;
    platform::DisplayInfo m_monitor;
    WindowModeChangeListener* m_modeListener = nullptr;
    bool m_resizing = false;    // the window size changed and is not stored yet
    unsigned m_resizeTime = 0;  // when it last changed (program timer)
    int m_pendingWidth = 0, m_pendingHeight = 0;
};

// The game window; start-up makes it.
extern WindowManager* g_windowManager;

// The window manager and the main loop. Part of the composition root: it owns
// the device and the input device and drives them every frame.
#include "app/WindowManager.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/FatalError.h"
#include "core/Globals.h"
#include "core/Logger.h"
#include "core/SceneBase.h"
#include "core/TextProperty.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "input/IMEManager.h"
#include "input/InputDevice.h"
#include "platform/input/InputEvent.h"

WindowManager* g_windowManager = nullptr;

namespace {

// How long the window size must stay unchanged before a resize counts as
// ended and is written to "config.ini".
constexpr unsigned kResizeSettleMs = 400;

// Zero or a negative wait still gives up the processor, so the pacer's result can be passed on as
// it is and a pass that must not wait can ask for 0.
void sleepMs(int ms) {
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Starts video and the input device but makes no window. A failed video start is only logged:
// m_video stays false and createWindow then returns false. With no window yet, updateDisplayCaps
// reads the primary display.
WindowManager::WindowManager(void* instance, int showCommand, const std::string& className, const std::string& caption)
    : m_className(className), m_caption(caption), m_input(std::make_unique<InputDevice>()) {
    (void)instance;
    (void)showCommand;
    // 1000 / 30 is about 33.3 ms a frame; setFramePeriod can change it later.
    m_pacer.setPeriod(1000.0 / 30.0);
    std::string error;
    m_video = platform::initVideo(&error);
    if (!m_video) Logger::print(&g_mainLog, "video error:%s", error.c_str());
    updateDisplayCaps();
    m_systemCursor = g_config->getInt(cfg::mouseSysCursor) != 0;
}

// The order matters. The input method goes first because it works through the window, and the
// device goes before the window whose native handle it was given. Video is closed last, and only
// if it was started. The global pointer is cleared only while it still names this device.
WindowManager::~WindowManager() {
    debugOutput("WindowManager destruct start\n");
    m_ime.reset();
    if (g_directGraphic == m_graphic) g_directGraphic = nullptr;
    delete m_graphic;
    m_graphic = nullptr;
    debugOutput("WindowManager destruct end\n");
    m_input.reset();
    m_window.reset();
    if (m_video) platform::quitVideo();
}

// Changes x and y only when no single display holds the whole area, so a window lying across two
// displays is moved as well. On one 1920 x 1080 display at 0,0, x = 700 gives right = 1980, which
// is past 1920, and the window goes to (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
void placeOnDisplays(int& x, int& y, const std::vector<platform::ScreenRect>& displays) {
    constexpr int kWidth = WindowManager::kScreenWidth, kHeight = WindowManager::kScreenHeight;
    for (const platform::ScreenRect& d : displays) {
        // In 64 bits: a stored position may be anything "config.ini" holds.
        const long long right = static_cast<long long>(x) + kWidth, bottom = static_cast<long long>(y) + kHeight;
        if (x >= d.x && y >= d.y && right <= static_cast<long long>(d.x) + d.width &&
            bottom <= static_cast<long long>(d.y) + d.height)
            return;
    }
    // With no display listed, a rectangle of exactly the window's size takes the place of one, so
    // both centring terms are 0 and the window goes to 0,0.
    const platform::ScreenRect primary = displays.empty() ? platform::ScreenRect{0, 0, kWidth, kHeight} : displays[0];
    x = primary.x + std::max(0, (primary.width - kWidth) / 2);
    y = primary.y + std::max(0, (primary.height - kHeight) / 2);
}

// The position is worked out for both modes, but createWindow uses it only for a windowed start; a
// full-screen window takes the primary display's bounds.
bool WindowManager::init(int x, int y, bool windowed) {
    m_windowed = windowed;
    std::vector<platform::ScreenRect> displays;
    for (const platform::DisplayInfo& d : platform::Window::displays()) displays.push_back(d.bounds);
    placeOnDisplays(x, y, displays);
    const bool created = createWindow(nullptr, m_className, m_caption, x, y, windowed);
    // The input method works through the window's text input.
    if (created) m_ime = std::make_unique<IMEManager>();
    updateDisplayCaps();
    m_ready = true;
    return created;
}

// Zero or a negative stored width falls back to 1280, so the sizes derived from it stay positive.
int WindowManager::windowedWidth() const {
    const int width = g_config->getInt(cfg::windowWidth);
    return width > 0 ? width : kScreenWidth;
}

// Makes the window at 1280 x 720 or over the primary display, and applies a stored width only
// afterwards. On failure it returns false and m_window stays null, which the methods that use the
// window without a check must not meet.
bool WindowManager::createWindow(void* instance, const std::string& className, const std::string& caption, int x, int y,
                                 bool windowed) {
    (void)instance;
    (void)className;
    if (!m_video) return false;
    m_pictureWidth = kScreenWidth;
    m_pictureHeight = kScreenHeight;
    platform::WindowOptions options;
    options.title = caption;
    if (windowed) {
        options.x = x;
        options.y = y;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        options.resizable = g_config->getInt(cfg::windowSize) == 1;
    } else {
        // A frameless window over the primary display; the device takes the
        // full screen when it is made.
        const platform::DisplayInfo primary = platform::Window::primaryDisplay();
        options.x = primary.bounds.x;
        options.y = primary.bounds.y;
        options.width = primary.bounds.width;
        options.height = primary.bounds.height;
        options.borderless = true;
    }
    std::string error;
    m_window = platform::Window::create(options, &error);
    if (!m_window) {
        Logger::print(&g_mainLog, "createWindow error:%s", error.c_str());
        return false;
    }
    const int bits = m_window->getDisplay().bitsPerPixel;
    Logger::print(&g_mainLog, "pixel:%d", bits);
    // A display under 16 bits per pixel is a fatal error here; the DisplayChanged event applies
    // the same limit while the game runs.
    if (bits < 16) fatalError("DirectX", 108);
    m_window->show();
    m_window->raise();
    updateDisplayCaps();
    m_window->getPosition(m_x, m_y);
    if (windowed) {
        const int width = windowedWidth();
        // Only the stored width counts; the height follows from it at 16:9. A width of 1600 gives
        // 1600 * 720 / 1280 = 900, and the picture size is set to match, so that the mouse mapping
        // agrees with the new client area.
        if (width != kScreenWidth) {
            m_window->setClientSize(width, width * kScreenHeight / kScreenWidth);
            setPictureSize(width, width * kScreenHeight / kScreenWidth);
        }
    }
    return true;
}

// The global pointer is cleared before the old device is deleted, so it does not name a dead
// object in between. The hooks capture this manager, so the device must not outlive it; the
// destructor deletes the device for that reason. The new device cannot draw until initGraphic has
// run.
DirectGraphic* WindowManager::createGraphic() {
    if (g_directGraphic == m_graphic) g_directGraphic = nullptr;
    delete m_graphic;
    m_graphic = new DirectGraphic();
    g_directGraphic = m_graphic;
    DirectGraphicWindow hooks;
    hooks.setPictureSize = [this](int width, int height) { setPictureSize(width, height); };
    hooks.fitModeChanged = [this] {
        updateScreenMapping();
        updateDisplayCaps();
    };
    hooks.setWindowMode = [this](bool windowed) { setWindowMode(windowed); };
    hooks.isWindowed = [this] { return m_windowed; };
    hooks.restartDirect = [this] { restartDirect(); };
    hooks.isActive = [this] { return m_active; };
    m_graphic->setWindow(hooks);
    return m_graphic;
}

// Needs both the window and the object from createGraphic, as neither is checked. restartDirect
// calls it again for the same device object.
void WindowManager::initGraphic() {
    const bool vsync = g_config->getInt(cfg::windowVsync) != 0;
    if (!m_graphic->init(m_window->native(), kScreenWidth, kScreenHeight, m_windowed, vsync)) {
        fatalError("DirectX", 7);
    }
    // The full height is known only after the device's init. The picture takes that whole height
    // and a 16:9 width: 1080 gives 1920, while 1200 gives 2133, which is wider than a 1920 x 1200
    // screen.
    if (!m_windowed) {
        const int height = m_graphic->getFullHeight();
        setPictureSize(height * kScreenWidth / kScreenHeight, height);
    }
    m_graphic->setupFitMode();
}

// Must follow createWindow, because the input device is tied to the window's id. A failed step
// goes to fatalError: code 3 for the device or keyboard, 4 for the mouse, 5 for the joypad.
bool WindowManager::initInput(const std::string& keyConfigPath) {
    if (!m_input->init(m_window->id(), keyConfigPath)) fatalError("init", 3);
    if (!m_input->initKeyboard()) fatalError("init", 3);
    if (!m_input->initMouse()) fatalError("init", 4);
    if (!m_input->initJoypad()) fatalError("init", 5);
    m_input->swapButtons = g_config->getInt(cfg::mouseSwapButton) == 1;
    // A debugging aid for drivers that play the game from outside (see InputLog).
    if (const char* path = std::getenv("MIREVA_INPUT_LOG"); path != nullptr && path[0] != '\0')
        m_input->logInputTo(path);
    return true;
}

bool WindowManager::loadTouchApi() { return platform::Window::touchDeviceCount() > 0; }

std::string WindowManager::getJoypadReport() { return m_input->getJoypadReport(); }

// Caches the display the window is on, or the primary one before there is a window. setWindowMode
// places the full-screen window by this cache, so it is refreshed after moves, focus changes and
// display changes.
void WindowManager::updateDisplayCaps() {
    m_monitor = m_window ? m_window->getDisplay() : platform::Window::primaryDisplay();
    m_desktopWidth = m_monitor.bounds.width;
    m_desktopHeight = m_monitor.bounds.height;
    m_desktopBits = m_monitor.bitsPerPixel;
}

// Records the size at which the picture is shown and passes it on to the input device. It does not
// resize the window; callers do that themselves.
void WindowManager::setPictureSize(int width, int height) {
    m_pictureWidth = width;
    m_pictureHeight = height;
    updateScreenMapping();
}

// Must run after any change of the mode, picture size, picture offset or client size, or the input
// device keeps working with the old layout. The offset is filled in only in full screen, where the
// device may shift the picture. Without a window the client area is taken to be as large as the
// picture.
void WindowManager::updateScreenMapping() {
    if (!m_input) return;
    ScreenMapping mapping;
    mapping.windowed = m_windowed;
    mapping.pictureWidth = m_pictureWidth;
    mapping.pictureHeight = m_pictureHeight;
    if (!m_windowed && m_graphic) {
        mapping.pictureX = m_graphic->getPictureX();
        mapping.pictureY = m_graphic->getPictureY();
    }
    if (m_window) {
        m_window->getClientSize(mapping.clientWidth, mapping.clientHeight);
    } else {
        mapping.clientWidth = m_pictureWidth;
        mapping.clientHeight = m_pictureHeight;
    }
    m_input->setScreenMapping(mapping);
}

void WindowManager::minimize() {
    if (m_window) m_window->minimize();
}

void WindowManager::setTrayIcon(bool show) {
    if (show) minimize();
}

// Needs an existing window. The two directions run in opposite order: going windowed, the device
// is reset before the window is sized; going full screen, the window covers the display before the
// reset. The scene is reset after the device, and the listener is told once the new mode is in the
// configuration.
void WindowManager::setWindowMode(bool windowed) {
    Logger::print(&g_mainLog, "setWindowMode start:%d", windowed ? 1 : 0);
    m_windowed = windowed;
    if (windowed) {
        // The device's reset leaves the full screen.
        m_window->setBordered(true);
        m_window->setResizable(g_config->getInt(cfg::windowSize) == 1);
        if (m_graphic) m_graphic->reset(true);
        const int width = windowedWidth();
        const int height = width * kScreenHeight / kScreenWidth;
        int frameWidth = 0, frameHeight = 0;
        m_window->getFrameSize(frameWidth, frameHeight);
        Logger::print(&g_mainLog, "windowMode width:%d height:%d chW:%d chH:%d", width, height, width + frameWidth,
                      height + frameHeight);
        // Centred on the primary display.
        const platform::DisplayInfo primary = platform::Window::primaryDisplay();
        // The client area is centred, not the frame: 1600 x 900 on a 1920 x 1080 primary display
        // at 0,0 lands at 160,90. The position is read back below, so m_x and m_y hold what the
        // window reports.
        m_window->setClientSize(width, height);
        m_window->setPosition(primary.bounds.x + (primary.bounds.width - width) / 2,
                              primary.bounds.y + (primary.bounds.height - height) / 2);
        m_window->show();
        m_window->getPosition(m_x, m_y);
        setPictureSize(width, height);
    } else {
        // The window covers the display at the full-screen size, without a
        // frame; the device's reset then takes the full screen at that mode.
        const int fullWidth = m_graphic ? m_graphic->getFullWidth() : m_desktopWidth;
        const int fullHeight = m_graphic ? m_graphic->getFullHeight() : m_desktopHeight;
        m_window->setResizable(false);
        m_window->setBordered(false);
        // Full screen opens on the display the window was last seen on, while the way back to a
        // window goes to the primary display.
        m_window->setPosition(m_monitor.bounds.x, m_monitor.bounds.y);
        m_window->setClientSize(fullWidth, fullHeight);
        setPictureSize(fullHeight * kScreenWidth / kScreenHeight, fullHeight);
        Logger::print(&g_mainLog, "fullscreen w:%d h:%d chW:%d chH:%d", fullWidth, fullHeight, m_pictureWidth,
                      m_pictureHeight);
        if (m_graphic) m_graphic->reset(false);
    }
    if (m_scene) m_scene->reset();
    updateDisplayCaps();
    g_config->setInt(cfg::windowMode, windowed ? 1 : 0);
    if (m_modeListener) m_modeListener->onWindowModeChange(windowed);
    Logger::print(&g_mainLog, "setWindowMode end");
}

// Default-pool resources are released before the Direct3D object is remade. After initGraphic,
// setWindowMode is called with the mode unchanged, for its side effects: it lays out the window
// again, resets the device and the scene, and tells the listener.
void WindowManager::restartDirect() {
    Logger::print(&g_mainLog, "restartDirect:%d", m_windowed ? 1 : 0);
    m_graphic->releaseDefaultPool();
    m_graphic->recreateDirect3D();
    updateDisplayCaps();
    initGraphic();
    setWindowMode(m_windowed);
}

// The input device gets the event before the input method, which is absent until init has made a
// window.
void WindowManager::onInputEvent(const platform::InputEvent& event) {
    m_input->onEvent(event);
    if (m_ime) m_ime->onEvent(event);
}

void WindowManager::onWindowEvent(const platform::WindowEvent& event) {
    switch (event.type) {
        case platform::WindowEventType::Close:
            // While a scene runs, closing is its decision: it is asked to quit and the loop goes
            // on until m_running is cleared. With no scene the flag is cleared at once.
            if (m_running && m_scene) {
                m_scene->quit();
            } else {
                m_running = false;
            }
            break;
        case platform::WindowEventType::Moved:
            // Moves in full screen are not recorded, so m_x and m_y keep the last windowed
            // position.
            if (m_windowed) {
                m_x = event.x;
                m_y = event.y;
            }
            updateDisplayCaps();
            break;
        case platform::WindowEventType::Resized:
            onResized(event.width, event.height);
            break;
        case platform::WindowEventType::Activated:
        case platform::WindowEventType::Deactivated: {
            m_active = event.type == platform::WindowEventType::Activated;
            // Input is cleared both on gaining and on losing focus, because the main loop updates
            // the devices only while the window is active.
            m_input->clear();
            updateDisplayCaps();
            if (m_scene) m_scene->active(m_active);
            break;
        }
        case platform::WindowEventType::Maximized:
            // The maximise command toggles the window mode.
            m_window->restore();
            setWindowMode(!m_windowed);
            break;
        case platform::WindowEventType::DisplayChanged:
            updateDisplayCaps();
            if (m_desktopBits < 16) fatalError("DirectX", 109);
            break;
        default:
            break;
    }
}

// Full-screen and empty sizes are ignored. Asking for a corrected size may bring another Resized
// event; that one already has the wanted size, so nothing more is asked for and the exchange ends.
void WindowManager::onResized(int width, int height) {
    if (!m_windowed || width <= 0 || height <= 0) return;
    if (g_config->getInt(cfg::windowSize) != 1) {
        // The window keeps its size.
        if (width != m_pictureWidth || height != m_pictureHeight)
            m_window->setClientSize(m_pictureWidth, m_pictureHeight);
        return;
    }
    // 16:9 after every step of the resize; the size is stored once it settles.
    const int fitted = width * kScreenHeight / kScreenWidth;
    // The width leads and the height follows: 1366 x 800 becomes 1366 x 768, as 1366 * 720 / 1280
    // is 768.375 and the fraction is dropped.
    if (fitted != height) m_window->setClientSize(width, fitted);
    setPictureSize(width, fitted);
    // Each step replaces the pending size and restarts the settling time, so a long drag stores
    // only its last size.
    m_pendingWidth = width;
    m_pendingHeight = fitted;
    m_resizing = true;
    m_resizeTime = g_timer.getTime();
}

// Does nothing when no resize is pending, so it may be called at any time, also before the
// settling time is over.
void WindowManager::flushWindowSize() {
    if (!m_resizing) return;
    m_resizing = false;
    g_config->setInt(cfg::windowWidth, m_pendingWidth);
    g_config->setInt(cfg::windowHeight, m_pendingHeight);
}

// Moves a picture taller than the screen by 1/50 of its height a frame while the mouse is near an
// edge. The offset stays between lowest, where the picture's bottom meets the screen's, and 0.
// With a picture of 1200 on a height of 1000, lowest is -200 and the step 24, so -8 + 24 is cut to
// 0. A mouse coordinate of -9999 stops the scrolling.
void WindowManager::scrollEdges() {
    if (m_windowed || m_graphic == nullptr || m_graphic->getFitMode() != 2) return;
    const int mouseY = m_input->mouseY;
    if (m_input->mouseX == -9999 || mouseY == -9999) return;
    int offset = m_graphic->getPictureY();
    const int step = m_pictureHeight / 50;
    const int lowest = m_graphic->getFullHeight() - m_pictureHeight;
    if (mouseY <= 5 - offset) {
        offset = std::min(offset + step, 0);
    } else if (mouseY >= lowest - offset + kScreenHeight) {
        offset = std::max(offset - step, lowest);
    }
    m_graphic->setPictureY(offset);
    // The picture may have shifted under the mouse, so the input device needs the new offset.
    updateScreenMapping();
}

// Needs the window, and a device that is ready to draw. The scene is borrowed: it is disposed
// here, but the caller still owns the object. m_scene is set only while this runs, which is how
// the event handlers know whether there is a scene to tell.
void WindowManager::mainLoop(SceneBase* scene) {
    Logger::print(&g_mainLog, "*** main Loop start *** ");
    m_window->raise();
    m_window->show();
    m_scene = scene;
    m_pacer.start(g_timer.update());
    m_fastForward = false;
    m_ready = false;
    if (m_graphic) m_graphic->clear();
    int loops = 0;
    bool presented = true;

    while (m_running) {
        // Events come first, so a quit raised by one ends the loop before another update or draw.
        platform::pumpEvents(*this);
        if (!m_running) break;
        if (m_resizing && g_timer.getTime() - m_resizeTime >= kResizeSettleMs) flushWindowSize();

        // A scene that declines to run gets neither update nor draw. The loop then turns about ten
        // times a second, and events are still handled so that the window can wake it.
        if (!scene->checkActive(m_active)) {
            sleepMs(100);
            ++loops;
            continue;
        }
        if (m_active) {
            m_input->updateKeyboard();
            m_input->updateMouse();
            m_input->updateJoypad();
            m_input->recordPoll();
        }
        // Shortcuts and the skip state are read after the devices are updated, so they belong to
        // this frame.
        m_input->dispatchShortCuts();
        g_timer.update();
        m_fastForward = m_input->isSkip();
        scrollEdges();

        scene->update();

        // The pass is given up after the scene's update and before its drawing. The pacer restarts
        // from the present time, so the time already spent is not carried on as a delay to catch
        // up.
        if (m_pacer.dropPending()) {
            sleepMs(0);
            m_pacer.restart(g_timer.update());
            ++loops;
            continue;
        }
        if (presented) {
            const gfx::Result begin = m_graphic->getDevice()->beginScene();
            if (gfx::failed(begin)) fatalError("DirectX", begin == gfx::ERR_INVALIDCALL ? 49 : 50);
            scene->draw();
            if (m_showFps) m_graphic->countFps();
            const gfx::Result end = m_graphic->getDevice()->endScene();
            if (gfx::failed(end)) fatalError("DirectX", end == gfx::ERR_INVALIDCALL ? 51 : 52);
            presented = m_graphic->present();
        } else {
            // A failed present skips the drawing of one pass only.
            presented = true;
        }
        // The time is read again after presenting, so the wait takes the cost of drawing into
        // account. Fast-forward is handed to the pacer, which decides the wait.
        sleepMs(m_pacer.afterDraw(m_fastForward, g_timer.update()));
        ++loops;
    }

    // Disposed while the window and device still exist, and before m_scene is cleared.
    scene->dispose();
    Logger::print(&g_mainLog, "skip: %d/%d loopFlag:%d", m_pacer.getSkipped(), loops, m_running ? 1 : 0);
    Logger::print(&g_mainLog, "*** main Loop end *** ");
    m_scene = nullptr;
}

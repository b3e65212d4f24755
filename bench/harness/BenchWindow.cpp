/*
 * Brings up video, a hidden window, the device and the image layer in dependency order, and
 * publishes them through globals that only borrow what the window object owns. Benchmarks then
 * switch between the device's OpenGL context and a lazily created raw one. A failed open leaves
 * its partial state for the destructor to clean up.
 */
#include "harness/BenchWindow.h"

#include <cstdio>
#include <cstdlib>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "platform/gfx/GlDevice.h"

namespace bench {

std::string contentDir() { return std::string(MIREVA_SOURCE_DIR) + "/content/"; }

bool BenchWindow::open(const char* title, const std::vector<std::string>& categories) {
    // Must precede initVideo, because SDL picks its driver when video starts.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    if (!gfx::initVideo(&error)) return std::fprintf(stderr, "video: %s\n", error.c_str()), false;
    gfx::WindowOptions o;
    o.title = title;
    o.visible = false;
    m_window = gfx::createGlWindow(o, &error);
    if (!m_window) return std::fprintf(stderr, "window: %s\n", error.c_str()), false;
    for (const std::string& c : categories) g_fileManager.addCategory(c.c_str(), contentDir() + c, false, true, false);
    const std::string ini = "[window]\nlarge=0\nvsync=0\n";
    m_config = std::make_unique<TextProperty>(ini.data(), ini.size());
    g_config = m_config.get();
    m_graphics = std::make_unique<DirectGraphic>();
    g_directGraphic = m_graphics.get();
    if (!m_graphics->init(m_window, 1280, 720, true, false)) return std::fprintf(stderr, "device failed\n"), false;
    // Remembers the context current after device setup, so useDevice can return to it once the raw
    // one has been used.
    m_deviceContext = SDL_GL_GetCurrentContext();
    m_layer = std::make_unique<ImageLayer>(*m_graphics);
    g_imageLayer = m_layer.get();
    return true;
}

// Defined here because the header only forward-declares the types its unique_ptr members must be
// able to destroy.
BenchWindow::BenchWindow() = default;

void BenchWindow::useDevice() { SDL_GL_MakeCurrent(m_window, m_deviceContext); }

void BenchWindow::useRaw() {
    if (!m_rawContext) {
        // The attributes createGlWindow set for the device still hold: the same kind of context.
        m_rawContext = SDL_GL_CreateContext(m_window);
        if (!m_rawContext) {
            std::fprintf(stderr, "raw context: %s\n", SDL_GetError());
            std::exit(1);
        }
        // The swap interval applies to the current context, and creating a context makes it
        // current.
        SDL_GL_SetSwapInterval(0);
    }
    SDL_GL_MakeCurrent(m_window, m_rawContext);
}

BenchWindow::~BenchWindow() {
    if (m_rawContext) SDL_GL_DeleteContext(m_rawContext);
    // OpenGL objects must be deleted in their own context, so it is made current before the layer,
    // then the device it refers to, are released.
    if (m_graphics) useDevice();
    m_layer.reset();
    m_graphics.reset();
    g_imageLayer = nullptr;
    g_directGraphic = nullptr;
    g_config = nullptr;
    if (m_window) gfx::destroyGlWindow(m_window);
    gfx::quitVideo();
}

}  // namespace bench

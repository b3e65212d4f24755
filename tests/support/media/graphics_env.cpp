/*
 * Builds the config, folders, graphics object and image layer that graphics tests reach through
 * globals, on a recording device or a hidden OpenGL window. The constructor prepares the config
 * and folders, then start() registers the folders and makes the graphics object and layer. The
 * accessors and pixel readers that use them need a successful start() first.
 */
#include "support/media/graphics_env.h"

#include <cstring>
#include <fstream>

#include "core/FileManager.h"
#include "core/Globals.h"
#include "graphics/FreeTypeTexture.h"

namespace testsupport {

GraphicsEnv::GraphicsEnv(const std::string& ini, Kind kind) : m_kind(kind) {
    m_config = std::make_unique<TextProperty>(ini.data(), ini.size());
    // The scope members are initialised before this body runs, so they are bound to the globals
    // before anything here changes one. Declared last, they are also destroyed first, while
    // m_config still exists.
    g_config = m_config.get();
    for (const char* c : {"image", "sprite", "battle", "mapimage", "capture", "data"})
        std::filesystem::create_directories(m_dir.path() / c);
    m_dataFolder = std::filesystem::path(MIREVA_SOURCE_DIR) / "content" / "data";
    if (kind == Kind::Recording) {
        m_ownSystem = std::make_unique<gfx::RecordingSystem>();
        // Keeps the address for recordingSystem(), because start() moves the owning pointer into
        // DirectGraphic.
        m_system = m_ownSystem.get();
    }
}

bool GraphicsEnv::start(std::string* error, bool windowed) {
    g_fileManager.setBaseDir(m_dir.path().string() + "/");
    for (const char* c : {"image", "sprite", "battle", "mapimage"})
        g_fileManager.addCategory(c, (m_dir.path() / c).string(), false, true, false);
    g_fileManager.addCategory("data", m_dataFolder.string(), false, true, false);
    g_fileManager.clearCache();
    if (m_kind == Kind::Recording) {
        m_graphics = std::make_unique<DirectGraphic>(std::move(m_ownSystem));
    } else {
        if (!gfx::initVideo(error)) return false;
        // Set as soon as video is up, so the destructor shuts it down even when making the window
        // fails.
        m_video = true;
        gfx::WindowOptions o;
        o.title = "graphics test";
        o.visible = false;
        m_nativeWindow = gfx::createGlWindow(o, error);
        if (!m_nativeWindow) return false;
        m_graphics = std::make_unique<DirectGraphic>();
    }
    m_graphics->setWindow(m_window);
    g_directGraphic = m_graphics.get();
    m_graphics->init(m_nativeWindow, 1280, 720, windowed, false);
    m_layer = std::make_unique<ImageLayer>(*m_graphics);
    g_imageLayer = m_layer.get();
    return true;
}

GraphicsEnv::~GraphicsEnv() {
    // Glyph atlases parked in the shared pool were made on this device.
    FreeTypeTexture::disposePool();
    // The layer was built on a reference to the graphics object, so it goes first. The window goes
    // after the graphics object that was initialised with it, and video stops last.
    m_layer.reset();
    m_graphics.reset();
    gfx::destroyGlWindow(m_nativeWindow);
    if (m_video) gfx::quitVideo();
}

gfx::RecordingDevice* GraphicsEnv::recordingDevice() {
    // Null when the device is not a recording one.
    return dynamic_cast<gfx::RecordingDevice*>(m_graphics->getDevice());
}

void GraphicsEnv::writeFile(const std::string& category, const std::string& name, const std::vector<uint8_t>& bytes) {
    // "data" writes land in m_dataFolder, which is the source tree's own content/data unless
    // useDataFolder() was called before.
    const auto path = (category == "data" ? m_dataFolder : m_dir.path() / category) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void GraphicsEnv::writePng(const std::string& category, const std::string& name, const std::vector<uint32_t>& argb,
                           uint32_t width, uint32_t height) {
    writeFile(category, name, makePng(argb, width, height));
}

std::vector<uint32_t> GraphicsEnv::readBackBuffer(uint32_t* width, uint32_t* height) {
    gfx::Device* d = m_graphics->getDevice();
    gfx::Surface* back = nullptr;
    d->getBackBuffer(0, 0, gfx::BACKBUFFER_TYPE_MONO, &back);
    const gfx::SurfaceDesc desc = back->getDesc();
    gfx::Surface* copy = nullptr;
    // The back buffer is read through a system-memory copy of the same size and format. The row
    // copy below takes 4 bytes a pixel, so the format must be 32 bits wide, and it steps by pitch
    // because a locked row may be longer than its pixels.
    d->createOffscreenPlainSurface(desc.width, desc.height, desc.format, gfx::POOL_SYSTEMMEM, &copy);
    d->getRenderTargetData(back, copy);
    back->release();
    gfx::LockedRect lr;
    copy->lockRect(lr, nullptr, gfx::LOCK_READONLY);
    std::vector<uint32_t> px(size_t(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(&px[size_t(y) * desc.width], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, desc.width * 4);
    copy->unlockRect();
    copy->release();
    if (width) *width = desc.width;
    if (height) *height = desc.height;
    return px;
}

std::vector<uint32_t> GraphicsEnv::readFrame() {
    gfx::Surface* s = m_graphics->captureScreenSurface();
    gfx::LockedRect lr;
    s->lockRect(lr, nullptr, gfx::LOCK_READONLY);
    // The size matches the one start() passes to init; the captured surface must hold at least
    // that many 4-byte pixels.
    std::vector<uint32_t> px(1280 * 720);
    for (uint32_t y = 0; y < 720; ++y)
        std::memcpy(&px[size_t(y) * 1280], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, 1280 * 4);
    s->unlockRect();
    s->release();
    return px;
}

}  // namespace testsupport

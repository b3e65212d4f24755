/*
 * Builds a real OpenGL device on a hidden window and moves pixels between it, PNG data and plain
 * vectors. GlTestDevice::open starts video, window, system and device in that order, each needing
 * the one before, and the destructor takes them down in reverse. The pixel vectors hold rows
 * without padding, width * height values, so the results of readTarget, solid and decodePngFile
 * can be compared directly.
 */
#include "support/platform/gfx_support.h"

#include <cstring>
#include <fstream>

#include "platform/gfx/Image.h"

namespace testsupport {

gfx::PresentParameters windowedParameters(uint32_t width, uint32_t height) {
    gfx::PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = gfx::FMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = gfx::SWAPEFFECT_DISCARD;
    p.windowed = 1;
    p.presentationInterval = gfx::PRESENT_INTERVAL_IMMEDIATE;
    return p;
}

// Call it once per object. On failure it returns at once and leaves what was already made in the
// members, where the destructor finds it.
bool GlTestDevice::open(uint32_t width, uint32_t height, std::string* error) {
    if (!gfx::initVideo(error)) return false;
    // Set only after video has started, so that the destructor does not stop what never ran.
    m_videoStarted = true;
    gfx::WindowOptions o;
    o.title = "gfx test";
    o.width = int(width);
    o.height = int(height);
    o.visible = false;
    m_window = gfx::createGlWindow(o, error);
    if (!m_window) return false;
    m_system = gfx::createGlSystem();
    if (!m_system) {
        if (error) *error = "no system";
        return false;
    }
    gfx::PresentParameters p = windowedParameters(width, height);
    p.deviceWindow = m_window;
    const gfx::Result r =
        m_system->createDevice(0, gfx::DEVTYPE_HAL, m_window, gfx::CREATE_HARDWARE_VERTEXPROCESSING, p, &m_device);
    if (gfx::failed(r)) {
        if (error) *error = "createDevice failed";
        return false;
    }
    return true;
}

GlTestDevice::~GlTestDevice() {
    delete m_device;
    // Reset by hand because members are destroyed only after this body, when the window and video
    // would already be gone.
    m_system.reset();
    gfx::destroyGlWindow(m_window);
    if (m_videoStarted) gfx::quitVideo();
}

// Needs a device from a successful open. The target is copied into a system memory surface, which
// can be locked for reading, and both surfaces are released before returning.
std::vector<uint32_t> GlTestDevice::readTarget(uint32_t* width, uint32_t* height) {
    gfx::Surface* rt = nullptr;
    m_device->getRenderTarget(0, &rt);
    const gfx::SurfaceDesc d = rt->getDesc();
    gfx::Surface* copy = nullptr;
    m_device->createOffscreenPlainSurface(d.width, d.height, gfx::FMT_A8R8G8B8, gfx::POOL_SYSTEMMEM, &copy);
    m_device->getRenderTargetData(rt, copy);
    rt->release();
    gfx::LockedRect lr;
    copy->lockRect(lr, nullptr, gfx::LOCK_READONLY);
    std::vector<uint32_t> px(size_t(d.width) * d.height);
    // Copied row by row because the pitch may be larger than the pixels: a row 3 pixels wide holds
    // 12 bytes, but the next may start at 16.
    for (uint32_t y = 0; y < d.height; ++y)
        std::memcpy(&px[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + size_t(y) * lr.pitch, d.width * 4);
    copy->unlockRect();
    copy->release();
    if (width) *width = d.width;
    if (height) *height = d.height;
    return px;
}

std::vector<uint8_t> makePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, bool alpha) {
    std::vector<uint8_t> out;
    gfx::encodePng(argb.data(), width, height, width, alpha, out);
    return out;
}

std::vector<uint32_t> solid(uint32_t width, uint32_t height, uint32_t color) {
    // Widened before multiplying, so that large sizes do not wrap in 32 bits.
    return std::vector<uint32_t>(size_t(width) * height, color);
}

std::vector<uint32_t> decodePngFile(const std::string& path, uint32_t* width, uint32_t* height) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    gfx::DecodedImage img;
    // A missing file, an empty one and a broken PNG all end here, with width and height left
    // untouched.
    if (bytes.empty() || gfx::failed(gfx::decodePng(bytes.data(), bytes.size(), img, nullptr))) return {};
    std::vector<uint32_t> px(size_t(img.width) * img.height);
    std::memcpy(px.data(), img.data.data(), px.size() * 4);
    if (width) *width = img.width;
    if (height) *height = img.height;
    return px;
}

}  // namespace testsupport

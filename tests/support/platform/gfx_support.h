#pragma once
// A hidden window with an OpenGL device for the gl tests, and pixel helpers.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlDevice.h"

namespace testsupport {

class GlTestDevice {
public:
    // Opens SDL video, a hidden window and a device with a back buffer of the given
    // size; `error` says what failed.
    bool open(uint32_t width, uint32_t height, std::string* error);
    ~GlTestDevice();

    gfx::System* system() { return m_system.get(); }
    gfx::Device* device() { return m_device; }
    gfx::NativeWindow* window() { return m_window; }
    // Reads the current render target as 0xAARRGGBB, row 0 at the top.
    std::vector<uint32_t> readTarget(uint32_t* width = nullptr, uint32_t* height = nullptr);

private:
    bool m_videoStarted = false;
    gfx::NativeWindow* m_window = nullptr;
    std::unique_ptr<gfx::System> m_system;
    gfx::Device* m_device = nullptr;
};

gfx::PresentParameters windowedParameters(uint32_t width, uint32_t height);

// Encodes ARGB pixels as a PNG byte vector.
std::vector<uint8_t> makePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, bool alpha = true);

// A solid ARGB picture.
std::vector<uint32_t> solid(uint32_t width, uint32_t height, uint32_t color);
// Decodes a PNG file or buffer into ARGB pixels; empty on failure.
std::vector<uint32_t> decodePngFile(const std::string& path, uint32_t* width, uint32_t* height);

}  // namespace testsupport

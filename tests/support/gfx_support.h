#pragma once
// A hidden window with an OpenGL device for the gl tests, and pixel helpers.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/GlDevice.h"

namespace gfxtest {

class GlTestDevice {
 public:
  // Opens SDL video, a hidden window and a device with a back buffer of the given
  // size; `error` says what failed.
  bool open(uint32_t width, uint32_t height, std::string* error);
  ~GlTestDevice();

  gfx::System* system() { return system_.get(); }
  gfx::Device* device() { return device_; }
  gfx::NativeWindow* window() { return window_; }
  // Reads the current render target as 0xAARRGGBB, row 0 at the top.
  std::vector<uint32_t> readTarget(uint32_t* width = nullptr, uint32_t* height = nullptr);

 private:
  bool videoStarted_ = false;
  gfx::NativeWindow* window_ = nullptr;
  std::unique_ptr<gfx::System> system_;
  gfx::Device* device_ = nullptr;
};

gfx::PresentParameters windowedParameters(uint32_t width, uint32_t height);

// Encodes ARGB pixels as a PNG byte vector.
std::vector<uint8_t> makePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                             bool alpha = true);

}  // namespace gfxtest

// ----- graphics tests -------------------------------------------------------

#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "platform/gfx/RecordingDevice.h"
#include "support/core_a_support.h"

namespace gfxtest {

// The program-wide objects a graphics test needs, restored when it ends:
// g_config from an ini text, folders for the categories "image", "sprite",
// "battle" and "capture" in a scratch folder ("data" is the source tree's
// content/data unless dataFolder() is filled first), g_directGraphic made and
// initialised for a 1280 x 720 window, and g_imageLayer.
class GraphicsEnv {
public:
    enum class Kind { Recording, OpenGL };
    explicit GraphicsEnv(const std::string& ini = "", Kind kind = Kind::Recording);
    ~GraphicsEnv();

    // Started separately so tests can adjust the recording system (owned by the
    // DirectGraphic once started), the window hooks or the folders first.
    bool start(std::string* error = nullptr);

    DirectGraphic& graphics() { return *m_graphics; }
    ImageLayer& layer() { return *m_layer; }
    gfx::RecordingSystem* recordingSystem() { return m_system; }
    gfx::RecordingDevice* recordingDevice();
    const std::filesystem::path& root() const { return m_dir.path(); }
    std::filesystem::path folder(const std::string& category) const { return m_dir.path() / category; }
    // Writes a picture file into a category's folder.
    void writeFile(const std::string& category, const std::string& name, const std::vector<uint8_t>& bytes);
    void writePng(const std::string& category, const std::string& name, const std::vector<uint32_t>& argb,
                  uint32_t width, uint32_t height);
    void useDataFolder(const std::filesystem::path& folder) { m_dataFolder = folder; }
    DirectGraphicWindow& window() { return m_window; }
    gfx::NativeWindow* nativeWindow() { return m_nativeWindow; }
    // Reads the frame's 1280 x 720 (OpenGL only), row 0 at the top.
    std::vector<uint32_t> readFrame();
    std::vector<uint32_t> readBackBuffer(uint32_t* width = nullptr, uint32_t* height = nullptr);

private:
    Kind m_kind;
    ScratchDir m_dir;
    std::filesystem::path m_dataFolder;
    std::unique_ptr<TextProperty> m_config;
    std::unique_ptr<gfx::RecordingSystem> m_ownSystem;
    gfx::RecordingSystem* m_system = nullptr;
    bool m_video = false;
    gfx::NativeWindow* m_nativeWindow = nullptr;
    std::unique_ptr<DirectGraphic> m_graphics;
    std::unique_ptr<ImageLayer> m_layer;
    DirectGraphicWindow m_window;
    TextProperty* m_savedConfig;
    DirectGraphic* m_savedGraphics;
    ImageLayer* m_savedLayer;
};

// A solid ARGB picture.
std::vector<uint32_t> solid(uint32_t width, uint32_t height, uint32_t color);
// Decodes a PNG file or buffer into ARGB pixels; empty on failure.
std::vector<uint32_t> decodePngFile(const std::string& path, uint32_t* width, uint32_t* height);

}  // namespace gfxtest

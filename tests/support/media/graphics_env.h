#pragma once
// The program-wide objects a graphics test needs: a device, a frame and an image registry.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "platform/gfx/RecordingDevice.h"
#include "support/file_bytes.h"
#include "support/platform/gfx_support.h"
#include "support/scoped_global.h"
#include "support/scratch_dir.h"

namespace testsupport {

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
    // `windowed` false: the device starts in full screen.
    bool start(std::string* error = nullptr, bool windowed = true);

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
    testsupport::ScratchDir m_dir;
    std::filesystem::path m_dataFolder;
    std::unique_ptr<TextProperty> m_config;
    std::unique_ptr<gfx::RecordingSystem> m_ownSystem;
    gfx::RecordingSystem* m_system = nullptr;
    bool m_video = false;
    gfx::NativeWindow* m_nativeWindow = nullptr;
    std::unique_ptr<DirectGraphic> m_graphics;
    std::unique_ptr<ImageLayer> m_layer;
    DirectGraphicWindow m_window;
    ScopedGlobal<TextProperty> m_configScope{g_config};
    ScopedGlobal<DirectGraphic> m_graphicsScope{g_directGraphic};
    ScopedGlobal<ImageLayer> m_layerScope{g_imageLayer};
};

}  // namespace testsupport

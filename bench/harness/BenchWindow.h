#pragma once
// The hidden window and the game's device every drawing benchmark runs on, and a
// second OpenGL context on the same window for the raw baselines: a raw loop
// changes bindings behind the device's back, so it gets a context of its own and
// the two can take turns within one run.
//
// Runs on SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

class DirectGraphic;
class ImageLayer;
class TextProperty;

namespace bench {

// The source tree's content folder (ends with '/').
std::string contentDir();

class BenchWindow {
public:
    BenchWindow();
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    // Opens the window, the device at 1280 x 720 with the frame target, and the
    // image layer; the globals point at them. `categories` are content folders
    // ("image", "data", "sprite") registered with the file manager.
    bool open(const char* title, const std::vector<std::string>& categories = {});

    DirectGraphic& graphics() { return *m_graphics; }
    ImageLayer& layer() { return *m_layer; }
    SDL_Window* window() const { return m_window; }

    // Makes the device's context current (the state after open).
    void useDevice();
    // Makes the raw context current, creating it on first use.
    void useRaw();

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_deviceContext = nullptr;
    SDL_GLContext m_rawContext = nullptr;
    std::unique_ptr<TextProperty> m_config;
    std::unique_ptr<DirectGraphic> m_graphics;
    std::unique_ptr<ImageLayer> m_layer;
};

}  // namespace bench

#pragma once
// The game's own screen captures (its capture short-cut writes
// "capture/imageNNNN.png"), read back with pixel counts over rectangles.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "e2e/support/game_window.h"
#include "platform/gfx/Image.h"

namespace e2e {

struct Capture {
    gfx::DecodedImage picture;

    bool empty() const { return picture.width == 0; }
    std::uint32_t at(int x, int y) const;
    // How many pixels of the rectangle [x0, x1) x [y0, y1) pass the test on their red, green and blue.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const;
    // Darker than 0x60 in every channel: the glyphs' outline.
    int dark(int x0, int y0, int x1, int y1) const;
    // Brighter than 0xC0 in every channel.
    int bright(int x0, int y0, int x1, int y1) const;
    // Within 12 of the colour in every channel.
    int near(int x0, int y0, int x1, int y1, int r, int g, int b) const;
};

// The whole X screen as a person sees it, sampled down to width x height
// (nearest pixel): a frame fitted over the screen reads as a capture of it.
Capture screenSampledTo(int width, int height);

// The text window shows a line: the light fill of its glyphs. (Their dark
// outlines alone would also pass on the black stage before a picture shows.)
bool textLineShown(const Capture& c);

class ScreenCaptures {
public:
    ScreenCaptures(const std::filesystem::path& gameFolder, const GameWindow& window)
        : m_folder(gameFolder / "capture"), m_window(window) {}

    // Presses the capture short-cut and reads the new file (a failed check when none comes).
    Capture take();
    // The same, with xdotool's actions (say a click) just before the short-cut, each taken by the
    // game before the next, so the capture shows the frames right after them.
    Capture takeRightAfter(const std::string& actions);
    // Takes captures until one shows what the test waits for or the time is up; the last one.
    Capture until(const std::function<bool(const Capture&)>& ready, int timeoutMs = 20000);
    // The file the next capture goes to.
    std::filesystem::path next() const;

private:
    std::filesystem::path m_folder;
    const GameWindow& m_window;
};

}  // namespace e2e

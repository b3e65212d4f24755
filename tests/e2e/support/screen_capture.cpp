/*
 * Gets pictures in two ways, straight from the X root window or from the files the game writes on
 * its capture short-cut, and counts pixels in them. For a game capture the expected file name is
 * settled first, then the keys are sent, then the file is polled until it decodes; until() repeats
 * this until a condition holds. The counting helpers all go through Capture::count, which clips to
 * the picture, so an empty capture counts as 0.
 */
#include "e2e/support/screen_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "e2e/support/shell.h"

// Last: Xlib defines names (None, Status) that other headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

// Returns an empty capture when the display cannot be opened or the image cannot be fetched.
Capture screenSampledTo(int width, int height) {
    Capture result;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return result;
    const Window root = DefaultRootWindow(display);
    const int screenW = DisplayWidth(display, DefaultScreen(display));
    const int screenH = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, root, 0, 0, unsigned(screenW), unsigned(screenH), AllPlanes, ZPixmap);
    if (image != nullptr) {
        result.picture.width = std::uint32_t(width);
        result.picture.height = std::uint32_t(height);
        result.picture.pitch = std::uint32_t(width) * 4;
        result.picture.data.resize(std::size_t(result.picture.pitch) * std::uint32_t(height));
        auto* out = reinterpret_cast<std::uint32_t*>(result.picture.data.data());
        // Integer scaling keeps the source inside the screen: from 1920 to 1280 wide, x = 100
        // reads column 150 and the last, 1279, reads 1918. The top byte is forced to 0xFF,
        // whatever the X pixel holds there.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                    0xFF000000u | std::uint32_t(XGetPixel(image, x * screenW / width, y * screenH / height));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return result;
}

std::uint32_t Capture::at(int x, int y) const {
    // Outside the picture the answer is 0, which reads as black to a caller that looks at the
    // channels.
    if (x < 0 || y < 0 || x >= int(picture.width) || y >= int(picture.height)) return 0;
    // The pitch is in bytes, so the row is found on the byte pointer before x indexes whole 32-bit
    // pixels.
    return reinterpret_cast<const std::uint32_t*>(picture.data.data() + std::size_t(y) * picture.pitch)[x];
}

int Capture::count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const {
    // Clipped to the picture: a capture that never came counts nothing instead of crashing the run.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, int(picture.width));
    y1 = std::min(y1, int(picture.height));
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = at(x, y);
            n += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
        }
    }
    return n;
}

int Capture::dark(int x0, int y0, int x1, int y1) const {
    return count(x0, y0, x1, y1, [](int r, int g, int b) { return r < 0x60 && g < 0x60 && b < 0x60; });
}

int Capture::bright(int x0, int y0, int x1, int y1) const {
    return count(x0, y0, x1, y1, [](int r, int g, int b) { return r > 0xC0 && g > 0xC0 && b > 0xC0; });
}

int Capture::near(int x0, int y0, int x1, int y1, int r0, int g0, int b0) const {
    return count(x0, y0, x1, y1, [&](int r, int g, int b) {
        // The bounds are strict: for a wanted value of 100, 89 to 111 pass and 88 or 112 do not.
        return std::abs(r - r0) < 12 && std::abs(g - g0) < 12 && std::abs(b - b0) < 12;
    });
}

// The rectangle holds 620 * 40 = 24800 pixels, so less than one in a hundred has to be bright.
bool textLineShown(const Capture& c) { return c.bright(280, 585, 900, 625) > 200; }

std::filesystem::path ScreenCaptures::next() const {
    // The game writes to the first free name, as here: captures of an earlier
    // start in the same folder are passed over.
    for (int n = 0;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "image%04d.png", n);
        std::error_code ec;
        // With the error_code form a failed lookup does not throw; the name then counts as free.
        if (!std::filesystem::exists(m_folder / name, ec)) return m_folder / name;
    }
}

Capture ScreenCaptures::take() { return takeRightAfter(""); }

Capture ScreenCaptures::takeRightAfter(const std::string& actions) {
    // Must come before the key press: once the game has written the file, next() would name the
    // one after it.
    const std::filesystem::path file = next();
    if (m_window.inputLog()) {
        m_window.perform(actions);
        m_window.keyWithAlt("p");
    } else if (actions.empty()) {
        m_window.keyWithAlt("p");
    } else {
        // Without an input log, a single xdotool command runs the actions and the short-cut, so no
        // new process has to start between them. The pauses keep alt down for a moment before and
        // after the p.
        run("xdotool " + actions + " keydown alt sleep 0.02 key p sleep 0.05 keyup alt");
    }
    Capture c;
    EXPECT_TRUE(waitFor(
        [&] {
            // The file can be seen while the game is still writing it; an empty or undecodable one
            // is simply tried again at the next poll.
            const std::string png = readFile(file);
            return !png.empty() && gfx::succeeded(gfx::decodeImage(png.data(), png.size(), c.picture));
        },
        20000))
        << file;
    return c;
}

Capture ScreenCaptures::until(const std::function<bool(const Capture&)>& ready, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Capture c = take();
    // An empty capture ends the loop, as take() has already waited its full time for it. The
    // deadline is looked at between captures, so the call can outlast timeoutMs, and the last
    // capture may not satisfy `ready`: callers have to test it again.
    while (!c.empty() && !ready(c) && std::chrono::steady_clock::now() < deadline) {
        m_window.settle(200);
        c = take();
    }
    return c;
}

}  // namespace e2e

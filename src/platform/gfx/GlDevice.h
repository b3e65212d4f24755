#pragma once
// The device over OpenGL 3.3 core through SDL2, and the helper that opens an SDL
// window able to host it (the game's window manager and the tests both use it).
#include <memory>
#include <string>

#include "platform/gfx/Device.h"

namespace gfx {

// Starts SDL's video subsystem (once per call; pair with quitVideo).
bool initVideo(std::string* error);
void quitVideo();

struct WindowOptions {
    std::string title;   // UTF-8
    int x = -1, y = -1;  // -1: centred
    int width = 1280, height = 720;
    bool visible = true;
    bool resizable = false;
    bool borderless = false;
};

// Sets the OpenGL attributes the device needs and opens a window for it.
NativeWindow* createGlWindow(const WindowOptions& options, std::string* error);
void destroyGlWindow(NativeWindow* window);
// Waits the given milliseconds (device-loss retries).
void delay(int milliseconds);
// Appends a UTF-8 text to the window's title unless the title already ends with it.
void appendWindowTitle(NativeWindow* window, const std::string& suffix);
// The window's title (UTF-8); empty without a window.
std::string windowTitle(NativeWindow* window);

// The adapters are SDL's displays; devices draw with OpenGL into the window.
// Needs the video subsystem started; returns null when it is not.
std::unique_ptr<System> createGlSystem();

}  // namespace gfx

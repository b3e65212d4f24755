// Opening the window the device draws into.
#include "platform/gfx/GlDevice.h"

#include <SDL.h>

#include <algorithm>

namespace gfx {

bool initVideo(std::string* error) {
    // SDL counts the starts of a subsystem, so each successful call needs its own quitVideo.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    return true;
}

void quitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

NativeWindow* createGlWindow(const WindowOptions& o, std::string* error) {
    // SDL reads these attributes when the window is created, so they must all be set before
    // SDL_CreateWindow. The reset drops values left by an earlier window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window only receives the finished back buffer: no depth of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.borderless) flags |= SDL_WINDOW_BORDERLESS;
    // Any negative coordinate means centred, not just -1, and each axis is decided on its own.
    const int x = o.x < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.x;
    const int y = o.y < 0 ? int(SDL_WINDOWPOS_CENTERED) : o.y;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), x, y, o.width, o.height, flags);
    if (!w && error) *error = SDL_GetError();
    return w;
}

void destroyGlWindow(NativeWindow* window) {
    if (window) SDL_DestroyWindow(window);
}

// The clamp comes before the cast, since -1 as an unsigned value would wait for about 49 days.
void delay(int milliseconds) { SDL_Delay(Uint32(std::max(0, milliseconds))); }

void appendWindowTitle(NativeWindow* window, const std::string& suffix) {
    if (!window) return;
    // The length is compared first so that the subtraction below cannot wrap for a title shorter
    // than the suffix.
    const std::string title = windowTitle(window);
    // The device asks again after every mode switch and draw-size change.
    if (title.size() >= suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(), suffix) == 0)
        return;
    SDL_SetWindowTitle(window, (title + suffix).c_str());
}

// Returns a copy, so the text stays valid after SDL changes the title or destroys the window.
std::string windowTitle(NativeWindow* window) {
    const char* title = window ? SDL_GetWindowTitle(window) : nullptr;
    return title ? title : "";
}

}  // namespace gfx

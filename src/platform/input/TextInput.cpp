/*
 * Passes text entry and cursor moves on to SDL.
 */
#include "platform/input/TextInput.h"

#include <SDL.h>

namespace platform {

void startTextInput() {
    // Long compositions arrive whole, and the input method draws its own candidates.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_StartTextInput();
}

void stopTextInput() { SDL_StopTextInput(); }

bool isTextInputActive() { return SDL_IsTextInputActive() == SDL_TRUE; }

void setTextInputRect(int x, int y, int w, int h) {
    SDL_Rect r{x, y, w, h};
    SDL_SetTextInputRect(&r);
}

// The window is sought by id, then by mouse focus, then by keyboard focus. An id that matches no
// window falls through to the focus as 0 does.
void warpPointer(std::uint32_t windowId, int x, int y) {
    SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!w) w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    if (w) SDL_WarpMouseInWindow(w, x, y);
}

}  // namespace platform

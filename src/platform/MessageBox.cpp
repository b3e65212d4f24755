#include "platform/MessageBox.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Encoding.h"

namespace platform {
namespace {

// Made on first use and never destroyed, so boxes shown while the program's
// static objects are being destroyed still find it.
struct HookSlot {
    std::mutex mutex;
    MessageBoxHook hook;
};
HookSlot& hookSlot() {
    static HookSlot* slot = new HookSlot;
    return *slot;
}

MessageBoxHook currentHook() {
    HookSlot& slot = hookSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.hook;
}

const char* asChars(const char8_t* s) { return reinterpret_cast<const char*>(s); }

bool ensureVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

// The system box; the index of the pressed button, or -1 when no box could be
// shown (no display).
int present(const std::string& text, const std::string& caption, SDL_Window* owner) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, asChars(u8"閉じる")},
        {0, 1, asChars(u8"コピー")},
    };
    const SDL_MessageBoxData data = {
        SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
        owner,
        caption.c_str(),
        text.c_str(),
        SDL_arraysize(buttons),
        buttons,
        nullptr,
    };
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return -1;
    return pressed;
}

// Once the text is on the clipboard this process has to answer other
// programs' paste requests, which arrive as events: the box is then shown from
// a helper thread while this one keeps the events flowing.
int presentServingClipboard(const std::string& text, const std::string& caption, SDL_Window* owner) {
    std::atomic<bool> done{false};
    int pressed = -1;
    std::thread box([&] {
        pressed = present(text, caption, owner);
        done = true;
    });
    while (!done) {
        SDL_PumpEvents();
        SDL_Delay(15);
    }
    box.join();
    return pressed;
}

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    HookSlot& slot = hookSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.hook = std::move(hook);
}

void showMessageBox(std::string_view text, std::string_view caption, SDL_Window* owner) {
    if (MessageBoxHook hook = currentHook()) {
        while (hook(text, caption) == MessageBoxButton::Copy) setClipboardText(text);
        return;
    }
    const std::string utf8Text = sjisToUtf8(text);
    const std::string utf8Caption = sjisToUtf8(caption);
    bool copied = false;
    for (;;) {
        int pressed =
            copied ? presentServingClipboard(utf8Text, utf8Caption, owner) : present(utf8Text, utf8Caption, owner);
        if (pressed < 0) {
            std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
            std::fflush(stderr);
            return;
        }
        if (pressed != 1) return;
        copied = setClipboardText(text) || copied;
    }
}

bool setClipboardText(std::string_view text) {
    if (!ensureVideo()) return false;
    return SDL_SetClipboardText(sjisToUtf8(text).c_str()) == 0;
}

}  // namespace platform

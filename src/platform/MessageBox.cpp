#include "platform/MessageBox.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

volatile std::sig_atomic_t g_terminateRequested = 0;

void onTerminateSignal(int) { g_terminateRequested = 1; }

// While a box is open a SIGTERM or SIGINT only marks the request: the waiting
// thread then gives up on the box. The previous handlers come back afterwards.
class TerminationWatch {
public:
    TerminationWatch() {
        g_terminateRequested = 0;
        struct sigaction action {};
        action.sa_handler = onTerminateSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &m_oldTerm);
        sigaction(SIGINT, &action, &m_oldInt);
    }
    ~TerminationWatch() {
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        sigaction(SIGINT, &m_oldInt, nullptr);
    }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;
    bool requested() const { return g_terminateRequested != 0; }

private:
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
};

// What the box's thread hands back; shared, because a box given up on keeps
// its thread (and this) until the process ends.
struct BoxAnswer {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    int pressed = -1;
};

// Shows one box on a thread of its own and waits for its answer: the index of
// the pressed button (-1: none could be shown), or nothing when the program
// was asked to terminate first. Once the text is on the clipboard this process
// has to answer other programs' paste requests, which arrive as events: they
// are kept flowing while waiting.
std::optional<int> waitForBox(std::function<int()> box, const TerminationWatch& watch, bool serveClipboard) {
    auto answer = std::make_shared<BoxAnswer>();
    std::thread thread([answer, box = std::move(box)] {
        const int pressed = box();
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->pressed = pressed;
        answer->done = true;
        answer->answered.notify_all();
    });
    std::unique_lock<std::mutex> lock(answer->mutex);
    while (!answer->done && !watch.requested()) {
        answer->answered.wait_for(lock, std::chrono::milliseconds(15));
        if (serveClipboard) {
            lock.unlock();
            SDL_PumpEvents();
            lock.lock();
        }
    }
    if (!answer->done) {
        lock.unlock();
        thread.detach();  // the box stays up until the process ends
        return std::nullopt;
    }
    lock.unlock();
    thread.join();
    return answer->pressed;
}

// A termination request arrived while a box was open: the program's own quit
// path ends it when the box was not a fatal one.
void passOnTermination() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) {
    HookSlot& slot = hookSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.hook = std::move(hook);
}

bool showMessageBox(std::string_view text, std::string_view caption, SDL_Window* owner) {
    const TerminationWatch watch;
    const MessageBoxHook hook = currentHook();
    const std::string utf8Text = sjisToUtf8(text);
    const std::string utf8Caption = sjisToUtf8(caption);
    std::function<int()> box;
    if (hook) {
        box = [hook, text = std::string(text), caption = std::string(caption)] {
            return hook(text, caption) == MessageBoxButton::Copy ? 1 : 0;
        };
    } else {
        box = [utf8Text, utf8Caption, owner] { return present(utf8Text, utf8Caption, owner); };
    }
    bool copied = false;
    for (;;) {
        const std::optional<int> pressed = waitForBox(box, watch, copied);
        if (!pressed) {
            passOnTermination();
            return false;
        }
        if (*pressed < 0) {
            std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
            std::fflush(stderr);
            return true;
        }
        if (*pressed != 1) return true;
        copied = setClipboardText(text) || copied;
    }
}

bool setClipboardText(std::string_view text) {
    if (!ensureVideo()) return false;
    return SDL_SetClipboardText(sjisToUtf8(text).c_str()) == 0;
}

}  // namespace platform

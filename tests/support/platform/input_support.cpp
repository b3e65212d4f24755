/*
 * Fills SDL's event queue with hand-made events and reads them back as the program's own input
 * events. An SdlSession must be alive first, since the push functions need a running queue. Each
 * builds a zeroed event, sets the fields that matter and passes it to push; nothing reaches the
 * input code until pump or drain empties the queue, in the order pushed.
 */
#include "support/platform/input_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/input/KeyCodes.h"

namespace testsupport {

SdlSession::SdlSession() {
    // Lets joystick events through although no test window has the focus; set before SDL_Init so
    // that it holds from the start.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0)
        ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
    // Drops what SDL queued while starting, so a test's first drain is not mixed with it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

SdlSession::~SdlSession() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Quit();
}

namespace {
void push(SDL_Event& e) {
    // SDL returns 0 when a filter drops the event and a negative value on error; both fail the
    // test.
    if (SDL_PushEvent(&e) != 1) ADD_FAILURE() << "SDL_PushEvent: " << SDL_GetError();
}
}  // namespace

// Takes a DIK code, and the key symbol follows from the scancode by SDL's current layout. A pushed
// event does not change what SDL_GetKeyboardState reports.
void pushKey(int dik, bool down, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = SDL_Scancode(platform::scancodeFromDik(dik));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    push(e);
}

void pushMouseMotion(int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

void pushMouseButton(Uint8 button, bool down, int x, int y, Uint32 which) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

void pushWheel(float notches, bool flipped, Uint32 which) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    // The whole part only, cut toward zero: 0.5 notches give y 0 and preciseY 0.5.
    e.wheel.y = int(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void pushWindowEvent(Uint8 windowEvent) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    push(e);
}

void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    push(e);
}

void pushTextInput(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // One byte less than the buffer is copied, so the zeroed last byte ends the text; longer text
    // is cut.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    push(e);
}

void pushTextEditing(const std::string& utf8, int start, int length) {
    SDL_Event e{};
    // Strictly less, to leave room for the closing zero.
    if (utf8.size() < sizeof e.edit.text) {
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8.c_str(), sizeof e.edit.text - 1);
        e.edit.start = start;
        e.edit.length = length;
    } else {
        // SDL frees the text when the event has been taken.
        e.type = SDL_TEXTEDITING_EXT;
        e.editExt.text = SDL_strdup(utf8.c_str());
        e.editExt.start = start;
        e.editExt.length = length;
    }
    push(e);
}

// One event object is reused for all calls, so a sink must copy what it keeps, as drain does.
// Events that the sink pushes are taken in the same run.
void pump(const std::function<void(const platform::InputEvent&)>& sink) {
    SDL_Event e;
    platform::InputEvent ie;
    while (SDL_PollEvent(&e)) {
        if (platform::translateInputEvent(e, ie)) sink(ie);
    }
}

std::vector<platform::InputEvent> drain() {
    std::vector<platform::InputEvent> out;
    pump([&](const platform::InputEvent& e) { out.push_back(e); });
    return out;
}

// Adding 999 rounds the division up, so that scaling back with truncation gives the position
// again. For 500 it is 16384, since 16383 * 1000 / 32767 would give 499. The negative side reaches
// one further: -1000 gives -32768 and 1000 gives 32767.
Sint16 axisFor(int position) {
    // The smallest raw value (in magnitude) whose scaled value is the position.
    if (position >= 0) return Sint16((position * 32767 + 999) / 1000);
    return Sint16(-((-position * 32768 + 999) / 1000));
}

}  // namespace testsupport

#pragma once
// Drives the input classes through SDL's real event queue: tests push SDL
// events as a person's keyboard, mouse, fingers and input method would make
// them, then pump the queue into the input classes.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/input/InputEvent.h"

class InputDevice;
class IMEManager;

namespace input_support {

// SDL with events, video (the test's driver) and joysticks, started once per
// test and stopped after it.
class SdlSession {
public:
    SdlSession();
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

void pushKey(int dik, bool down, bool repeat = false);
void pushMouseMotion(int x, int y, Uint32 which = 0);
void pushMouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0);
void pushWheel(float notches, bool flipped = false, Uint32 which = 0);
void pushWindowEvent(Uint8 windowEvent);
void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1);
void pushTextInput(const std::string& utf8);
// A composition; longer ones than SDL's short event holds go as the extended event.
void pushTextEditing(const std::string& utf8, int start, int length);

// Takes every waiting SDL event, translates it and hands it on.
void pump(const std::function<void(const platform::InputEvent&)>& sink);
// Translates the waiting events and returns them.
std::vector<platform::InputEvent> drain();

// The program clock under the test's control, from 0 at the start of the
// scope; the system clock comes back at its end.
class TestClock {
public:
    TestClock();
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    // Moves the clock on and updates the program timer.
    void advance(double ms);
    // The program timer's time.
    static int now();
};

// One pass of the main loop at 30 frames a second: the waiting events go to
// the input device (and the text entry), then the polls and the short-cut
// dispatch, then the clock moves on by one frame.
void stepFrame(TestClock& clock, InputDevice& input, IMEManager* ime = nullptr, double ms = 1000.0 / 30.0);

// The SDL axis value that reads as the given position in -1000..1000.
Sint16 axisFor(int position);

}  // namespace input_support

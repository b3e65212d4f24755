#pragma once
// Drives the input classes through SDL's real event queue: tests push SDL
// events as a person's keyboard, mouse, fingers and input method would make
// them, then pump the queue into the input classes.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/input/InputEvent.h"

namespace testsupport {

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

// The SDL axis value that reads as the given position in -1000..1000.
Sint16 axisFor(int position);

}  // namespace testsupport

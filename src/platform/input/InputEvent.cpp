/*
 * Translates one SDL event into the program's own input event and reports whether there is
 * anything to handle. Events that SDL makes up from another device, mouse from touch or touch from
 * mouse, are dropped so that one action is not seen twice. When the result is false, the output
 * may be partly filled and must be ignored.
 */
#include "platform/input/InputEvent.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/input/KeyCodes.h"

namespace platform {
namespace {

MouseButton mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        default:
            return MouseButton::None;
    }
}

bool finger(const SDL_TouchFingerEvent& f, InputEventType type, InputEvent& out) {
    if (f.touchId == SDL_MOUSE_TOUCHID) return false;
    out.type = type;
    out.finger = f.fingerId;
    // SDL gives finger positions as fractions of the window, unlike the mouse positions below,
    // which are in window coordinates.
    out.fingerX = f.x;
    out.fingerY = f.y;
    return true;
}

}  // namespace

// The event is not const because extended text editing events own memory that is freed here;
// translate each such event once, as its text is gone afterwards.
bool translateInputEvent(SDL_Event& e, InputEvent& out) {
    out = InputEvent{};
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int dik = dikFromScancode(e.key.keysym.scancode);
            // Keys without a code in the table are dropped, since 0 stands for no key.
            if (dik == 0) return false;
            out.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
            out.key = dik;
            out.repeat = e.key.repeat != 0;
            return true;
        }
        case SDL_MOUSEMOTION:
            // This motion was made from a touch, which arrives as a finger event as well.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            out.type = InputEventType::MouseMotion;
            out.x = e.motion.x;
            out.y = e.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;
            out.button = mouseButton(e.button.button);
            // Buttons beyond the five known ones are not reported.
            if (out.button == MouseButton::None) return false;
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseButtonDown : InputEventType::MouseButtonUp;
            out.x = e.button.x;
            out.y = e.button.y;
            return true;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // Smooth wheels and touchpads report fractions of a notch; the whole count serves when
            // no precise value is given.
            float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
            // With reversed scrolling SDL delivers the opposite sign, so it is turned back.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // One notch is 120 units: 0.25 of a notch gives 30, while 0.004 rounds to 0 and is
            // dropped below.
            out.wheel = int(std::lround(notches * 120.0f));
            if (out.wheel == 0) return false;
            out.type = InputEventType::MouseWheel;
            return true;
        }
        case SDL_FINGERDOWN:
            return finger(e.tfinger, InputEventType::FingerDown, out);
        case SDL_FINGERUP:
            return finger(e.tfinger, InputEventType::FingerUp, out);
        case SDL_FINGERMOTION:
            return finger(e.tfinger, InputEventType::FingerMotion, out);
        case SDL_TEXTINPUT:
            out.type = InputEventType::TextInput;
            // The length is bounded by the array, so a text that fills it without a terminator is
            // not read past its end.
            out.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
            return !out.text.empty();
        case SDL_TEXTEDITING:
            out.type = InputEventType::TextEditing;
            out.text.assign(e.edit.text, strnlen(e.edit.text, sizeof e.edit.text));
            out.start = e.edit.start;
            out.length = e.edit.length;
            // Reported even when the text is empty, unlike typed text: an empty composition tells
            // the receiver to remove the one it shows.
            return true;
        case SDL_TEXTEDITING_EXT:
            out.type = InputEventType::TextEditing;
            // SDL allocates this text and leaves freeing it to the receiver. It is copied first,
            // and the pointer is cleared so that nothing frees or reads it again.
            if (e.editExt.text) {
                out.text = e.editExt.text;
                SDL_free(e.editExt.text);
                e.editExt.text = nullptr;
            }
            out.start = e.editExt.start;
            out.length = e.editExt.length;
            return true;
        case SDL_WINDOWEVENT:
            // Other window events are not input and are left to the caller.
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = InputEventType::FocusGained;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = InputEventType::FocusLost;
                    return true;
                case SDL_WINDOWEVENT_LEAVE:
                    out.type = InputEventType::MouseLeave;
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

}  // namespace platform

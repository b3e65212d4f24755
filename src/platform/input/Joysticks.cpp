/*
 * Keeps one open SDL handle for each controller taken up and turns SDL's raw values into readings
 * of a fixed size. Opening fills the device list; after that the caller refreshes SDL's state once
 * a frame and then reads controllers by index. A controller that is unplugged keeps its slot and
 * its GUID, by which a later read can find it again, so indices hold until the list is opened anew
 * or closed.
 */
#include "platform/input/Joysticks.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

Joysticks::~Joysticks() { close(); }

bool Joysticks::open(int maxCount, std::vector<std::string>* skipped) {
    // Opening twice starts over, so one close always matches one start of the subsystem.
    close();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    m_subsystem = true;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && int(m_devices.size()) < maxCount; ++i) {
        SDL_Joystick* j = SDL_JoystickOpen(i);
        if (!j) {
            if (skipped) {
                const char* name = SDL_JoystickNameForIndex(i);
                skipped->push_back(std::string(name ? name : "?") + ": " + SDL_GetError());
            }
            continue;
        }
        Device d;
        d.handle = j;
        SDL_JoystickGUID guid = SDL_JoystickGetGUID(j);
        // The GUID is copied because reacquire needs it once the controller itself is gone.
        std::memcpy(d.guid, guid.data, sizeof d.guid);
        const char* name = SDL_JoystickName(j);
        d.info.name = name ? name : "";
        d.info.buttons = SDL_JoystickNumButtons(j);
        d.info.axes = SDL_JoystickNumAxes(j);
        d.info.hats = SDL_JoystickNumHats(j);
        m_devices.push_back(std::move(d));
    }
    return true;
}

void Joysticks::close() {
    // Handles go back before the subsystem they belong to is shut down.
    for (Device& d : m_devices)
        if (d.handle) SDL_JoystickClose(d.handle);
    m_devices.clear();
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        m_subsystem = false;
    }
}

void Joysticks::update() {
    if (m_subsystem) SDL_JoystickUpdate();
}

// Each sign has its own divisor because the negative side is one step longer: -32768 gives -1000
// and 32767 gives 1000. The division drops fractions towards zero, so 16384 gives 500 and 32 gives
// 0.
int Joysticks::scaleAxis(int v) {
    // SDL reports -32768..32767; both ends reach the full range.
    int scaled = v >= 0 ? v * 1000 / 32767 : v * 1000 / 32768;
    return std::clamp(scaled, -1000, 1000);
}

std::uint32_t Joysticks::povAngle(int hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return 0xFFFFFFFFu;
    }
}

bool Joysticks::reacquire(Device& d) {
    // Look for the same kind of controller among those attached and not in use.
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(i);
        if (std::memcmp(guid.data, d.guid, sizeof d.guid) != 0) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        // Two controllers of one kind can share a GUID, so the instance id tells them apart. A
        // slot whose handle is detached does not count as a user.
        bool inUse = std::any_of(m_devices.begin(), m_devices.end(), [&](const Device& o) {
            return o.handle && SDL_JoystickGetAttached(o.handle) && SDL_JoystickInstanceID(o.handle) == id;
        });
        if (inUse) continue;
        SDL_Joystick* j = SDL_JoystickOpen(i);
        if (!j) continue;
        // The old handle is closed only once the new one is open, so the slot never holds a null
        // handle.
        SDL_JoystickClose(d.handle);
        d.handle = j;
        return true;
    }
    return false;
}

bool Joysticks::read(int i, JoystickReading& out) {
    out = JoystickReading{};
    if (i < 0 || i >= count()) return false;
    Device& d = m_devices[i];
    if (!SDL_JoystickGetAttached(d.handle)) {
        reacquire(d);
        return false;  // like a lost device, it reads as all up this time
    }
    // Counts are cut to the size of the reading; axes, hats and buttons the controller lacks keep
    // the defaults set above.
    int axes = std::min(SDL_JoystickNumAxes(d.handle), 8);
    for (int a = 0; a < axes; ++a) out.axes[a] = scaleAxis(SDL_JoystickGetAxis(d.handle, a));
    int hats = std::min(SDL_JoystickNumHats(d.handle), 4);
    for (int h = 0; h < hats; ++h) out.pov[h] = povAngle(SDL_JoystickGetHat(d.handle, h));
    int buttons = std::min(SDL_JoystickNumButtons(d.handle), 32);
    for (int b = 0; b < buttons; ++b) out.buttons[b] = SDL_JoystickGetButton(d.handle, b) ? 0x80 : 0;
    return true;
}

}  // namespace platform

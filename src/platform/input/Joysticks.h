#pragma once
// Game controllers through SDL's joystick interface, read the way DirectInput
// reads them: axes 0-5 are X, Y, Z, Rx, Ry, Rz and axes 6-7 the two sliders,
// scaled to -1000..1000; each hat is a point-of-view angle in hundredths of a
// degree clockwise from north (0xFFFFFFFF centred); buttons are 0x80 while down.

#include <cstdint>
#include <string>
#include <vector>

struct _SDL_Joystick;

namespace platform {

struct JoystickReading {
    std::int32_t axes[8] = {};  // X, Y, Z, Rx, Ry, Rz, slider 0, slider 1
    std::uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::uint8_t buttons[32] = {};
};

struct JoystickInfo {
    std::string name;  // UTF-8
    int buttons = 0;
    int axes = 0;
    int hats = 0;
};

class Joysticks {
public:
    Joysticks() = default;
    Joysticks(const Joysticks&) = delete;
    Joysticks& operator=(const Joysticks&) = delete;
    ~Joysticks();

    // Opens the attached controllers, at most maxCount, in SDL's order. False
    // when SDL's joystick support cannot be started. A controller that cannot be
    // opened is left out and named in skipped.
    bool open(int maxCount, std::vector<std::string>* skipped = nullptr);
    void close();

    int count() const { return int(m_devices.size()); }
    const JoystickInfo& info(int i) const { return m_devices[i].info; }

    // Brings SDL's view of every controller up to date; call once before reading.
    void update();
    // Reads controller i. False when it is lost (unplugged): out is then all
    // centred, and the controller is taken up again when it comes back.
    bool read(int i, JoystickReading& out);

    // The axis position that a raw SDL axis value gives, -1000..1000.
    static int scaleAxis(int sdlValue);
    // The point-of-view angle of an SDL hat position.
    static std::uint32_t povAngle(int sdlHat);

private:
    struct Device {
        _SDL_Joystick* handle = nullptr;
        std::uint8_t guid[16] = {};
        JoystickInfo info;
    };
    bool reacquire(Device& d);

    std::vector<Device> m_devices;
    bool m_subsystem = false;
};

}  // namespace platform

#pragma once
// A debugging record of the input the game takes, for drivers that play it from
// outside (the end-to-end tests): one line a frame, its number followed by what
// changed in what that frame read. A driver sends an event, waits for the frame
// that shows it taken, and only then sends the next one, so no press, release or
// click ever falls between frames, however slowly the machine runs the game.
//
//   <frame> [down <key>]... [up <key>]... [at <x>,<y> | out] [<button> down|up]... [wheel <n>]
//
// Keys are scan codes in hex as the frame reads them (a key tapped inside one
// frame reads down in that frame and up in the next; a modifier reads down one
// frame after its release); the pointer's place is in window coordinates, "out"
// when it is not over the window; buttons are left, right, x1 and x2.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Logger;

// What one frame read.
struct InputReading {
    std::array<std::uint8_t, 256> keys{};  // bit 7: down
    bool inWindow = false;
    int x = 0, y = 0;
    bool left = false, right = false, x1 = false, x2 = false;
    int wheel = 0;
};

class InputLog {
public:
    // Without a path nothing is written; line() still numbers the frames.
    explicit InputLog(const std::string& path = "");
    ~InputLog();
    InputLog(const InputLog&) = delete;
    InputLog& operator=(const InputLog&) = delete;

    // Records the next frame's reading.
    void frame(const InputReading& now);
    // The next frame's line, against the reading of the frame before it.
    std::string line(const InputReading& now);

private:
    std::unique_ptr<Logger> m_log;
    InputReading m_last;
    long m_frame = 0;
};

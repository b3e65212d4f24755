#pragma once
// The game's own record of the input each frame took (its MIREVA_INPUT_LOG: one
// line a frame, see src/input/InputLog.h), read as it grows. The drivers send an
// event and wait here until a frame shows it taken before they send the next,
// so that nothing they do depends on how fast the machine runs the game.
#include <sys/types.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace e2e {

class InputLog {
public:
    InputLog(std::filesystem::path path, pid_t game) : m_path(std::move(path)), m_game(game) {}

    // Takes in the lines the game has written since the last look.
    void refresh();
    // Reads a whole text of lines, as refresh does with the file's new part.
    void take(const std::string& lines);

    // The last frame the game has recorded (0 before any).
    long frame() const { return m_frame; }
    // How often the key (a scan code) went down or up, and the frame it last did.
    int keyChanges(int key, bool down) const { return m_keys[std::size_t(key & 0xFF)].changes[down]; }
    long keyFrame(int key, bool down) const { return m_keys[std::size_t(key & 0xFF)].frame[down]; }
    // The same over every key.
    int anyKeyChanges(bool down) const { return m_anyKey.changes[down]; }
    long anyKeyFrame(bool down) const { return m_anyKey.frame[down]; }
    // How often the button ("left", "right", "x1", "x2") went down or up.
    int buttonChanges(const std::string& button, bool down) const;
    int wheelTurns() const { return m_wheelTurns; }
    // The pointer as the last frame that moved it saw it, in window coordinates.
    bool pointerAt(int x, int y) const { return m_inWindow && m_x == x && m_y == y; }

    // Looks every few milliseconds until the condition holds (true), the game has ended (false),
    // or the time is up (false, and a failed check that names `what`).
    bool waitUntil(const std::function<bool()>& condition, const std::string& what, int timeoutMs = 60000);
    // Waits until the game has recorded the frame.
    bool waitForFrame(long frame, const std::string& what) {
        return waitUntil([&] { return m_frame >= frame; }, what);
    }
    bool gameEnded() const;
    const std::filesystem::path& path() const { return m_path; }

private:
    struct Changes {
        std::array<int, 2> changes{};
        std::array<long, 2> frame{};
        void add(bool down, long at) { ++changes[down], frame[down] = at; }
    };
    void takeLine(const std::string& line);

    std::filesystem::path m_path;
    pid_t m_game;
    std::uintmax_t m_offset = 0;
    std::string m_partial;
    long m_frame = 0;
    std::array<Changes, 256> m_keys{};
    Changes m_anyKey;
    std::map<std::string, Changes> m_buttons;
    int m_wheelTurns = 0;
    bool m_inWindow = false;
    int m_x = 0, m_y = 0;
};

// The scan code the game reads for an xdotool key name ("Return", "alt", "F5", "x"); 0 when this
// table does not know it.
int scanCode(const std::string& keyName);

// Game frames (30 a second) in a span of game time: at least one.
inline long framesIn(int ms) { return ms <= 0 ? 1 : (long(ms) * 30 + 999) / 1000; }

}  // namespace e2e

/*
 * Follows the input log while the game writes it and turns its lines into a current frame, a
 * pointer place and running counts of key, button and wheel changes. refresh() reads what was
 * added, take() cuts it into whole lines and takeLine() records them. Nothing moves on without
 * refresh(), which waitUntil() calls before each look at its condition. To see a new event, a
 * caller notes a count before sending it and waits for the count to grow.
 */
#include "e2e/support/input_log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "e2e/support/shell.h"

namespace e2e {

void InputLog::refresh() {
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    const auto size = std::uintmax_t(in.tellg());
    if (size < m_offset) *this = InputLog(m_path, m_game);  // written anew by a new start
    if (size == m_offset) return;
    in.seekg(std::streamoff(m_offset));
    std::string added(size - m_offset, '\0');
    in.read(added.data(), std::streamsize(added.size()));
    // Only bytes really read move the offset, so a short read is made up by the next refresh.
    added.resize(std::size_t(in.gcount()));
    m_offset += added.size();
    take(added);
}

void InputLog::take(const std::string& lines) {
    m_partial += lines;
    std::size_t start = 0;
    // Only whole lines: the game may be half-way through writing the last one.
    for (std::size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1)
        takeLine(m_partial.substr(start, end - start));
    // An unfinished tail such as "120 down 1" stays here until the rest of its line comes.
    m_partial.erase(0, start);
}

// A line is a frame number and then its events, as in "120 down 1c at 640,360"; one that does not
// begin with a number is skipped.
void InputLog::takeLine(const std::string& line) {
    std::istringstream in(line);
    long frame = 0;
    if (!(in >> frame)) return;
    m_frame = frame;
    for (std::string word; in >> word;) {
        if (word == "down" || word == "up") {
            std::string code;
            in >> code;
            // The code is hexadecimal, and the mask keeps the index within 0 to 255.
            const int key = int(std::strtol(code.c_str(), nullptr, 16)) & 0xFF;
            m_keys[std::size_t(key)].add(word == "down", frame);
            m_anyKey.add(word == "down", frame);
        } else if (word == "at") {
            char comma = 0;
            in >> m_x >> comma >> m_y;
            m_inWindow = true;
        } else if (word == "out") {
            m_inWindow = false;
        } else if (word == "wheel") {
            int turn = 0;
            in >> turn;
            ++m_wheelTurns;
        } else {
            // Any other word is taken as a button's name with its state after it.
            std::string state;
            in >> state;
            m_buttons[word].add(state == "down", frame);
        }
    }
}

int InputLog::buttonChanges(const std::string& button, bool down) const {
    const auto it = m_buttons.find(button);
    // The bool is the index: 0 counts releases, 1 presses.
    return it == m_buttons.end() ? 0 : it->second.changes[down];
}

bool InputLog::gameEnded() const {
    // A zombie (ended, not yet waited for) counts as ended; the test's Process reaps it.
    const std::string stat = readFile("/proc/" + std::to_string(m_game) + "/stat");
    // The process name stands in parentheses and may hold a ')' itself, so the last one is sought;
    // the state letter is two characters on, the S in "42 (mireva) S".
    const std::size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] == 'Z' || stat[paren + 2] == 'X';
}

// The condition is tried at least once, even with no time allowed. Running out of time records a
// test failure, while a game that has ended just gives false.
bool InputLog::waitUntil(const std::function<bool()>& condition, const std::string& what, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (int looks = 0;; ++looks) {
        refresh();
        if (condition()) return true;
        // The game is not asked after every look: the file tells first.
        if (looks % 50 == 49 && gameEnded()) return false;
        if (std::chrono::steady_clock::now() >= deadline) break;
        sleepMs(3);
    }
    ADD_FAILURE() << "the game did not take " << what << " in " << timeoutMs / 1000 << " s (its last frame " << m_frame
                  << ", " << m_path << ")";
    return false;
}

// Takes names in any case and gives 0 for one it does not know, which GameWindow::sendKeys then
// counts among all the keys' changes.
int scanCode(const std::string& keyName) {
    static const std::map<std::string, int> names = {
        {"escape", 0x01},    {"minus", 0x0c},     {"equal", 0x0d},     {"backspace", 0x0e}, {"tab", 0x0f},
        {"return", 0x1c},    {"ctrl", 0x1d},      {"control_l", 0x1d}, {"shift", 0x2a},     {"shift_l", 0x2a},
        {"comma", 0x33},     {"period", 0x34},    {"slash", 0x35},     {"shift_r", 0x36},   {"alt", 0x38},
        {"alt_l", 0x38},     {"space", 0x39},     {"f11", 0x57},       {"f12", 0x58},       {"kp_enter", 0x9c},
        {"control_r", 0x9d}, {"alt_r", 0xb8},     {"home", 0xc7},      {"up", 0xc8},        {"prior", 0xc9},
        {"page_up", 0xc9},   {"left", 0xcb},      {"right", 0xcd},     {"end", 0xcf},       {"down", 0xd0},
        {"next", 0xd1},      {"page_down", 0xd1}, {"insert", 0xd2},    {"delete", 0xd3},
    };
    std::string name;
    for (char c : keyName) name += char(std::tolower(static_cast<unsigned char>(c)));
    if (const auto it = names.find(name); it != names.end()) return it->second;
    // Letters and digits in their rows of the keyboard, F1 to F10 in theirs.
    static const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int rowStart[] = {0x02, 0x10, 0x1e, 0x2c};
    if (name.size() == 1) {
        for (int r = 0; r < 4; ++r) {
            // Codes run on along a row: "e" is third in the second, so 0x10 + 2 = 0x12.
            if (const auto at = rows[r].find(name[0]); at != std::string::npos) return rowStart[r] + int(at);
        }
    }
    if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        const int n = std::atoi(name.c_str() + 1);
        // F5 gives 0x3b + 4 = 0x3f; F11 and F12 do not follow on from F10 and come from the table.
        if (n >= 1 && n <= 10) return 0x3b + n - 1;
    }
    return 0;
}

}  // namespace e2e

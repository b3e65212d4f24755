/*
 * Writes one text line per frame from the difference between two input readings. The new reading
 * is compared with m_last, key changes are appended before pointer changes, and the reading then
 * becomes the base for the next frame. The line is built and the frame counted even when no path
 * was given and nothing is written.
 */
#include "input/InputLog.h"

#include <cstdio>

#include "core/Logger.h"

namespace {

constexpr std::size_t kLineBuffer = 4096;

void addKeys(std::string& out, const InputReading& before, const InputReading& now) {
    // Presses come before releases: when 1e is released and 1f pressed in one frame, the text is "
    // down 1f up 1e".
    for (int down = 1; down >= 0; --down) {
        for (int key = 0; key < 256; ++key) {
            const bool was = (before.keys[key] & 0x80) != 0, is = (now.keys[key] & 0x80) != 0;
            if (was == is || is != (down == 1)) continue;
            char text[16];
            std::snprintf(text, sizeof text, " %s %02x", is ? "down" : "up", key);
            out += text;
        }
    }
}

void addPointer(std::string& out, const InputReading& before, const InputReading& now) {
    if (now.inWindow != before.inWindow || (now.inWindow && (now.x != before.x || now.y != before.y))) {
        out += now.inWindow ? " at " + std::to_string(now.x) + "," + std::to_string(now.y) : std::string(" out");
    }
    const struct {
        const char* name;
        bool was, is;
    } buttons[] = {{"left", before.left, now.left},
                   {"right", before.right, now.right},
                   {"x1", before.x1, now.x1},
                   {"x2", before.x2, now.x2}};
    for (const auto& b : buttons) {
        if (b.was != b.is) out += std::string(" ") + b.name + (b.is ? " down" : " up");
    }
    // A wheel turn is an amount per frame, not a state, so two equal turns in consecutive frames
    // are both written.
    if (now.wheel != 0) out += " wheel " + std::to_string(now.wheel);
}

}  // namespace

InputLog::InputLog(const std::string& path) {
    if (!path.empty()) m_log = std::make_unique<Logger>(path, true, kLineBuffer);
}

InputLog::~InputLog() = default;

std::string InputLog::line(const InputReading& now) {
    std::string out = std::to_string(++m_frame);
    addKeys(out, m_last, now);
    addPointer(out, m_last, now);
    m_last = now;
    return out;
}

void InputLog::frame(const InputReading& now) {
    const std::string text = line(now);
    if (m_log) m_log->writeLine(text);
}

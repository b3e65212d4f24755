#pragma once
// The displays and their full-screen modes, asked of the same display system
// that the game draws through (SDL's displays, numbered as the game numbers
// its "window/adapter").
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace gfx {
class System;
}

namespace config {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

class DisplayInfo {
public:
    // Asks the given system, which is not owned; null: there are no displays.
    explicit DisplayInfo(gfx::System* system);

    // One "%d:%s" (number, display name) per display, in display order.
    QStringList getAdapters() const;
    // The 32-bit modes of the display whose aspect ratio (width * 100 / height,
    // truncated) is that of its desktop, in the system's order; none when the
    // desktop mode cannot be read.
    std::vector<DisplayMode> getModes(int adapter) const;

private:
    gfx::System* m_system;
};

// A full-screen mode as the size list keeps it: the width, and the height in
// bits 0-19 with the refresh rate in bits 20-31.
struct ModeEntry {
    static constexpr int kMaxHeight = (1 << 20) - 1;
    static constexpr int kMaxRefresh = (1 << 12) - 1;

    std::int32_t width = 0;
    std::int32_t packed = 0;

    // False when the mode does not fit the packing.
    static bool fits(const DisplayMode& m) {
        return m.height >= 0 && m.height <= kMaxHeight && m.refreshRate >= 0 && m.refreshRate <= kMaxRefresh;
    }
    static ModeEntry of(const DisplayMode& m) {
        return {m.width, static_cast<std::int32_t>(static_cast<std::uint32_t>(m.height) |
                                                   static_cast<std::uint32_t>(m.refreshRate) << 20)};
    }
    int height() const { return static_cast<int>(static_cast<std::uint32_t>(packed) & kMaxHeight); }
    int refreshRate() const { return static_cast<int>(static_cast<std::uint32_t>(packed) >> 20); }
};

}  // namespace config

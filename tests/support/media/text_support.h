#pragma once
// Helpers of the text tests: a surface with guard bytes around it, fonts found
// through fontconfig only, a "config.ini" store in memory, and message boxes
// echoed to stderr for death tests.
#include <memory>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "graphics/GlyphBlitter.h"
#include "platform/gfx/Device.h"
#include "support/scoped_global.h"

class TextProperty;

namespace testsupport {

// A lockable surface with a frame of guard bytes around its pixels (one pixel
// column each side of every row, one row above and below), to see any write
// outside it. 32-bit or 16-bit pixels by format.
class GuardedSurface : public gfx::Surface {
public:
    static constexpr uint8_t kGuard = 0xAB;

    GuardedSurface(int width, int height, gfx::Format format = gfx::FMT_A8R8G8B8);

    void release() override {}
    gfx::SurfaceDesc getDesc() const override;
    gfx::Result lockRect(gfx::LockedRect& out, const gfx::Rect* area, uint32_t flags) override;
    gfx::Result unlockRect() override;

    BlitSurface blit() { return BlitSurface{row(0), m_pitch, m_width, m_height}; }
    uint32_t at(int x, int y);
    void fill(uint32_t value);
    // Pixels that are not 0.
    int written();
    bool guardsIntact() const;
    bool isLocked() const { return m_locked; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    uint8_t* row(int y) { return m_bytes.data() + static_cast<std::ptrdiff_t>(y + 1) * m_pitch + m_bpp; }

    gfx::Format m_format;
    int m_width, m_height, m_bpp, m_pitch;
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// For its lifetime fonts are found through fontconfig only (no "fonts"
// folder beside the test program, no folder walks).
class FontconfigOnly {
public:
    FontconfigOnly();
    ~FontconfigOnly();
};

// For its lifetime g_config is a store parsed from the ini text.
class ConfigScope {
public:
    explicit ConfigScope(const std::string& iniText);
    ~ConfigScope();
    TextProperty& store() { return *m_store; }

private:
    std::unique_ptr<TextProperty> m_store;
    ScopedGlobal<TextProperty> m_configScope{g_config};
};

// Message boxes go to stderr as "caption|text" in UTF-8 (for death tests),
// and are answered with "閉じる".
void echoTextBoxesToStderr();
// Message boxes are collected as "caption|text" (Shift-JIS) and answered.
void collectTextBoxes(std::vector<std::string>* boxes);
void restoreTextBoxes();

}  // namespace testsupport

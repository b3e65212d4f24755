/*
 * Supplies text tests with a surface that reveals stray writes, temporary font search and config
 * settings, and message box hooks that answer at once. GuardedSurface holds its pixels and guard
 * frame in one buffer, so a write just past an edge lands in guard bytes. A hook stays installed
 * until another replaces it or restoreTextBoxes() is called.
 */
#include "support/media/text_support.h"

#include <cstdio>
#include <cstring>

#include "core/Globals.h"
#include "core/TextProperty.h"
#include "graphics/FreeType.h"
#include "platform/Encoding.h"
#include "platform/MessageBox.h"

namespace testsupport {

// The members are initialised in declaration order, which matters because m_bpp feeds m_pitch and
// both feed the buffer. A 4 x 2 surface with 4-byte pixels has a pitch of 24 and 96 bytes, its
// first pixel at byte 28.
GuardedSurface::GuardedSurface(int width, int height, gfx::Format format)
    : m_format(format),
      m_width(width),
      m_height(height),
      m_bpp(blitBytesPerPixel(blitLayoutFor(format))),
      m_pitch((width + 2) * m_bpp),
      m_bytes(static_cast<std::size_t>(m_pitch) * (height + 2), kGuard) {
    // The buffer starts as guard bytes throughout; this clears the pixels only, so written()
    // counts from 0.
    fill(0);
}

gfx::SurfaceDesc GuardedSurface::getDesc() const {
    gfx::SurfaceDesc d;
    d.format = m_format;
    d.width = static_cast<uint32_t>(m_width);
    d.height = static_cast<uint32_t>(m_height);
    return d;
}

gfx::Result GuardedSurface::lockRect(gfx::LockedRect& out, const gfx::Rect* area, uint32_t) {
    // Only whole-surface locks are accepted, one at a time; a refused lock leaves out unchanged.
    if (m_locked || area != nullptr) return gfx::ERR_INVALIDCALL;
    m_locked = true;
    out.bits = row(0);
    out.pitch = m_pitch;
    return gfx::OK;
}

gfx::Result GuardedSurface::unlockRect() {
    if (!m_locked) return gfx::ERR_INVALIDCALL;
    m_locked = false;
    return gfx::OK;
}

uint32_t GuardedSurface::at(int x, int y) {
    if (m_bpp == 4) return reinterpret_cast<uint32_t*>(row(y))[x];
    return reinterpret_cast<uint16_t*>(row(y))[x];
}

void GuardedSurface::fill(uint32_t value) {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (m_bpp == 4) reinterpret_cast<uint32_t*>(row(y))[x] = value;
            else reinterpret_cast<uint16_t*>(row(y))[x] = static_cast<uint16_t>(value);
        }
    }
}

int GuardedSurface::written() {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) n += at(x, y) != 0;
    return n;
}

bool GuardedSurface::guardsIntact() const {
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        // Turns a byte offset back into pixel coordinates, the frame being at -1 and at the width
        // or height. In a 4 x 2 surface with 4-byte pixels, byte 28 gives (0, 0) and byte 44 gives
        // x = 4, the right guard column.
        const int y = static_cast<int>(i / m_pitch) - 1;
        const int x = static_cast<int>(i % m_pitch) / m_bpp - 1;
        const bool inside = y >= 0 && y < m_height && x >= 0 && x < m_width;
        if (!inside && m_bytes[i] != kGuard) return false;
    }
    return true;
}

FontconfigOnly::FontconfigOnly() {
    platform::FontSearch s;
    s.useFontconfig = true;
    setFontSearch(s);
}

FontconfigOnly::~FontconfigOnly() { resetFontSearch(); }

ConfigScope::ConfigScope(const std::string& iniText)
    : m_store(std::make_unique<TextProperty>(iniText.data(), iniText.size())) {
    m_configScope.set(m_store.get());
}

// Defined here, where TextProperty is a complete type, as unique_ptr needs to delete the store.
ConfigScope::~ConfigScope() = default;

void echoTextBoxesToStderr() {
    platform::setMessageBoxHook([](std::string_view text, std::string_view caption) {
        const std::string line = platform::sjisToUtf8(caption) + "|" + platform::sjisToUtf8(text) + "\n";
        std::fputs(line.c_str(), stderr);
        return platform::MessageBoxButton::Close;
    });
}

void collectTextBoxes(std::vector<std::string>* boxes) {
    // The hook holds the raw pointer, so the vector must outlive it.
    platform::setMessageBoxHook([boxes](std::string_view text, std::string_view caption) {
        boxes->push_back(std::string(caption) + "|" + std::string(text));
        return platform::MessageBoxButton::Close;
    });
}

void restoreTextBoxes() { platform::setMessageBoxHook(nullptr); }

}  // namespace testsupport

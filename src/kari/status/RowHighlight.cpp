/*
 * Turns one phase into two alphas that rise and fall in a triangle, each put above a fixed colour
 * in the top byte. Both draw calls read the same phase, and advance() moves it on afterwards.
 */
#include "kari/status/RowHighlight.h"

#include "graphics/DirectGraphic.h"

namespace {
constexpr int kHalf = 64;
}

// Phase 0 gives 64, 64 gives 128 and 128 gives 64 again, so the restart at 0 makes no jump.
int RowHighlight::fillAlpha(float phase) {
    const int p = int(phase);
    return p < kHalf ? p + 64 : 192 - p;
}

int RowHighlight::outlineAlpha(float phase) {
    const int p = int(phase);
    return p < kHalf ? 191 + p : 319 - p;
}

void RowHighlight::drawFill(DirectGraphic& graphics, int x, int y, int w, int h) const {
    graphics.drawRect(x, y, w, h, uint32_t(fillAlpha(m_phase)) << 24 | kFill, true);
}

void RowHighlight::drawOutline(DirectGraphic& graphics, int x, int y, int w, int h) const {
    graphics.drawRect(x, y, w, h, uint32_t(outlineAlpha(m_phase)) << 24 | kOutline, false);
}

// At 0.5 a call, the phase reaches 128 after 256 calls and the next call restarts it.
void RowHighlight::advance(int row) {
    if (row != m_row || m_phase >= kPeriod) {
        m_row = row;
        m_phase = 0.0f;
        return;
    }
    m_phase += kStep;
}

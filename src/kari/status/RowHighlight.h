#pragma once
// The pulsing highlight of the selected row in the equipment, skill slot and
// orders tabs: a blue fill under the text and a white outline over it, whose
// alphas rise and fall with a phase that restarts when the row changes.
#include <cstdint>

class DirectGraphic;

class RowHighlight {
public:
    static constexpr uint32_t kFill = 0x4080FF, kOutline = 0xFFFFFF;
    static constexpr float kStep = 0.5f, kPeriod = 128.0f;

    // Fill alpha p + 64 rising to 128, then 192 - p.
    static int fillAlpha(float phase);
    // Outline alpha 191 + p rising to 255, then 319 - p.
    static int outlineAlpha(float phase);

    void drawFill(DirectGraphic& graphics, int x, int y, int w, int h) const;
    void drawOutline(DirectGraphic& graphics, int x, int y, int w, int h) const;
    // Once a drawn frame, with the row shown in it.
    void advance(int row);
    float getPhase() const { return m_phase; }

private:
    float m_phase = 0.0f;
    int m_row = -1;
};

#pragma once
// The column of member panels of the item and skill use pages: for each of
// the first four members a frame with the small face, the name plate and the
// labels of the figures, the figures themselves (level, HP, MP, experience),
// and which panel the pointer is over. One panel may be tinted as chosen.
#include <cstdint>

#include "kari/status/StatusContext.h"

class WindowImageDraw;

class PartyPanels {
public:
    static constexpr int kMaxMembers = 4;
    static constexpr int kY = 15, kPitch = 160, kWidth = 440, kHeight = 150;
    static constexpr uint32_t kChosenTint = 0xFFFFCCCC;

    // Panels at x, the figures' labels at labelsX and their first column of digits at figuresX.
    PartyPanels(const StatusContext& context, int x, int labelsX, int figuresX)
        : m_context(context), m_x(x), m_labelsX(labelsX), m_figuresX(figuresX) {}

    int count() const;
    // Adds the panels' frames to the skin, the chosen one (or none, -1) tinted.
    void layoutFrames(WindowImageDraw& frames, int chosen) const;
    // Puts the faces, plates and labels into the sheet as its static images.
    void placeSprites() const;
    // Draws the digits now and queues the texts on the shared renderer.
    void drawFigures() const;
    // The panel under the pointer, -1 for none.
    int panelUnderPointer() const;

private:
    StatusContext m_context;
    int m_x, m_labelsX, m_figuresX;
};

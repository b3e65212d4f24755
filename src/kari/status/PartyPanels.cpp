/*
 * Turns the first party members into a stacked column of panels. Sprites, figures and hit test
 * loop up to count() and step by kPitch, so a panel's pictures, digits and pointer area stay
 * aligned. Frames and sprites are added to images that the page owns and draws, while
 * drawFigures() reads the members' values anew at each call.
 */
#include "kari/status/PartyPanels.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "graphics/NumberDraw.h"
#include "graphics/WindowImageDraw.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kFiguresTop = 30, kMaxColumn = 100;
}  // namespace

int PartyPanels::count() const { return std::min(int(m_context.kari.getParty().size()), kMaxMembers); }

// Appends to the skin's vertices without clearing them, so a page can lay out its own frames in
// the same image. The page must clear them before a new layout.
void PartyPanels::layoutFrames(WindowImageDraw& frames, int chosen) const {
    auto& vertices = frames.getVertices();
    for (int k = 0; k < count(); ++k)
        frames.layout(vertices, m_x, kY + kPitch * k, kWidth, kHeight, k == chosen ? kChosenTint : kWhite);
}

void PartyPanels::placeSprites() const {
    TexturePackerGUI& sheet = *m_context.sheet;
    const auto& party = m_context.kari.getParty();
    for (int k = 0; k < count(); ++k) {
        const Mikata& member = *party[std::size_t(k)];
        const int y = kY + kPitch * k;
        sheet.addImage("small_" + statustext::faceKey(member, &m_context.kari.getFlags()), m_x, y);
        sheet.addImage(member.charaName, m_x, y + 110);
        sheet.addImage("status_para2", m_labelsX, y + 20);
    }
}

void PartyPanels::drawFigures() const {
    DirectGraphic& g = m_context.gui.graphic;
    const int digits = m_context.digitImage;
    const int x = m_figuresX, maxX = m_figuresX + kMaxColumn;
    const auto& party = m_context.kari.getParty();
    for (int k = 0; k < count(); ++k) {
        const Mikata& m = *party[std::size_t(k)];
        // For the second member y is 30 + 160 = 190, which puts HP at 226, MP at 250 and
        // experience at 274.
        const int y = kFiguresTop + kPitch * k;
        drawNumber(g, digits, x, y, m.level, 24, false, 3);
        drawNumber(g, digits, x, y + 36, m.hp, 16, false, 6);
        drawNumber(g, digits, maxX, y + 36, m.fullHp(), 16, true, 6);
        drawNumber(g, digits, x, y + 60, m.mp, 16, false, 6);
        drawNumber(g, digits, maxX, y + 60, m.fullMp(), 16, true, 6);
        drawNumber(g, digits, x, y + 84, m.experience, 16, true, 6);
        const int next = statustext::nextLevelExp(m.level);
        // A negative value means there is no next level. The dashes are text, not digits, so they
        // are left out when the context has no text renderer.
        if (next >= 0) {
            drawNumber(g, digits, maxX, y + 84, next, 16, true, 6);
        } else if (m_context.text) {
            m_context.text->addString(maxX, y + 84, "------", 0, kWhite);
        }
    }
}

int PartyPanels::panelUnderPointer() const {
    const InputDevice& in = m_context.gui.input;
    if (in.eventX == InputDevice::kOutside || in.mouseX < m_x || in.mouseX >= m_x + kWidth) return -1;
    for (int k = 0; k < count(); ++k) {
        const int top = kY + kPitch * k;
        // Panels are 150 high at a pitch of 160, so the gaps hit nothing: the first covers y 15 to
        // 164 and the second starts at 175.
        if (in.mouseY >= top && in.mouseY < top + kHeight) return k;
    }
    return -1;
}

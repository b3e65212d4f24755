/*
 * Shows up to four members in a grid of two columns and lets the player make another member the
 * leader or switch between two views. A panel's number is also the member's index in the party and
 * the value of m_cursor, counted left to right and then down. Moving the cursor only lays out the
 * frames again, while a swap or a change of view goes through rebuild(), which also replaces the
 * sheet's images. draw() reads the figures from the party at each call.
 */
#include "kari/status/StatusCl.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/StringUtil.h"
#include "graphics/FreeTypeTexture.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/MemberStatusDraw.h"
#include "kari/status/StatusText.h"

namespace {

constexpr int kPanelX = 100, kPanelY = 10, kPanelPitchX = 560, kPanelPitchY = 360;
constexpr int kPanelWidth = 550, kPanelHeight = 350;
constexpr int kGoldX = 1000, kGoldY = 690;

// Panel 3 is in column 1 and row 1, so it lies at x 100 + 560 = 660 and y 10 + 360 = 370.
int panelX(int i) { return kPanelX + kPanelPitchX * (i % 2); }
int panelY(int i) { return kPanelY + kPanelPitchY * (i / 2); }

}  // namespace

// The number of panels is taken from the party here, and the loops below use it without asking the
// party again.
StatusCl::StatusCl(const StatusContext& context)
    : m_context(context), m_memberCount(std::min(int(context.kari.getParty().size()), kMaxPanels)) {}

std::string StatusCl::goldText(int gold) {
    std::string text;
    intToGroupedText(gold, text, true);
    return text + "ＧＯＬＤ";
}

int StatusCl::open() {
    rebuild();
    return 0;
}

void StatusCl::layoutFrames() {
    auto& vertices = m_frames.getVertices();
    vertices.clear();
    for (int i = 0; i < m_memberCount; ++i) {
        m_frames.layout(vertices, panelX(i), panelY(i), kPanelWidth, kPanelHeight,
                        i == m_cursor ? kCursorTint : kPlainTint);
    }
}

void StatusCl::rebuild() {
    layoutFrames();
    TexturePackerGUI& sheet = *m_context.sheet;
    sheet.clearImages();
    const auto& party = m_context.kari.getParty();
    for (int i = 0; i < m_memberCount; ++i) {
        const Mikata& member = *party[std::size_t(i)];
        const int x = panelX(i), y = 15 + kPanelPitchY * (i / 2);
        sheet.addImage("face_" + statustext::faceKey(member, &m_context.kari.getFlags()), x + 10, y + 25);
        sheet.addImage(member.charaName, x + 10, y + 245);
        sheet.addImage(m_parametersView ? "status_para" : "status_para_s", x + 250, y);
    }
}

void StatusCl::moveCursor(int cursor) {
    // The pointer calls this in each update it spends over a member's panel, so an unchanged
    // cursor must cost nothing.
    if (cursor == m_cursor) return;
    m_cursor = cursor;
    layoutFrames();
}

void StatusCl::swapWithLeader() {
    auto& party = m_context.kari.getParty();
    // Two places are exchanged and the others stay: with A B C D and the cursor on 2, the order
    // becomes C B A D. The cursor goes to 0 before rebuild(), which tints the frame it stands on.
    std::swap(party[0], party[std::size_t(m_cursor)]);
    m_cursor = 0;
    rebuild();
    m_context.kari.setLeaderChanged(true);
}

int StatusCl::panelAt(int x, int y) const {
    // These bounds repeat the panel constants as numbers, such as 100 + 550 - 1 = 649. The gaps of
    // 10 pixels give -1. The result may be a panel without a member, so the caller compares it
    // with the member count.
    const int column = x >= 100 && x <= 649 ? 0 : x >= 660 && x <= 1209 ? 1 : -1;
    const int row = y >= 10 && y <= 359 ? 0 : y >= 370 && y <= 719 ? 1 : -1;
    return column < 0 || row < 0 ? -1 : column + 2 * row;
}

void StatusCl::cursorKeys() {
    InputDevice& in = m_context.gui.input;
    // Only the first arrow that was released this frame counts.
    if (in.checkLeft() == BUTTON_RELEASED) {
        if (m_cursor == 1 || m_cursor == 3) moveCursor(m_cursor - 1);
    } else if (in.checkRight() == BUTTON_RELEASED) {
        // A move needs a member at its goal: with three members, right from panel 2 and down from
        // panel 1 do nothing. The cursor does not wrap around.
        if ((m_cursor == 0 && m_memberCount >= 2) || (m_cursor == 2 && m_memberCount >= 4)) moveCursor(m_cursor + 1);
    } else if (in.checkUp() == BUTTON_RELEASED) {
        if (m_cursor >= 2) moveCursor(m_cursor - 2);
    } else if (in.checkDown() == BUTTON_RELEASED) {
        if ((m_cursor == 0 && m_memberCount >= 3) || (m_cursor == 1 && m_memberCount >= 4)) moveCursor(m_cursor + 2);
    }
}

int StatusCl::update() {
    InputDevice& in = m_context.gui.input;
    if (in.eventX != InputDevice::kOutside && in.eventY != InputDevice::kOutside) {
        const int panel = panelAt(in.mouseX, in.mouseY);
        // A click on an empty panel does nothing; on a member's panel it
        // either makes the member leader or (on the leader) flips the view.
        if (panel >= 0 && panel < m_memberCount) {
            moveCursor(panel);
            if (in.mouseLeft == BUTTON_RELEASED) {
                if (m_cursor != 0) {
                    swapWithLeader();
                } else {
                    m_parametersView = !m_parametersView;
                    rebuild();
                }
                // Without this return the same click would reach the test for A or the left button
                // below and act twice: after a swap the cursor is 0, so the view would flip as
                // well.
                return 0;
            }
        } else if (panel >= 0 && in.mouseLeft == BUTTON_RELEASED) {
            return 0;
        }
    }
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) return 1;
    // A left click gets this far only from outside the panels, and it then acts on the cursor's
    // member just as A does.
    if (in.checkA() == BUTTON_RELEASED || in.mouseLeft == BUTTON_RELEASED) {
        if (m_cursor != 0) {
            swapWithLeader();
        } else {
            m_parametersView = !m_parametersView;
            rebuild();
        }
        return 0;
    }
    cursorKeys();
    return 0;
}

void StatusCl::draw() {
    m_frames.draw();
    m_context.sheet->draw();
    const auto& party = m_context.kari.getParty();
    for (int i = 0; i < m_memberCount; ++i) {
        // The figures start 360 pixels right of their panel's left edge, at 460 for column 0 and
        // 1020 for column 1.
        MemberStatusDraw::draw(m_context, 460 + kPanelPitchX * (i % 2), 10 + kPanelPitchY * (i / 2),
                               *party[std::size_t(i)], m_parametersView);
    }
    if (m_context.text) {
        m_context.text->addString(kGoldX, kGoldY, goldText(m_context.kari.getGold()).c_str(), 0, 0xFFFFFFFF);
        // One flush after the loop puts out the texts queued for the members together with the
        // gold.
        m_context.text->draw();
    }
}

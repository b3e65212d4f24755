/*
 * Shows a column of on/off switches for each of up to four members and flips them by key or
 * pointer. m_member and m_row name the selected switch, and flip() writes straight into the
 * member's orders, so leaving the page neither confirms nor undoes anything. A change of member
 * needs layout(), because the tint is stored in the frame vertices. A change of row does not,
 * since draw() places the highlight from m_row each time.
 */
#include "kari/status/ShijiCl.h"

#include <algorithm>

#include "graphics/FreeTypeTexture.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/status/StatusText.h"

namespace {
constexpr int kRowHeight = 24, kOrders = Mikata::kOrderSwitches;
constexpr uint32_t kWhite = 0xFFFFFFFF;
}  // namespace

ShijiCl::ShijiCl(const StatusContext& context) : m_context(context) {}

int ShijiCl::memberCount() const { return std::min(int(m_context.kari.getParty().size()), kMaxMembers); }

int ShijiCl::open() {
    m_member = 0;
    m_row = 0;
    layout();
    return 0;
}

void ShijiCl::layout() {
    auto& vertices = m_frames.getVertices();
    // Both the vertices and the sheet are only added to below, so without clearing them each
    // change of member would pile up another set.
    vertices.clear();
    TexturePackerGUI& sheet = *m_context.sheet;
    sheet.clearImages();
    const auto& party = m_context.kari.getParty();
    for (int k = 0; k < memberCount(); ++k) {
        const int x = 110 + kColumnPitch * k;
        // The first frame covers x 100 to 349 and y 15 to 514. update() repeats these bounds as
        // plain numbers, so the two must change together.
        m_frames.layout(vertices, x - 10, 15, 250, 500, k == m_member ? kSelectedTint : kWhite);
        const Mikata& member = *party[std::size_t(k)];
        sheet.addImage("face_" + statustext::faceKey(member, &m_context.kari.getFlags()), x, 25);
        sheet.addImage(member.charaName, x, 245);
        sheet.addImage("status_shiji", x - 8, 275);
    }
}

void ShijiCl::flip() {
    auto& orders = m_context.kari.getParty()[std::size_t(m_member)]->orders;
    orders[std::size_t(m_row)] = orders[std::size_t(m_row)] ? 0 : 1;
}

int ShijiCl::update() {
    InputDevice& in = m_context.gui.input;
    const int count = memberCount();
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) return 1;
    if (in.checkLeft() == BUTTON_RELEASED) {
        // Adding count - 1 steps back without going negative: from member 0 of 3 it gives 2 % 3 =
        // 2.
        m_member = (m_member + count - 1) % count;
        layout();
    } else if (in.checkRight() == BUTTON_RELEASED) {
        m_member = (m_member + 1) % count;
        layout();
    } else if (in.checkUp() == BUTTON_RELEASED) {
        m_row = (m_row + kOrders - 1) % kOrders;
    } else if (in.checkDown() == BUTTON_RELEASED) {
        m_row = (m_row + 1) % kOrders;
    } else if (in.checkA() == BUTTON_RELEASED) {
        // The pointer counts only in a frame in which none of the keys above was released.
        flip();
    } else if (in.eventX != InputDevice::kOutside && in.mouseY >= 15 && in.mouseY <= 514) {
        for (int k = 0; k < count; ++k) {
            if (in.mouseX < 100 + kColumnPitch * k || in.mouseX > 349 + kColumnPitch * k) continue;
            if (k != m_member) {
                m_member = k;
                layout();
            }
            const int left = 220 + kColumnPitch * k;
            // The zone is 144 pixels high, six rows of 24. At its last line, y 418, the row is 143
            // / 24 = 5, so the index stays within the switches.
            if (in.mouseX >= left && in.mouseX <= left + 49 && in.mouseY >= 275 && in.mouseY <= 418) {
                m_row = (in.mouseY - 275) / kRowHeight;
                if (in.mouseLeft == BUTTON_RELEASED) flip();
            }
            break;
        }
    }
    return 0;
}

void ShijiCl::draw() {
    DirectGraphic& g = m_context.gui.graphic;
    m_frames.draw();
    m_context.sheet->draw();
    const int hx = 270 + kColumnPitch * m_member, hy = 272 + kRowHeight * m_row;
    m_highlight.drawFill(g, hx, hy, 70, kRowHeight);
    if (m_context.text) {
        const auto& party = m_context.kari.getParty();
        for (int k = 0; k < memberCount(); ++k) {
            const auto& orders = party[std::size_t(k)]->orders;
            for (int i = 0; i < kOrders; ++i) {
                m_context.text->addString(275 + kColumnPitch * k, 272 + kRowHeight * i,
                                          orders[std::size_t(i)] ? "オン" : "オフ", 0, kWhite);
            }
        }
        // The queued texts are flushed between fill and outline, so they lie over the one and
        // under the other.
        m_context.text->draw();
    }
    m_highlight.drawOutline(g, hx, hy, 70, kRowHeight);
    // Advanced after both parts are drawn, so they share one phase. Only the row is passed, so a
    // change of member alone does not restart the pulse.
    m_highlight.advance(m_row);
}

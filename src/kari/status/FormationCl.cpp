/*
 * Shows the party on a grid of cells and lets one member at a time be moved to a free cell. open
 * places the members in m_cells, update moves the cursor and passes decisions to actOn, and draw
 * shows the result. m_picked is the member being moved; it stays in m_cells at its old cell until
 * the move is done, so a cancel has nothing to undo. Formation coordinates in the party state
 * change together with the cells.
 */
#include "kari/status/FormationCl.h"

#include <algorithm>

#include "graphics/DirectGraphic.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "kari/Kari.h"
#include "kari/SpineChara.h"

FormationCl::FormationCl(const StatusContext& context) : m_context(context) {}

SpineChara* FormationCl::charaOf(const Mikata& member) const { return m_context.kari.getSpineChara(member.id); }

int FormationCl::open() {
    m_picked = nullptr;
    m_context.sheet->addImage("formation", kGridX, kGridY);
    m_context.sheet->addImage("formation", kGridX + 200, kGridY);
    m_cells.clear();
    for (Mikata* member : m_context.kari.getParty()) {
        if (SpineChara* chara = charaOf(*member)) {
            // The character is brought to a free, waiting state; one whose jumpTimer is not 0
            // keeps its animation. drawChara gives it its real place.
            chara->state = SpineChara::Free;
            if (chara->jumpTimer == 0) chara->setAnimation(chara->waitAnimation, true, false);
            chara->setPosition(0.0f, 0.0f);
            chara->setColor(0xFFFFFFFF);
            chara->setFacing(chara->isFacingLeft());
            chara->member = member;
            chara->update(0, 0);
        }
        // Done outside the check, so a member without a character still holds a cell.
        placeOnFreeCell(*member);
    }
    return 0;
}

// A member whose cell is taken (or lies off the grid) moves to the next free
// cell, row after row, as a member joining the party does; the party state
// keeps the new cell.
void FormationCl::placeOnFreeCell(Mikata& member) {
    const int cells = kColumns * kRows;
    const int start =
        std::clamp(member.formationY, 0, kRows - 1) * kColumns + std::clamp(member.formationX, 0, kColumns - 1);
    for (int step = 0; step < cells; ++step) {
        // The remainder carries the search past the last cell back to cell 0, so every cell can be
        // tried once.
        const int key = (start + step) % cells;
        if (m_cells.count(key) != 0) continue;
        member.formationX = key % kColumns;
        member.formationY = key / kColumns;
        m_cells.emplace(key, &member);
        return;
    }
}

void FormationCl::close() {
    m_cells.clear();
    m_picked = nullptr;
}

void FormationCl::actOn(int column, int row) {
    const int key = cellKey(column, row);
    auto it = m_cells.find(key);
    if (m_picked == nullptr) {
        if (it != m_cells.end()) m_picked = it->second;
        return;
    }
    // This also covers the picked member's own cell: deciding there keeps it picked.
    if (it != m_cells.end()) return;  // members are never swapped
    // The old cell must go before the new entry is made, or the member would stand in two cells.
    std::erase_if(m_cells, [this](const auto& cell) { return cell.second == m_picked; });
    m_picked->formationX = column;
    m_picked->formationY = row;
    m_cells.emplace(key, m_picked);
    m_picked = nullptr;
}

int FormationCl::update() {
    for (const auto& [key, member] : m_cells) {
        if (SpineChara* chara = charaOf(*member)) chara->update(0, 0);
    }
    InputDevice& in = m_context.gui.input;
    if (in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) {
        // With a member picked, the button only cancels the pick; a second press returns 1.
        if (m_picked == nullptr) return 1;
        m_picked = nullptr;
        return 0;
    }
    if (in.checkLeft() == BUTTON_RELEASED) m_column = std::max(m_column - 1, 0);
    else if (in.checkRight() == BUTTON_RELEASED) m_column = std::min(m_column + 1, kColumns - 1);
    else if (in.checkUp() == BUTTON_RELEASED) m_row = std::max(m_row - 1, 0);
    else if (in.checkDown() == BUTTON_RELEASED) m_row = std::min(m_row + 1, kRows - 1);
    if (in.checkA() == BUTTON_RELEASED) {
        actOn(m_column, m_row);
    } else if (in.eventX != InputDevice::kOutside && in.mouseX >= kGridX && in.mouseX < kGridX + kCell * kColumns &&
               in.mouseY >= kGridY && in.mouseY < kGridY + kCell * kRows) {
        // The mouse moves the same cursor as the keys, so a click acts on the cell under it.
        m_column = (in.mouseX - kGridX) / kCell;
        m_row = (in.mouseY - kGridY) / kCell;
        if (in.mouseLeft == BUTTON_RELEASED) actOn(m_column, m_row);
    }
    return 0;
}

void FormationCl::drawChara(SpineChara& chara, int cellX, int cellY) {
    const int ground = cellY + kCell / 2;
    // Lower rows look nearer: ground 290 gives 0.75 + 0.125 = 0.875, ground 580 gives full size.
    const float scale = 0.75f + float(ground) * 0.25f / 580.0f;
    chara.setScale(scale);
    chara.place(cellX + kCell / 2, 0, 0, 0);
    chara.groundY = ground;
    chara.update(0, 0);
    chara.draw(0, 0);
}

void FormationCl::draw() {
    DirectGraphic& g = m_context.gui.graphic;
    m_frames.draw();
    m_context.sheet->draw();
    g.setSamplerState(0, gfx::SAMP_MAGFILTER, gfx::TEXF_LINEAR);
    g.setSamplerState(0, gfx::SAMP_MINFILTER, gfx::TEXF_LINEAR);
    for (int key = 0; key < kColumns * kRows; ++key) {
        const int column = key % kColumns, row = key / kColumns;
        const int x = (column + 2) * kCell, y = (row + 4) * kCell;
        if (column == m_column && row == m_row) g.drawRect(x, y, kCell, kCell, kCursorFill, true);
        auto it = m_cells.find(key);
        if (it == m_cells.end()) continue;
        g.drawRect(x, y, kCell, kCell, kTakenFill, true);
        // The picked member is drawn after the loop, at the cursor and over the others; its old
        // cell stays filled as taken.
        if (it->second == m_picked) continue;
        if (SpineChara* chara = charaOf(*it->second)) drawChara(*chara, x, y);
    }
    if (m_picked) {
        if (SpineChara* chara = charaOf(*m_picked)) drawChara(*chara, (m_column + 2) * kCell, (m_row + 4) * kCell);
    }
    g.restoreSamplerState();
}

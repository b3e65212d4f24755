/*
 * Lays out a column of text windows and turns mouse or key input into a decided row. rowTop gives
 * the vertical geometry to both the hit test and the drawing, so the two cannot drift apart. The
 * owner sets the position, then calls update and draw each frame, and reads cursor() once update
 * returns 1.
 */
#include "scenes/ChoiceMenu.h"

#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "input/InputDevice.h"

namespace {
constexpr int kGap = 14;  // between row windows
constexpr int kPadding = 24;
constexpr int kFontSize = 24;
constexpr uint32_t kWindow = 0xC8202A4C, kWindowHover = 0xE0405890, kBorder = 0xFFD8E4FF, kShade = 0x60000000;
}  // namespace

ChoiceMenu::ChoiceMenu(const GuiContext& gui, std::vector<std::string> rows, int columnWidth, bool alert)
    : m_gui(gui), m_rows(std::move(rows)), m_width(columnWidth + 2 * kPadding), m_alert(alert) {
    m_text = FreeTypeTexture::getInstance(m_gui.graphic, kFontSize, __FILE__, __LINE__, 512, 1, 0xFF101830, 0xFFFFFFFF);
}

ChoiceMenu::~ChoiceMenu() { FreeTypeTexture::releaseInstance(m_text); }

// The given x is where the text starts; the window begins one padding further left, so 300 puts
// its edge at 276.
void ChoiceMenu::setPosition(int x, int y) {
    m_x = x - kPadding;
    m_y = y;
}

int ChoiceMenu::rowTop(int row) const { return m_y + row * (kRowHeight + kGap); }

int ChoiceMenu::rowAt(int mouseX, int mouseY) const {
    if (mouseX < m_x || mouseX >= m_x + m_width) return -1;
    // Half the gap belongs to each neighbour, so rows meet without dead space: with m_y 100, row 0
    // takes 93 to 136 and row 1 takes 137 to 180.
    for (int row = 0; row < int(m_rows.size()); ++row)
        if (mouseY >= rowTop(row) - kGap / 2 && mouseY < rowTop(row) + kRowHeight + kGap / 2) return row;
    return -1;
}

int ChoiceMenu::update() {
    InputDevice& in = m_gui.input;
    if (m_alert) {
        if (in.mouseLeft != 1 && in.checkA() != 1) return 0;
        in.clear();
        return 1;
    }
    const int hovered = rowAt(in.mouseX, in.mouseY);
    if (hovered >= 0) m_cursor = hovered;
    const int count = int(m_rows.size());
    // Adding count first keeps the remainder from going negative: from row 0 of 3, (0 + 3 - 1) % 3
    // gives row 2.
    if (in.checkUp() == 1) m_cursor = (m_cursor + count - 1) % count;
    if (in.checkDown() == 1) m_cursor = (m_cursor + 1) % count;
    // A click counts where it happened, which may differ from where the pointer is now; one
    // outside the rows decides nothing.
    const bool clicked = in.mouseLeft == 1 && rowAt(in.eventX, in.eventY) >= 0;
    if (clicked) m_cursor = rowAt(in.eventX, in.eventY);
    if (!clicked && in.checkA() != 1) return 0;
    in.clear();
    return 1;
}

void ChoiceMenu::draw() {
    DirectGraphic& g = m_gui.graphic;
    for (int row = 0; row < int(m_rows.size()); ++row) {
        // The window reaches 4 pixels past the row on both sides, 38 in all, so 6 of the 44 pixels
        // per row stay open.
        const int top = rowTop(row) - 4, height = kRowHeight + 8;
        const bool current = !m_alert && row == m_cursor;
        g.drawRect(m_x + 4, top + 4, m_width, height, kShade, true);
        g.drawRect(m_x, top, m_width, height, current ? kWindowHover : kWindow, true);
        g.drawRect(m_x, top, m_width, height, kBorder, false);
        m_text->addString(m_x + kPadding, rowTop(row) + (kRowHeight - kFontSize) / 2, m_rows[row].c_str(), kFontSize,
                          current ? 0xFFFFF0C0 : 0xFFFFFFFF);
    }
    // The strings gathered in the loop are drawn after all the windows, which keeps the text on
    // top.
    m_text->draw();
}

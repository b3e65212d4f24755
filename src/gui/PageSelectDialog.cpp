/*
 * Runs a paged grid of text items in which one absolute item index, the cursor, drives everything:
 * page, row and column are computed from it. setItems stores the items, settles who owns the frame
 * and lays out the parts; after that the owner calls update and draw. Mouse and key handling both
 * move the cursor through moveCursor, which keeps listener and scroll bar in step, and both end
 * the list through decide or cancel, which hide it. The text surface and an own frame are made on
 * demand.
 */
#include "gui/PageSelectDialog.h"

#include <algorithm>
#include <cstdio>

#include "core/StringUtil.h"
#include "graphics/DirectGraphic.h"
#include "graphics/FreeTypeTexture.h"
#include "graphics/WindowImageDraw.h"
#include "gui/TexturePackerButton.h"
#include "gui/TexturePackerGUI.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

namespace {
constexpr const char* kFrameSkin = "window_blue2.png";
constexpr int kScrollBarWidth = 18;
constexpr int kOutlineWidth = 1;
constexpr uint32_t kOutlineColor = 0xFF000000;
constexpr uint32_t kTextColor = 0xFFFFFFFF;
constexpr int kScreenWidth = 1280;
}  // namespace

PageSelectDialog::PageSelectDialog(const GuiContext& gui, int rowsPerPage_, int columnWidth_, int rowHeight_,
                                   int textureSize)
    // A list of no rows still has one row per page: pages never divide by zero.
    : rowsPerPage(std::max(rowsPerPage_, 1)),
      columnWidth(columnWidth_),
      rowHeight(rowHeight_),
      m_gui(gui),
      m_textureSize(textureSize),
      m_up(std::make_unique<Button>(gui, 0, 0, "up01.dds", "up03.dds", "up02.dds")),
      m_down(std::make_unique<Button>(gui, 0, 0, "down01.dds", "down03.dds", "down02.dds")),
      m_scrollBar(std::make_unique<ScrollBar2>(gui)) {
    // Arrow keys belong to updateKey; a bar that also read them would move the cursor a second
    // time.
    m_scrollBar->keysEnabled = false;
    m_scrollBar->wheelEnabled = true;
}

PageSelectDialog::~PageSelectDialog() {
    FreeTypeTexture::releaseInstance(m_text);
    // A frame passed to setItems stays the caller's; only one made here is deleted.
    if (m_ownFrame) delete m_frame;
}

void PageSelectDialog::takeTextSurface() {
    // Taken once and kept until destruction, so setItems, show and draw can each ask for it
    // freely.
    if (!m_text)
        m_text = FreeTypeTexture::getInstance(m_gui.graphic, rowHeight, __FILE__, __LINE__, m_textureSize,
                                              kOutlineWidth, kOutlineColor, kTextColor);
}

void PageSelectDialog::makeOwnFrame() {
    if (m_ownFrame) delete m_frame;
    m_frame = new WindowImageDraw(m_gui.graphic, kFrameSkin);
    m_ownFrame = true;
}

void PageSelectDialog::setItems(const std::vector<PageSelectItem>& newItems, int selected, WindowImageDraw* frame) {
    takeTextSurface();
    if (m_ownFrame) delete m_frame;
    // Cleared before makeOwnFrame runs, which would otherwise delete the same frame again.
    m_frame = nullptr;
    if (frame) {
        m_frame = frame;
        m_ownFrame = false;
    } else {
        makeOwnFrame();
    }
    items = newItems;
    m_prevCursor = selected;
    m_blink = 0;
    shown = true;
    // With no flags every item counts as enabled, so owners must set their flags after this call.
    enabled.clear();
    // A selected index outside the list leaves the cursor where it was.
    if (selected >= 0 && selected < int(items.size())) cursor = selected;
    std::size_t widest = 0;
    for (const PageSelectItem& item : items)
        for (const std::string& line : splitString(item.second, '\n')) widest = std::max(widest, line.size());
    // Estimates the width at half a row height per byte: 40 bytes at row height 24 give 480
    // pixels. draw uses it to keep the information line on the screen.
    m_widestLine = int(widest) * rowHeight / 2;
    frameWidth = (columnWidth + gap) * columns;
    frameHeight = rowHeight * rowsPerPage;
    setPosition(x, y);
    ScrollBar2& bar = *m_scrollBar;
    // The bar takes its place from x and y as they stand now, so they should be set before the
    // items.
    bar.x = (columnWidth + gap) * columns + x;
    bar.y = y;
    bar.width = kScrollBarWidth;
    bar.trackHeight = rowHeight * rowsPerPage;
    // The bar counts items, not pages, so its value can be compared directly with the cursor.
    bar.maximum = int(items.size()) - 1;
    bar.getUpButton().setPosition(bar.x, bar.y - bar.getUpButton().height / 2);
    bar.getDownButton().setPosition(bar.x, bar.y + bar.trackHeight - bar.getDownButton().height / 2);
    bar.setValue(cursor);
    layoutFrame();
}

void PageSelectDialog::setPosition(int x_, int y_) {
    x = x_;
    y = y_;
    // Leaves one row under the list for the page counter and buttons: with y 50, 10 rows of 24 end
    // at 290 and the information line starts at 314.
    m_infoY = (rowsPerPage + 1) * rowHeight + y;
    const int upX = (columnWidth + gap) * columns - 30 + x, upY = y + 2 + rowHeight * rowsPerPage;
    m_up->setPosition(upX, upY);
    m_down->setPosition(upX + 20, upY);
    layoutFrame();
}

void PageSelectDialog::layoutFrame() {
    if (!m_frame) return;
    auto& vertices = m_frame->getVertices();
    vertices.clear();
    // The frame reaches half a row beyond the list on the left, right and top: x 100 and row
    // height 24 start it at 88, and the width grows by 24.
    m_frame->layout(vertices, x - rowHeight / 2, y - rowHeight / 2, (columnWidth + gap) * columns + rowHeight,
                    (rowsPerPage + 1) * rowHeight, 0xFFFFFFFF);
}

void PageSelectDialog::show() {
    shown = true;
    takeTextSurface();
    // An own frame is dropped by hide and must be rebuilt here; a borrowed one was kept and needs
    // nothing.
    if (!m_frame && m_ownFrame) {
        makeOwnFrame();
        layoutFrame();
    }
    if (listener) listener->onShow(this, true);
}

void PageSelectDialog::hide() {
    // Items and cursor survive, so the owner can still read the selected text after a decision.
    shown = false;
    if (m_ownFrame) {
        delete m_frame;
        m_frame = nullptr;
    }
}

int PageSelectDialog::setSelected(int index) {
    if (index >= 0 && index < int(items.size())) cursor = index;
    // Returns the number of items, whether or not the index was accepted.
    return int(items.size());
}

const char* PageSelectDialog::getSelectedText() const {
    return cursor >= 0 && cursor < int(items.size()) ? items[std::size_t(cursor)].text.c_str() : nullptr;
}

void* PageSelectDialog::getSelectedData() const {
    // Checked against the size of userData itself, so an item without an entry gives null.
    return cursor >= 0 && cursor < int(userData.size()) ? userData[std::size_t(cursor)] : nullptr;
}

bool PageSelectDialog::isItemEnabled(int index) const {
    // An index without a flag counts as enabled: with two flags for five items, items 2 to 4 can
    // be chosen.
    return index < 0 || index >= int(enabled.size()) || enabled[std::size_t(index)];
}

bool PageSelectDialog::isSelectedEnabled() const { return isItemEnabled(cursor); }

void PageSelectDialog::moveCursor(int index) {
    // The listener is told before the move, so the dialog still shows the old selection during the
    // call. Hovering calls this every frame, so both indices may be equal.
    if (listener) listener->onCursor(this, cursor, index);
    setSelected(index);
    // Without this, updateMouse would find the bar's old value differing from the cursor and undo
    // the move.
    m_scrollBar->setValue(cursor);
}

void PageSelectDialog::pageDown() {
    const int count = int(items.size());
    // Keeps the place within the page until the end: with 25 items and 10 per page, 12 goes to 22
    // and 22 goes to 24.
    moveCursor(cursor + perPage() < count ? cursor + perPage() : count - 1);
}

void PageSelectDialog::pageUp() { moveCursor(cursor >= perPage() ? cursor - perPage() : 0); }

int PageSelectDialog::decide() {
    hide();
    playSystemSound("select", "click");
    return RESULT_DECIDED;
}

int PageSelectDialog::cancel() {
    hide();
    playSystemSound("select", "cancel");
    return RESULT_CANCELLED;
}

int PageSelectDialog::update() {
    int result = updateMouse();
    // Keys are read only when the mouse part reported nothing, so one frame gives one result.
    if (result == RESULT_NONE) result = updateKey();
    // Comparing with the previous frame also catches moves made by the owner through setSelected;
    // each move restarts the pulse.
    if (cursor == m_prevCursor) {
        m_blink = (m_blink + 1) % kBlinkPeriod;
    } else {
        m_prevCursor = cursor;
        m_blink = 0;
    }
    return result;
}

int PageSelectDialog::updateMouse() {
    if (!shown) return RESULT_NONE;
    InputDevice& in = m_gui.input;
    const int count = int(items.size());
    if (scrollBarOption) {
        const int v = m_scrollBar->update();
        if (v != cursor) {
            if (v < count) cursor = v;
            m_scrollBar->setValue(cursor);
            // Leaving here stops the hover test below from pulling the cursor back to the item
            // under the mouse in the same frame.
            return RESULT_NONE;
        }
    }
    // As B, the right button is for the list that has the focus: a list that
    // handed it to a list of its own must not close under it.
    if (cancelOption && focus && in.mouseRight == BUTTON_RELEASED) return cancel();
    if (in.eventX != InputDevice::kOutside && in.eventY != InputDevice::kOutside) {
        const int mx = in.mouseX, my = in.mouseY, page = getPage();
        for (int r = 0; r < rowsPerPage; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int cellX = (columnWidth + gap) * c + x, cellY = rowHeight * r + y;
                // Comes before the check for an item, so the listener also hears of empty cells on
                // a part-filled page.
                if (listener) listener->onUpdateItem(this, cellX + columnWidth + gap, cellY, r, page, rowsPerPage);
                const int index = page * perPage() + r * columns + c;
                // The last 6 pixels of a cell do not react, which matches the width of the cursor
                // outline in draw.
                const bool inside =
                    mx >= cellX && mx < cellX + columnWidth + gap - 6 && my >= cellY && my < cellY + rowHeight;
                if (!inside || index >= count) continue;
                if (firstClickOption && !focus) {
                    // Only a click takes the focus; the click does nothing else.
                    if (in.mouseLeft != BUTTON_RELEASED) break;
                    focus = true;
                    return RESULT_FOCUS;
                }
                moveCursor(index);
                // A disabled item can take the cursor but a click on it does not decide.
                if (isItemEnabled(index) && in.mouseLeft == BUTTON_RELEASED) return decide();
                break;
            }
        }
    }
    // On an empty list pageDown would report index -1 to the listener.
    if (pageButtonsOption && count > 0) {
        m_up->update();
        m_down->update();
        if (in.wheel < 0 || m_down->isPressed()) {
            m_down->setPressed(false);
            pageDown();
        } else if (in.wheel > 0 || m_up->isPressed()) {
            m_up->setPressed(false);
            pageUp();
        }
    }
    if (buttonGui) {
        buttonGui->update();
        // Presses are searched before hovers, so a pressed button 2 wins over a hovered button 0.
        for (std::size_t i = 0; i < rowButtons.size(); ++i) {
            if (rowButtons[i]->pressed) {
                buttonRowMode = true;
                buttonIndex = int(i);
                return RESULT_BUTTON;
            }
        }
        for (std::size_t i = 0; i < rowButtons.size(); ++i) {
            if (rowButtons[i]->hover) {
                buttonRowMode = true;
                buttonIndex = int(i);
                break;
            }
        }
    }
    return RESULT_NONE;
}

int PageSelectDialog::updateKey() {
    if (!shown) return RESULT_NONE;
    InputDevice& in = m_gui.input;
    const int count = int(items.size());
    // Handled before the focus test, so the button row works from the keys even when the list
    // lacks the focus.
    if (buttonRowMode) {
        const int last = int(rowButtons.size()) - 1;
        if (in.checkDown() == BUTTON_RELEASED) {
            buttonRowMode = false;
            moveCursor(0);
        } else if (in.checkLeft() == BUTTON_RELEASED) {
            buttonIndex = std::max(buttonIndex - 1, 0);
        } else if (in.checkRight() == BUTTON_RELEASED) {
            // The outer limit matters for an empty row: last is then -1 and the index still ends
            // at 0, where the test for A refuses it.
            buttonIndex = std::max(std::min(buttonIndex + 1, last), 0);
        } else if (in.checkA() == BUTTON_RELEASED && buttonIndex <= last) {
            TexturePackerButton* b = rowButtons[std::size_t(buttonIndex)];
            b->pressed = true;
            b->updateImage();
            return RESULT_BUTTON;
        } else if (in.checkB() == BUTTON_RELEASED) {
            buttonRowMode = false;
            return cancel();
        }
        return RESULT_NONE;
    }
    if (!focus) return RESULT_NONE;
    if (in.checkUp() == BUTTON_RELEASED) {
        // Moves up one row: with 3 columns, 4 goes to 1. From the top row the keys pass to the
        // button row, if there is one.
        if (cursor >= columns) moveCursor(cursor - columns);
        else if (!rowButtons.empty()) buttonRowMode = true, buttonIndex = 0;
    } else if (in.checkLeft() == BUTTON_RELEASED) {
        // Left and right follow item order across row ends: with 3 columns, 3 goes to 2, the end
        // of the row above.
        if (columns >= 2 && cursor > 0) moveCursor(cursor - 1);
    } else if (in.checkRight() == BUTTON_RELEASED) {
        if (columns >= 2 && cursor < count - 1) moveCursor(cursor + 1);
    } else if (in.checkDown() == BUTTON_RELEASED) {
        // Moves only if an item lies directly below: with 8 items in 3 columns, 4 goes to 7 but 5
        // stays.
        if (cursor < count - columns) moveCursor(cursor + columns);
    } else if (in.checkA() == BUTTON_RELEASED) {
        if (count > 0 && isSelectedEnabled()) return decide();
    } else if (in.checkB() == BUTTON_RELEASED) {
        if (cancelOption) return cancel();
    }
    return RESULT_NONE;
}

void PageSelectDialog::draw() {
    if (!shown) return;
    DirectGraphic& g = m_gui.graphic;
    if (frameOption && m_frame) {
        if (firstClickOption && !focus) m_frame->drawNow(x - rowHeight / 2, y - rowHeight / 2, frameWidth, frameHeight);
        else m_frame->draw();
    }
    // Rises from 0 to 64 and falls again over 128 frames: blink 32 and blink 96 both give 32.
    // Shifted into the top byte, it peaks at about a quarter opacity.
    const int alpha = m_blink < kBlinkPeriod / 2 ? m_blink : kBlinkPeriod - m_blink;
    const uint32_t pulse = uint32_t(alpha) << 24 | 0xFFFFFF;
    // With 2 columns and 5 rows, cursor 17 is place 7 on its page, which is row 3, column 1.
    const int inPage = cursor % perPage();
    const int cursorRow = inPage / columns, cursorColumn = inPage % columns;
    if (buttonRowMode) {
        // Positions are summed from the widths, so the owner must lay the buttons edge to edge
        // from x, one row height above the list.
        int bx = x;
        for (TexturePackerButton* b : rowButtons) {
            if (b->pressed) g.drawRect(bx - 2, y - rowHeight - 2, b->getWidth() + 4, b->getHeight() + 4, pulse, true);
            bx += b->getWidth();
        }
    } else if (cursorBoxOption) {
        g.drawRect(cursorColumn * (columnWidth + gap) + x - 2, cursorRow * rowHeight + y - 1,
                   (columnWidth + gap) * columns - 6, rowHeight + 2, pulse, true);
    }
    takeTextSurface();
    // Must precede the information line, whose text it collects from the cursor item.
    drawItems();
    if (infoLineOption && !m_cursorSecond.empty()) {
        // Shifts a line that would run off the right edge: x 900 plus 480 exceeds 1280, so it
        // starts at 800.
        const int infoX = x + m_widestLine > kScreenWidth ? kScreenWidth - m_widestLine : x;
        m_text->addString(infoX, m_infoY, m_cursorSecond.c_str(), rowHeight, 0);
    }
    if (pageButtonsOption && !items.empty()) {
        char counter[32];
        std::snprintf(counter, sizeof counter, "%3d/%3d", getPage() + 1, getPageCount());
        m_text->addString((columnWidth + gap) * columns + x - rowHeight * 4 - gap, rowHeight * rowsPerPage + y, counter,
                          rowHeight, 0);
    }
    // Drawn after the pulsing fill, so the text lies over it; the outline follows on top.
    m_text->draw();
    if (pageButtonsOption) {
        m_up->draw();
        m_down->draw();
    }
    if (cursorBoxOption && !buttonRowMode)
        g.drawRect(cursorColumn * (columnWidth + gap) + x - 2, cursorRow * rowHeight + y - 1, columnWidth + gap - 6,
                   rowHeight + 2, 0xFFFFFFFF, false);
    if (scrollBarOption) m_scrollBar->draw();
    if (buttonGui && !rowButtons.empty()) buttonGui->draw();
}

void PageSelectDialog::drawItems() {
    const int page = getPage(), count = int(items.size());
    m_cursorSecond.clear();
    for (int r = 0; r < rowsPerPage; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Items fill row by row: page 1 with 2 columns and 5 rows puts row 3, column 1 at
            // index 17.
            const int index = page * perPage() + r * columns + c;
            if (index >= count) continue;
            const int cellX = (columnWidth + gap) * c + x, cellY = rowHeight * r + y;
            // Called before the item's own text is added, and only for cells that hold an item.
            if (listener) listener->onDrawItem(this, cellX, cellY, r, c, page, rowsPerPage, m_text);
            const PageSelectItem& item = items[std::size_t(index)];
            m_text->addString(cellX, cellY, item.text.c_str(), rowHeight,
                              isItemEnabled(index) ? kTextColor : kDisabledColor);
            if (index == cursor) m_cursorSecond = item.second;
        }
    }
}

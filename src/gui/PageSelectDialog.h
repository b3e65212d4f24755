#pragma once
// The list widget of menus and choices: text items in a grid of columns and
// rows shown a page at a time, with a pulsing cursor, mouse hover and click,
// arrow keys with repeat, page buttons and the wheel for paging, an optional
// scroll bar, window frame, information line (the second text of the cursor
// item) and row of sprite-sheet buttons, and items shown disabled.
#include <memory>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/GuiContext.h"
#include "gui/PageSelectListener.h"
#include "gui/ScrollBar2.h"

class FreeTypeTexture;
class TexturePackerButton;
class TexturePackerGUI;
class WindowImageDraw;

struct PageSelectItem {
    std::string text;    // shown
    std::string second;  // the information line; may hold several lines
};

class PageSelectDialog {
public:
    enum Result : int {
        RESULT_CANCELLED = -1,
        RESULT_NONE = 0,
        RESULT_DECIDED = 1,
        RESULT_BUTTON = 2,
        RESULT_FOCUS = 3
    };
    static constexpr int kColumnGap = 30;
    static constexpr uint32_t kDisabledColor = 0xFF404040;
    static constexpr int kBlinkPeriod = 128;

    // unused: accepted for callers that pass it, never read.
    PageSelectDialog(const GuiContext& gui, int rowsPerPage, int columnWidth, int rowHeight, int textureSize);
    PageSelectDialog(const GuiContext& gui, void* unused, int rowsPerPage, int columnWidth, int rowHeight,
                     int textureSize)
        : PageSelectDialog(gui, rowsPerPage, columnWidth, rowHeight, textureSize) {
        (void)unused;
    }
    virtual ~PageSelectDialog();
    PageSelectDialog(const PageSelectDialog&) = delete;
    PageSelectDialog& operator=(const PageSelectDialog&) = delete;

    // Replaces the items and shows the list; without a frame it makes its own.
    void setItems(const std::vector<PageSelectItem>& items, int selected, WindowImageDraw* frame);
    void show();
    void hide();
    void setPosition(int x, int y);
    void layoutFrame();

    // The mouse part, then (when it reported nothing) the key part, then the blink.
    int update();
    int updateMouse();
    int updateKey();
    void draw();

    int setSelected(int index);
    const char* getSelectedText() const;
    void* getSelectedData() const;
    bool isSelectedEnabled() const;
    bool isItemEnabled(int index) const;

    int getPage() const { return cursor / perPage(); }
    int getPageCount() const { return items.empty() ? 0 : (int(items.size()) - 1) / perPage() + 1; }
    int perPage() const { return columns * rowsPerPage; }
    int getBlink() const { return m_blink; }
    int getWidestLine() const { return m_widestLine; }
    int getInfoY() const { return m_infoY; }
    WindowImageDraw* getFrame() const { return m_frame; }
    bool ownsFrame() const { return m_ownFrame; }
    FreeTypeTexture* getTextSurface() const { return m_text; }
    Button& getUpButton() { return *m_up; }
    Button& getDownButton() { return *m_down; }
    ScrollBar2& getScrollBar() { return *m_scrollBar; }

    // Read and set by owners.
    PageSelectListener* listener = nullptr;
    std::vector<PageSelectItem> items;
    std::vector<void*> userData;  // parallel to the items
    std::vector<bool> enabled;    // an item without a flag is enabled
    int cursor = 0;
    int columns = 1;
    int rowsPerPage;
    int columnWidth;
    int rowHeight;
    int gap = kColumnGap;
    int x = 0, y = 0;
    int frameWidth = 0, frameHeight = 0;
    bool shown = false;
    bool focus = true;
    bool buttonRowMode = false;
    int buttonIndex = 0;
    TexturePackerGUI* buttonGui = nullptr;         // the owner's
    std::vector<TexturePackerButton*> rowButtons;  // the owner's, laid out above the list
    // Options.
    bool infoLineOption = true;
    bool pageButtonsOption = true;
    bool cursorBoxOption = true;
    bool scrollBarOption = false;
    bool frameOption = true;
    bool cancelOption = true;
    bool firstClickOption = false;

private:
    void takeTextSurface();
    void makeOwnFrame();
    void moveCursor(int index);
    void pageDown();
    void pageUp();
    int decide();
    int cancel();
    void drawItems();

    GuiContext m_gui;
    int m_textureSize;
    FreeTypeTexture* m_text = nullptr;
    WindowImageDraw* m_frame = nullptr;
    bool m_ownFrame = true;
    std::unique_ptr<Button> m_up, m_down;
    std::unique_ptr<ScrollBar2> m_scrollBar;
    int m_prevCursor = 0;
    int m_blink = 0;
    int m_widestLine = 0;
    int m_infoY = 0;
    std::string m_cursorSecond;
};

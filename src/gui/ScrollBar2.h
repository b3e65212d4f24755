#pragma once
// The vertical scroll bar of a paged list: a gradient track, a thumb picture,
// the wheel and the up and down keys, jumping by a click and dragging.
#include <memory>

#include "gui/Button.h"
#include "gui/GuiContext.h"

class ScrollBar2 {
public:
    explicit ScrollBar2(const GuiContext& gui);
    virtual ~ScrollBar2();
    ScrollBar2(const ScrollBar2&) = delete;
    ScrollBar2& operator=(const ScrollBar2&) = delete;

    void setValue(int value);
    void setValueFromY(int y);
    int update();  // the value
    void draw();

    int getValue() const { return m_value; }
    int getThumbOffset() const { return m_offset; }
    bool isDragging() const { return m_dragging; }
    Button& getUpButton() { return *m_up; }
    Button& getDownButton() { return *m_down; }

    int x = 0, y = 0;
    int width = 18;
    int trackHeight = 100;
    int maximum = 0;
    int step = 1;
    bool wheelEnabled = true;
    bool keysEnabled = true;

private:
    GuiContext m_gui;
    int m_value = 0;
    int m_offset = 0;
    int m_thumb = -1;
    int m_thumbWidth = 0, m_thumbHeight = 0;
    bool m_dragging = false;
    int m_lastDragY = 0;
    std::unique_ptr<Button> m_up, m_down;
};

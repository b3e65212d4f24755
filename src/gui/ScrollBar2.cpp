/*
 * Turns the wheel, the keys and the mouse into a value between 0 and maximum, and draws the thumb
 * at the matching place on the track. Each input path goes through setValue, which clamps the
 * value and works out the thumb offset with it. A change to maximum or trackHeight therefore shows
 * in the thumb only after the next setValue.
 */
#include "gui/ScrollBar2.h"

#include <algorithm>

#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"

ScrollBar2::ScrollBar2(const GuiContext& gui)
    : m_gui(gui), m_up(createButton(gui, "scrollup", 0, 0)), m_down(createButton(gui, "scrolldown", 0, 0)) {
    m_thumb = m_gui.images.addImage("scrollbar.png", 0, 0, nullptr, 0);
    if (m_thumb != -1) {
        m_thumbWidth = m_gui.images.getImageWidth(m_thumb);
        m_thumbHeight = m_gui.images.getImageHeight(m_thumb);
    }
}

ScrollBar2::~ScrollBar2() { m_gui.images.removeImage(m_thumb); }

void ScrollBar2::setValue(int value) {
    m_value = std::clamp(value, 0, std::max(maximum, 0));
    // Value 5 of maximum 20 on a track of 100 gives offset 25. With maximum 0 the value is already
    // 0, so no division is needed.
    m_offset = maximum > 0 ? int(long(m_value) * trackHeight / maximum) : m_value * trackHeight;
}

void ScrollBar2::setValueFromY(int mouseY) {
    // A bar without a track has no position to map the mouse to.
    if (trackHeight <= 0) return;
    // The track is split into maximum + 1 bands: with maximum 4 and a track of 100, 45 pixels down
    // gives 2. The bottom edge gives 5, which setValue clamps to 4.
    setValue(int(long(mouseY - y) * (maximum + 1) / trackHeight));
}

int ScrollBar2::update() {
    InputDevice& in = m_gui.input;
    if (wheelEnabled && in.wheel != 0) {
        setValue(m_value + (in.wheel > 0 ? -step : step));
        return m_value;
    }
    if (keysEnabled) {
        if (in.checkUp() == BUTTON_PRESSED) setValue(m_value - step);
        if (in.checkDown() == BUTTON_PRESSED) setValue(m_value + step);
    }
    const int mx = in.mouseX, my = in.mouseY;
    if (mx < x || mx > x + width || my < y || my > y + trackHeight) return m_value;
    const bool held = in.mouseLeft == BUTTON_PRESSED || in.mouseLeft == BUTTON_HELD;
    if (m_dragging) {
        if (held) {
            setValueFromY(my);
            m_lastDragY = my;
        } else {
            m_dragging = false;
        }
        return m_value;
    }
    const bool onThumb = my >= y + m_offset && my <= y + m_offset + m_thumbHeight;
    // Off the thumb the jump waits for the release; a press on the thumb starts a drag instead.
    if (in.mouseLeft == BUTTON_RELEASED && !onThumb) setValueFromY(my);
    if (in.mouseLeft == BUTTON_PRESSED && onThumb) {
        m_dragging = true;
        m_lastDragY = my;
    }
    return m_value;
}

void ScrollBar2::draw() {
    m_gui.graphic.drawGradientRect(x + width / 2 - width / 8, y, width / 4, trackHeight, 0xFFCCCCCC, 0xFFAAAAAA,
                                   0xFFAAAAAA, 0xFF808080);
    if (m_thumb != -1) m_gui.images.drawImageAt(m_thumb, x, y + m_offset - m_thumbHeight / 2);
}

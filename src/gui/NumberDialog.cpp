/*
 * Lets the user step a number between two limits and hands it back once. The opener fills in
 * range, title and sizes, then calls setPosition, which lays out the title and buttons from them.
 * Each update serves dragging first, then turns at most one button, key or wheel action into a
 * change of value or an ending, and both endings go through close. Drawing reads the same fields
 * and leaves the value alone.
 */
#include "gui/NumberDialog.h"

#include <algorithm>
#include <cstdio>

#include "core/StringUtil.h"
#include "graphics/D3DFont.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "graphics/TiledFrame.h"
#include "input/InputDevice.h"

namespace {
struct ButtonPlace {
    const char* picture;
    int x, y;
};
// In the order of NumberDialog::Key.
constexpr ButtonPlace kPlaces[NumberDialog::KEY_COUNT] = {
    {"number_ok.dds", 70, 96},     {"number_cancel.dds", 200, 96}, {"number_max.dds", 250, 32},
    {"number_clear.dds", 250, 64}, {"plus.dds", 128, 32},          {"plus10.dds", 174, 32},
    {"minus.dds", 128, 64},        {"minus10.dds", 174, 64},
};
}  // namespace

NumberDialog::NumberDialog(const GuiContext& gui) : DragBase(gui.input), m_gui(gui) {
    // The buttons start at their bare table offsets; setPosition later adds the dialog's corner to
    // the same offsets.
    for (int i = 0; i < KEY_COUNT; ++i) {
        const ButtonPlace& p = kPlaces[i];
        m_buttons[std::size_t(i)] = std::make_unique<Button>(gui, p.x, p.y, p.picture, p.picture, p.picture);
    }
}

NumberDialog::~NumberDialog() { m_gui.images.removeImage(picture); }

void NumberDialog::setPosition(int x_, int y_) {
    x = x_;
    y = y_;
    // Centres the title: x 100, width 300 and textWidth 200 put it at 150, so both widths must be
    // set before this runs.
    titleX = x + (width - textWidth) / 2;
    titleY = y + 10;
    for (int i = 0; i < KEY_COUNT; ++i) m_buttons[std::size_t(i)]->setPosition(x + kPlaces[i].x, y + kPlaces[i].y);
}

int NumberDialog::close(Key button, int result) {
    open = false;
    getButton(button).setPressed(false);
    // Input is cleared before the result goes back, so the release that ended the dialog is not
    // left for whatever is polled next.
    m_gui.input.clear();
    return result;
}

int NumberDialog::update() {
    if (!open || updateDrag()) return kStillOpen;
    bool clicked[KEY_COUNT];
    // Every button is updated before any is acted on, so none misses its frame when an earlier
    // branch wins.
    for (int i = 0; i < KEY_COUNT; ++i) clicked[i] = m_buttons[std::size_t(i)]->update();
    InputDevice& in = m_gui.input;
    if (clicked[OK] || in.checkA() == BUTTON_RELEASED) return close(OK, value);
    if (clicked[CANCEL] || in.checkB() == BUTTON_RELEASED || in.mouseRight == BUTTON_RELEASED) return close(CANCEL, 0);
    if (clicked[MAX]) {
        value = maximum;
        getButton(MAX).setPressed(false);
    } else if (clicked[CLEAR] || in.checkC() == BUTTON_RELEASED) {
        value = 0;
        getButton(CLEAR).setPressed(false);
    } else if (clicked[PLUS1] || in.checkUp() == BUTTON_RELEASED) {
        getButton(PLUS1).setPressed(false);
        if (value < maximum) ++value;
    } else if (clicked[PLUS10] || in.checkPageUp() == BUTTON_RELEASED || in.wheel > 0) {
        getButton(PLUS10).setPressed(false);
        // Caps the jump at the limit: value 95, step 10 and maximum 99 give 99, not 105.
        value = std::min(value + step, maximum);
    } else if (clicked[MINUS1] || in.checkDown() == BUTTON_RELEASED) {
        getButton(MINUS1).setPressed(false);
        if (value > minimum) --value;
    } else if (clicked[MINUS10] || in.checkPageDown() == BUTTON_RELEASED || in.wheel < 0) {
        value = std::max(value - step, minimum);
        getButton(MINUS10).setPressed(false);
    }
    return kStillOpen;
}

void NumberDialog::draw() {
    if (!open) return;
    if (frame) {
        // The frame is laid out again only when the dialog has moved since the frame last followed
        // it.
        if (frame->x != x || frame->y != y) {
            frame->x = x;
            frame->y = y;
            frame->update();
        }
        frame->batch.draw();
    }
    if (picture != -1) m_gui.images.drawImageAt(picture, titleX - 100, titleY - 35);
    for (auto& b : m_buttons) b->draw();
    D3DFont* font = m_gui.graphic.getFont(fontSize, 1);
    char line[512];
    std::snprintf(line, sizeof line, "%s(%d-%d)", title.c_str(), minimum, maximum);
    font->addText(titleX, titleY, line, 0xFFFFFFFF, 0, 0);
    std::string digits;
    intToText(value, digits, true);
    std::snprintf(line, sizeof line, "%10s", digits.c_str());
    font->addText(titleX - 20, titleY + 32, line, 0xFFFFFFFF, 0, 0);
    font->drawTexts();
}

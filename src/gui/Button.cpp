/*
 * Drives a picture button whose pressed state latches: each click flips it. update reads the input
 * device, changes the hover and pressed states, tells the listeners and picks the current picture;
 * draw then shows that picture, the focus highlight and the delayed tooltip. The time at which
 * hovering began links the two, with 0 meaning that no hover is being timed. The button adds its
 * pictures to the image layer and removes them in its destructor.
 */
#include "gui/Button.h"

#include <algorithm>
#include <cstdio>

#include "core/FileManager.h"
#include "core/Message.h"
#include "core/Timer.h"
#include "graphics/DirectGraphic.h"
#include "graphics/ImageLayer.h"
#include "input/InputDevice.h"
#include "sound/MusicLib.h"

// One phase shared by all buttons, so the highlight's pulse carries on when the focus moves to
// another.
int Button::s_pulse = 0;

Button::Button(const GuiContext& gui, int x_, int y_, const std::string& normal, const std::string& pressed,
               const std::string& hover)
    : x(x_), y(y_), m_gui(gui), m_normalName(normal), m_pressedName(pressed), m_hoverName(hover) {
    ImageLayer& images = m_gui.images;
    m_normal = images.addImage(normal, 0, 0, nullptr, 0);
    if (m_normal == -1) g_message.fatal("Button load image error: %s", normal.c_str());
    m_hoverImage = images.addImage(hover, 0, 0, nullptr, 0);
    if (m_hoverImage == -1) g_message.fatal("Button load image error: %s", hover.c_str());
    m_pressedImage = images.addImage(pressed, 0, 0, nullptr, 0);
    if (m_pressedImage == -1) {
        // Adds the hover picture a second time, so that the destructor's separate removals for
        // pressed and hover match two additions.
        m_pressedImage = images.addImage(hover, 0, 0, nullptr, 0);
        m_pressedName = hover;
    }
    width = images.getImageWidth(m_normal);
    height = images.getImageHeight(m_normal);
    m_current = m_normal;
}

// Makes a button without pictures; the empty names keep the destructor from removing the three
// state pictures, which were not added.
Button::Button(const GuiContext& gui, int x_, int y_, int width_, int height_)
    : x(x_), y(y_), width(width_), height(height_), m_gui(gui) {}

Button::~Button() {
    ImageLayer& images = m_gui.images;
    if (!m_normalName.empty()) images.removeImage(m_normal);
    if (!m_pressedName.empty()) images.removeImage(m_pressedImage);
    if (!m_hoverName.empty()) images.removeImage(m_hoverImage);
    images.removeImage(m_disabled);
}

void Button::setDisabledImage(const std::string& file) {
    m_gui.images.removeImage(m_disabled);
    m_disabled = m_gui.images.addImage(file, 0, 0, nullptr, 0);
}

void Button::refreshImage() { m_current = m_pressed ? m_pressedImage : m_hover ? m_hoverImage : m_normal; }

void Button::setPressed(bool pressed) {
    if (pressed != m_pressed) {
        m_pressed = pressed;
        for (ButtonListener* l : m_listeners) l->onPressedChanged(id, pressed);
    }
    refreshImage();
}

void Button::setHover(bool hover) {
    if (hover != m_hover) {
        m_hover = hover;
        for (ButtonListener* l : m_listeners) l->onHoverChanged(id, hover);
    }
    refreshImage();
}

// A click flips the latched state; only a press (not the release) sounds.
void Button::click() {
    setPressed(!m_pressed);
    if (m_pressed) {
        m_current = m_pressedImage;
        playSystemSound("button", "click");
    }
}

bool Button::update() {
    InputDevice& in = m_gui.input;
    bool clicked = false;
    const int mx = in.mouseX, my = in.mouseY;
    if (focus && in.checkA() == BUTTON_RELEASED) {
        click();
        clicked = true;
    }
    if (mx >= x && mx <= x + width && my >= y && my <= y + height) {
        setHover(true);
        // Under the mouse the hover picture wins even over the latched state; a click that latches
        // shows the pressed picture until the next update.
        m_current = m_hoverImage;
        if (in.mouseLeft == BUTTON_RELEASED) {
            click();
            clicked = true;
        }
    } else {
        if (m_hover)
            for (ButtonListener* l : m_listeners) l->onHoverChanged(id, false);
        m_hover = false;
        m_current = m_pressed ? m_pressedImage : m_normal;
    }
    if (m_hover && !tooltip.empty()) {
        // Time 0 is raised to 1 because 0 stands for no hover.
        if (m_hoverStart == 0) m_hoverStart = std::max(g_timer.getTime(), 1u);
    } else if (!m_hover) {
        m_hoverStart = 0;
    }
    return clicked;
}

void Button::draw() {
    DirectGraphic& g = m_gui.graphic;
    if (focus) {
        // A triangle wave on top of a base alpha of 0x32: it rises by one per draw for half the
        // period, then falls back.
        const int a = s_pulse < kPulsePeriod / 2 ? s_pulse : kPulsePeriod - s_pulse;
        s_pulse = s_pulse >= kPulsePeriod ? 0 : s_pulse + 1;
        g.drawRect(x - 2, y - 2, width + 4, height + 4, uint32_t(0x32 + a) << 24 | 0xFFFFFF, true);
    }
    const int picture = !enabled && m_disabled != -1 ? m_disabled : m_current;
    if (picture != -1) m_gui.images.drawImageAtColor(picture, x, y, color);
    // The unsigned subtraction keeps the elapsed time right even if the timer wraps around.
    if (m_hoverStart != 0 && !tooltip.empty() && g_timer.getTime() - m_hoverStart >= uint32_t(kTooltipDelay)) {
        const int pictureWidth = m_current != -1 ? m_gui.images.getImageWidth(m_current) : width;
        const int pictureHeight = m_current != -1 ? m_gui.images.getImageHeight(m_current) : height;
        const int boxWidth = int(tooltip.size()) * kTooltipFontSize / 2 + 20;
        // From x 640 on, the box ends at the picture's right edge and extends leftward; from y 360
        // on, it sits above the button instead of below.
        const int boxX = x >= 640 ? x + pictureWidth - boxWidth : x;
        const int boxY = y < 360 ? y + pictureHeight : y - kTooltipHeight;
        g.drawRect(boxX, boxY, boxWidth, kTooltipHeight, 0x80000000, true);
        g.drawFontText(boxX + 10, boxY + 7, tooltip.c_str(), 0, kTooltipFontSize, 0xFF000000, 0);
    }
}

// The name "ok" yields button_ok.png, button_okp.png, button_oku.png and button_ok_dis.png. Only
// the last is looked up first and skipped when absent; a pressed picture that fails to load falls
// back to hover, while a failed normal or hover picture is reported as fatal.
std::unique_ptr<Button> createButton(const GuiContext& gui, const std::string& name, int x, int y) {
    char normal[256], pressed[256], hover[256], disabled[256];
    std::snprintf(normal, sizeof normal, "button_%s.png", name.c_str());
    std::snprintf(pressed, sizeof pressed, "button_%sp.png", name.c_str());
    std::snprintf(hover, sizeof hover, "button_%su.png", name.c_str());
    std::snprintf(disabled, sizeof disabled, "button_%s_dis.png", name.c_str());
    auto button = std::make_unique<Button>(gui, x, y, normal, pressed, hover);
    if (g_fileManager.exists("image", disabled)) button->setDisabledImage(disabled);
    return button;
}
